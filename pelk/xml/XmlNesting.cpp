/*
 * Walks a document the way TinyXML reads it, counting open elements without building a tree. run
 * passes each node to topLevelNode or contentNode depending on the current depth. markup sorts a
 * '<' node by its opening bytes; startTag raises the depth and closing tags lower it. A byte order
 * mark or the first top-level declaration fixes the encoding, which decides how skipSpace and
 * character step over bytes. Every reader returns nullptr where the parser would fail, ending the
 * walk.
 */
#include "pelk/xml/XmlNesting.h"

#include <cctype>
#include <cstring>
#include <string>

#include <tinyxml.h>

namespace pelk {

namespace {

// Mirrors the parts of TinyXML's reader that decide where a construct ends.
// Every function returns the position after what it read, or nullptr where
// the parser would give up with an error (after which it reads no further).
class NestingWalk {
public:
    // limit is the depth past which run stops early.
    explicit NestingWalk(int limit) : limit_(limit) {}

    int run(const char* p) {
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        // A byte order mark fixes UTF-8 before any declaration can choose. The reads of u[1] and
        // u[2] stay in bounds because a shorter text mismatches at its terminating NUL.
        if (u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) {
            utf8_ = true;
            encodingKnown_ = true;
        }
        p = skipSpace(p);
        while (*p != '\0') {
            p = depth_ == 0 ? topLevelNode(p) : contentNode(p);
            // maxDepth_ grows by at most one per node, so an early stop returns exactly limit + 1.
            // With limit 3, the fourth nested start tag makes it 4 and the walk ends.
            if (p == nullptr || maxDepth_ > limit_) {
                break;
            }
            p = skipSpace(p);
        }
        return maxDepth_;
    }

private:
    static bool isSpace(char c) {
        return std::isspace(static_cast<unsigned char>(c)) != 0 || c == '\n' || c == '\r';
    }
    static bool isAlpha(char c) {
        const auto b = static_cast<unsigned char>(c);
        // Every byte of 127 and above counts as a letter, so names may hold any non-ASCII bytes.
        return b >= 127 || std::isalpha(b) != 0;
    }
    static bool isAlphaNum(char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 127 || std::isalnum(b) != 0;
    }
    static bool startsWith(const char* p, const char* tag, bool ignoreCase) {
        for (; *tag != '\0'; ++p, ++tag) {
            if (*p == '\0') {
                return false;
            }
            const auto a = static_cast<unsigned char>(*p);
            const auto b = static_cast<unsigned char>(*tag);
            // Case is folded only for ASCII bytes of the text; other bytes must match exactly.
            const bool same = ignoreCase && a < 128 ? std::tolower(a) == std::tolower(b) : a == b;
            if (!same) {
                return false;
            }
        }
        return true;
    }

    const char* skipSpace(const char* p) const {
        while (*p != '\0') {
            const auto* u = reinterpret_cast<const unsigned char*>(p);
            // In UTF-8 mode these three-byte sequences beginning 0xEF are skipped like whitespace.
            if (utf8_ && u[0] == 0xEF &&
                ((u[1] == 0xBB && u[2] == 0xBF) ||
                 (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)))) {
                p += 3;
            } else if (isSpace(*p)) {
                ++p;
            } else {
                break;
            }
        }
        return p;
    }

    static const char* readName(const char* p) {
        // A name starts with a letter or '_' and goes on with letters, digits, '_', '-', '.' or
        // ':'.
        if (!isAlpha(*p) && *p != '_') {
            return nullptr;
        }
        while (isAlphaNum(*p) || *p == '_' || *p == '-' || *p == '.' || *p == ':') {
            ++p;
        }
        return p;
    }

    static const char* skipPast(const char* p, const char* end) {
        const char* found = std::strstr(p, end);
        // A missing end marker gives nullptr, which ends the walk.
        return found == nullptr ? nullptr : found + std::strlen(end);
    }

    // A character reference may span any bytes up to its ';' as long as the
    // digits just before the ';' are valid, so it can swallow markup.
    static const char* entity(const char* p, std::string* out) {
        // The digits are read backwards from the ';' to the 'x' or '#'. "&#65;" gives 65 and
        // "&#x41;" gives 0x41; any other byte on the way fails the walk.
        if (p[1] == '#' && p[2] != '\0') {
            const bool hex = p[2] == 'x';
            if (hex && p[3] == '\0') {
                return nullptr;
            }
            const char* semicolon = std::strchr(p + (hex ? 3 : 2), ';');
            if (semicolon == nullptr) {
                return nullptr;
            }
            unsigned long code = 0;
            unsigned long mult = 1;
            for (const char* q = semicolon - 1; *q != (hex ? 'x' : '#'); --q) {
                const auto c = static_cast<unsigned char>(*q);
                if (hex ? std::isxdigit(c) == 0 : std::isdigit(c) == 0) {
                    return nullptr;
                }
                const unsigned long digit =
                    std::isdigit(c) != 0 ? c - '0' : std::tolower(c) - 'a' + 10;
                code += mult * digit;
                mult *= hex ? 16 : 10;
            }
            // A value is only collected while reading the encoding attribute, and the code is cut
            // to one byte.
            if (out != nullptr) {
                *out += static_cast<char>(code);
            }
            return semicolon + 1;
        }
        static const char* const kNamed[][2] = {
            {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
        for (const auto& named : kNamed) {
            // Named entities match case-sensitively. An unrecognised '&' is kept as a literal, and
            // reading resumes at the next byte.
            if (startsWith(p, named[0], false)) {
                if (out != nullptr) {
                    *out += named[1];
                }
                return p + std::strlen(named[0]);
            }
        }
        if (out != nullptr) {
            *out += '&';
        }
        return p + 1;
    }

    // One character of text: a multi-byte UTF-8 sequence is taken whole,
    // whatever bytes it covers.
    const char* character(const char* p, std::string* out) const {
        // In UTF-8 mode the parser's table gives the sequence length for this lead byte; otherwise
        // each byte stands alone. A length of 0 is a byte the parser rejects.
        const int length = utf8_ ? TiXmlBase::utf8ByteTable[static_cast<unsigned char>(*p)] : 1;
        if (length == 1) {
            if (*p == '&') {
                return entity(p, out);
            }
            if (out != nullptr) {
                *out += *p;
            }
            return p + 1;
        }
        if (length == 0) {
            return nullptr;
        }
        for (int i = 0; i < length; ++i) {
            if (p[i] == '\0') {
                return p + i;  // the parser steps past the end here and stops
            }
        }
        return p + length;
    }

    // Text up to and past `endTag`; the parser fails when the text runs out.
    const char* text(const char* p, const char* endTag, std::string* out) const {
        // Stepping whole characters and entities means a delimiter inside a multi-byte sequence or
        // a character reference does not end the text.
        while (p != nullptr && *p != '\0' && !startsWith(p, endTag, false)) {
            p = character(p, out);
        }
        if (p == nullptr || *p == '\0') {
            return nullptr;
        }
        p += std::strlen(endTag);
        // Text that ends exactly at the end of the document fails, as it does in the parser.
        return *p != '\0' ? p : nullptr;
    }

    const char* attribute(const char* p, std::string* value) const {
        p = readName(skipSpace(p));
        // A missing name, or a name running to the end of the text, fails.
        if (p == nullptr || *p == '\0') {
            return nullptr;
        }
        p = skipSpace(p);
        if (*p != '=') {
            return nullptr;
        }
        p = skipSpace(p + 1);
        if (*p == '\'' || *p == '"') {
            const char quote[2] = {*p, '\0'};
            return text(p + 1, quote, value);
        }
        // An unquoted value runs to a space, '/' or '>'; a quote inside it fails.
        for (; *p != '\0' && !isSpace(*p) && *p != '/' && *p != '>'; ++p) {
            if (*p == '\'' || *p == '"') {
                return nullptr;
            }
            if (value != nullptr) {
                *value += *p;
            }
        }
        return *p != '\0' ? p : nullptr;
    }

    const char* declaration(const char* p, bool topLevel) {
        // markup matched "<?xml" ignoring case; reading resumes after those five bytes.
        p += 5;  // "<?xml"
        std::string encoding;
        while (*p != '\0') {
            if (*p == '>') {
                // Only a top-level declaration that comes before any byte order mark or earlier
                // declaration sets the encoding. No encoding attribute means UTF-8, as does any
                // value starting "UTF-8" or "UTF8" in any case. encoding="latin1" makes bytes step
                // one at a time.
                if (topLevel && !encodingKnown_) {
                    encodingKnown_ = true;
                    utf8_ = encoding.empty() || startsWith(encoding.c_str(), "UTF-8", true) ||
                            startsWith(encoding.c_str(), "UTF8", true);
                }
                return p + 1;
            }
            p = skipSpace(p);
            if (*p == '\0') {
                return nullptr;
            }
            if (startsWith(p, "encoding", true)) {
                // Clearing lets a later encoding attribute replace an earlier one.
                encoding.clear();
                p = attribute(p, &encoding);
            } else if (startsWith(p, "version", true) || startsWith(p, "standalone", true)) {
                p = attribute(p, nullptr);
            } else {
                // Any other word in the declaration is skipped up to the next space or '>'.
                while (*p != '\0' && *p != '>' && !isSpace(*p)) {
                    ++p;
                }
            }
            if (p == nullptr) {
                return nullptr;
            }
        }
        // The document ended before the declaration's '>'.
        return nullptr;
    }

    // An element's start tag: the element is one level deeper than the open
    // ones, and stays open unless it closes itself.
    const char* startTag(const char* p) {
        // The depth is counted before the tag is read, so even a malformed start tag raises
        // maxDepth_. The walk therefore never reports less than the parser reaches.
        if (depth_ + 1 > maxDepth_) {
            maxDepth_ = depth_ + 1;
        }
        p = readName(skipSpace(p + 1));
        if (p == nullptr || *p == '\0') {
            return nullptr;
        }
        for (;;) {
            p = skipSpace(p);
            if (*p == '\0') {
                return nullptr;
            }
            if (*p == '/') {
                // A self-closing tag leaves the depth unchanged; a '/' not followed by '>' fails.
                return p[1] == '>' ? p + 2 : nullptr;
            }
            if (*p == '>') {
                ++depth_;
                return p + 1;
            }
            p = attribute(p, nullptr);
            if (p == nullptr) {
                return nullptr;
            }
        }
    }

    // A node starting with '<', told apart the way the parser does it.
    const char* markup(const char* p) {
        // "<![CDATA[" is tested before the general "<!". Any other "<?" form falls through to the
        // final skip to '>'.
        if (startsWith(p, "<?xml", true)) {
            return declaration(p, depth_ == 0);
        }
        if (startsWith(p, "<!--", false)) {
            return skipPast(p + 4, "-->");
        }
        if (startsWith(p, "<![CDATA[", false)) {
            const char* end = skipPast(p + 9, "]]>");
            // A CDATA section ending exactly at the end of the document fails.
            return end != nullptr && *end != '\0' ? end : nullptr;
        }
        if (startsWith(p, "<!", false)) {
            return skipPast(p + 2, ">");
        }
        if (isAlpha(p[1]) || p[1] == '_') {
            return startTag(p);
        }
        // Text such as "< x>" or "<?pi data>" is passed over up to its first '>'.
        return skipPast(p + 1, ">");  // anything else is skipped up to '>'
    }

    const char* topLevelNode(const char* p) {
        if (*p != '<') {
            return nullptr;  // the parser stops at top-level text
        }
        return markup(p);
    }

    const char* contentNode(const char* p) {
        if (*p != '<') {
            // text() returns just past the '<'. Stepping back one leaves p on that '<' for the
            // next node.
            const char* end = text(p, "<", nullptr);
            return end == nullptr ? nullptr : end - 1;
        }
        if (startsWith(p, "</", false)) {
            // Either this closes the open element or the parser stops here.
            --depth_;
            return skipPast(p + 2, ">");
        }
        return markup(p);
    }

    int limit_;
    int depth_ = 0;
    int maxDepth_ = 0;
    // Without a byte order mark or a declaration, bytes are stepped one at a time.
    bool utf8_ = false;
    // Set once, by the byte order mark or the first top-level declaration; later declarations do
    // not change the encoding.
    bool encodingKnown_ = false;
};

}  // namespace

int xmlNestingDepth(const char* text, int limit) {
    // Each call uses a fresh walker, so no state carries over between documents.
    return NestingWalk(limit).run(text);
}

}  // namespace pelk
