/*
 * Indexes a blueprint file's elements and attributes as byte offsets into text_. scan makes one
 * pass and links elements by vector index as parent, first and last child, and next sibling.
 * Queries return string_views into the text, or values decoded on demand. lineStart, indentOf,
 * removalSpan and escape let a caller splice edits into the text while keeping its layout. After
 * any failure ok_ is false, both tables are empty and root_ is -1.
 */
#include "pelk/xml/XmlSpans.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace pelk {

namespace {

bool isSpace(char c) {
    // Only these four bytes count as space, unlike std::isspace.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameChar(char c) {
    // A name ends at a space, '=', '>', '/', '<' or a quote. Any other byte, '&' and non-ASCII
    // bytes included, belongs to the name.
    return !isSpace(c) && c != '=' && c != '>' && c != '/' && c != '<' && c != '"' && c != '\'';
}

void appendUtf8(unsigned long code, std::string& out) {
    // Code 233 (0xE9) is below 0x800, so it becomes the two bytes 0xC0 | 3 = 0xC3 and 0x80 | 0x29
    // = 0xA9.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The value as the XML reader delivers it: the five named entities and
// numeric character references decoded, anything else kept as written.
std::string decode(const std::string& raw) {
    static const struct {
        const char* entity;
        char c;
    } kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        if (raw[i] != '&') {
            out += raw[i++];
            continue;
        }
        bool done = false;
        for (const auto& named : kNamed) {
            const std::size_t n = std::strlen(named.entity);
            if (raw.compare(i, n, named.entity) == 0) {
                out += named.c;
                i += n;
                done = true;
                break;
            }
        }
        // A numeric reference consumes everything up to the next ';'. strtoul reads only the
        // digits at its start, so "&#233;" appends 233 as two UTF-8 bytes.
        const std::size_t semicolon = raw.find(';', i);
        if (!done && i + 2 < raw.size() && raw[i + 1] == '#' && semicolon != std::string::npos) {
            const bool hex = raw[i + 2] == 'x';
            const std::string digits = raw.substr(i + (hex ? 3 : 2), semicolon - i - (hex ? 3 : 2));
            appendUtf8(std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10), out);
            i = semicolon + 1;
            done = true;
        }
        // An '&' that starts nothing recognised is kept as written.
        if (!done) {
            out += raw[i++];
        }
    }
    return out;
}

}  // namespace

XmlSpans::XmlSpans(const std::string& text) : text_(text) {
    // About one element per 40 bytes and two attributes per element in
    // blueprint files.
    elements_.reserve(text.size() / 40 + 16);
    attributes_.reserve(text.size() / 20 + 16);
    // On failure both tables are cleared and root_ is set to -1, so no partial index remains.
    ok_ = scan();
    if (!ok_) {
        elements_.clear();
        attributes_.clear();
        root_ = -1;
    }
}

// at is left unchanged when the marker is not found.
bool XmlSpans::skipPast(std::size_t& at, const char* marker) {
    const std::size_t found = text_.find(marker, at);
    if (found == std::string::npos) {
        return false;
    }
    at = found + std::strlen(marker);
    return true;
}

// Reads the start tag at `at` (just after its '<') and leaves `at` after it.
bool XmlSpans::scanStartTag(std::size_t& at, int parent, int& made) {
    const std::size_t size = text_.size();
    Element e;
    // The element begins at its '<', one byte before at.
    e.begin = at - 1;
    e.parent = parent;
    e.nameBegin = at;
    while (at < size && isNameChar(text_[at])) {
        ++at;
    }
    e.nameEnd = at;
    // An empty name, as in "<>" or "< x", fails the whole scan.
    if (e.nameEnd == e.nameBegin) {
        return false;
    }
    // An element's attributes are contiguous in attributes_. This holds because no nested element
    // is scanned until this tag has ended.
    e.firstAttribute = static_cast<int>(attributes_.size());
    for (;;) {
        while (at < size && isSpace(text_[at])) {
            ++at;
        }
        if (at >= size) {
            return false;
        }
        if (text_[at] == '>') {
            ++at;
            break;
        }
        // A lone '/' is not a name byte, so it fails below as an empty attribute name.
        if (text_[at] == '/' && at + 1 < size && text_[at + 1] == '>') {
            at += 2;
            e.selfClosing = true;
            break;
        }
        Attribute a;
        a.nameBegin = at;
        while (at < size && isNameChar(text_[at])) {
            ++at;
        }
        a.nameEnd = at;
        while (at < size && isSpace(text_[at])) {
            ++at;
        }
        if (a.nameEnd == a.nameBegin || at >= size || text_[at] != '=') {
            return false;
        }
        ++at;
        while (at < size && isSpace(text_[at])) {
            ++at;
        }
        if (at >= size) {
            return false;
        }
        if (text_[at] != '"' && text_[at] != '\'') {
            // The blueprint reader takes a value without quotes up to the
            // next space, '/' or '>'; so do the spans.
            a.quote = '\0';
            a.valueBegin = at;
            while (at < size && !isSpace(text_[at]) && text_[at] != '/' && text_[at] != '>') {
                // A closing quote without an opening one: the reader gives up.
                if (text_[at] == '"' || text_[at] == '\'') {
                    return false;
                }
                ++at;
            }
            a.valueEnd = at;
            attributes_.push_back(a);
            ++e.attributeCount;
            continue;
        }
        a.quote = text_[at++];
        a.valueBegin = at;
        // A quoted value runs to the next matching quote, with '<' and '>' included. Entities stay
        // raw until value() decodes them.
        const std::size_t close = text_.find(a.quote, at);
        if (close == std::string::npos) {
            return false;
        }
        a.valueEnd = close;
        at = close + 1;
        attributes_.push_back(a);
        ++e.attributeCount;
    }
    e.tagEnd = at;
    if (e.selfClosing) {
        // A self-closing element's closeBegin and end both sit at tagEnd.
        e.closeBegin = at;
        e.end = at;
    }
    // made is the new element's index. lastChild lets it be appended to the parent's child list
    // without walking the siblings.
    made = static_cast<int>(elements_.size());
    elements_.push_back(e);
    if (parent >= 0) {
        Element& p = elements_[static_cast<std::size_t>(parent)];
        if (p.lastChild >= 0) {
            elements_[static_cast<std::size_t>(p.lastChild)].nextSibling = made;
        } else {
            p.firstChild = made;
        }
        p.lastChild = made;
    } else if (root_ < 0) {
        root_ = made;
    }
    return true;
}

bool XmlSpans::scan() {
    std::vector<int> open;
    std::size_t at = 0;
    while (at < text_.size()) {
        const std::size_t lt = text_.find('<', at);
        if (lt == std::string::npos) {
            break;
        }
        at = lt + 1;
        // Comments and CDATA are tested before the general "<!" branch. Text between tags is never
        // looked at.
        if (text_.compare(lt, 4, "<!--") == 0) {
            if (!skipPast(at, "-->")) {
                return false;
            }
        } else if (text_.compare(lt, 9, "<![CDATA[") == 0) {
            if (!skipPast(at, "]]>")) {
                return false;
            }
        } else if (text_.compare(lt, 2, "<?") == 0) {
            // The blueprint reader ends a declaration or processing
            // instruction at its first '>', "?>" or not; so do the spans,
            // or a file it reads could not be saved.
            if (!skipPast(at, ">")) {
                return false;
            }
        } else if (text_.compare(lt, 2, "<!") == 0) {
            // A DOCTYPE, with an internal subset in brackets when it has one.
            const std::size_t bracket = text_.find('[', at);
            const std::size_t gt = text_.find('>', at);
            // Brackets count only when '[' comes before the first '>'. "<!DOCTYPE x [<!ENTITY a
            // 'b'>]>" is skipped past ']' and then past '>'.
            if (bracket != std::string::npos && gt != std::string::npos && bracket < gt) {
                at = bracket;
                if (!skipPast(at, "]")) {
                    return false;
                }
            }
            if (!skipPast(at, ">")) {
                return false;
            }
        } else if (text_.compare(lt, 2, "</") == 0) {
            const std::size_t gt = text_.find('>', at);
            if (gt == std::string::npos) {
                return false;
            }
            // Outside every element the blueprint reader passes over an end
            // tag as something it does not know; so do the spans.
            if (open.empty()) {
                at = gt + 1;
                continue;
            }
            Element& e = elements_[static_cast<std::size_t>(open.back())];
            std::size_t nameEnd = gt;
            // Trailing space is allowed, as in "</Solid >". The name must otherwise equal the
            // innermost open element's name exactly, or the scan fails.
            while (nameEnd > lt + 2 && isSpace(text_[nameEnd - 1])) {
                --nameEnd;
            }
            if (text_.compare(lt + 2, nameEnd - lt - 2, text_, e.nameBegin,
                              e.nameEnd - e.nameBegin) != 0) {
                return false;
            }
            e.closeBegin = lt;
            e.end = gt + 1;
            open.pop_back();
            at = gt + 1;
            // The blueprint reader reads the first top-level element only;
            // what follows it is never edited, whatever it holds.
            if (open.empty() && root_ >= 0) {
                return true;
            }
        } else if (lt + 1 >= text_.size() ||
                   (std::isalpha(static_cast<unsigned char>(text_[lt + 1])) == 0 &&
                    text_[lt + 1] != '_')) {
            // No name follows: the blueprint reader passes over it, up to
            // the first '>', as something it does not know; so do the spans.
            if (!skipPast(at, ">")) {
                return false;
            }
        } else {
            int made = -1;
            if (!scanStartTag(at, open.empty() ? -1 : open.back(), made)) {
                return false;
            }
            if (!elements_[static_cast<std::size_t>(made)].selfClosing) {
                open.push_back(made);
            } else if (open.empty()) {
                return true;
            }
        }
    }
    // Running out of text with an element still open, or with no element at all, fails.
    return open.empty() && root_ >= 0;
}

std::string_view XmlSpans::name(int index) const {
    const Element& e = element(index);
    return std::string_view(text_).substr(e.nameBegin, e.nameEnd - e.nameBegin);
}

std::vector<int> XmlSpans::children(int parent, std::string_view childName) const {
    std::vector<int> found;
    if (parent < 0) {
        return found;
    }
    // Children come in document order along the nextSibling chain; a parent of -1 has none.
    for (int child = element(parent).firstChild; child >= 0; child = element(child).nextSibling) {
        if (name(child) == childName) {
            found.push_back(child);
        }
    }
    return found;
}

int XmlSpans::firstChild(int parent, std::string_view childName) const {
    if (parent < 0) {
        return -1;
    }
    for (int child = element(parent).firstChild; child >= 0; child = element(child).nextSibling) {
        if (name(child) == childName) {
            return child;
        }
    }
    return -1;
}

// Lookup is linear; with duplicate names, the first attribute wins.
const XmlSpans::Attribute* XmlSpans::attribute(int index, std::string_view attributeName) const {
    const Element& e = element(index);
    for (int i = 0; i < e.attributeCount; ++i) {
        const Attribute& a =
            attributes_[static_cast<std::size_t>(e.firstAttribute) + static_cast<std::size_t>(i)];
        if (this->attributeName(a) == attributeName) {
            return &a;
        }
    }
    return nullptr;
}

const XmlSpans::Attribute* XmlSpans::firstAttribute(int index) const {
    const Element& e = element(index);
    // The element's remaining attributes follow this one in attributes_, attributeCount in all.
    return e.attributeCount == 0 ? nullptr
                                 : &attributes_[static_cast<std::size_t>(e.firstAttribute)];
}

std::string_view XmlSpans::attributeName(const Attribute& a) const {
    return std::string_view(text_).substr(a.nameBegin, a.nameEnd - a.nameBegin);
}

std::string_view XmlSpans::rawValue(const Attribute& a) const {
    return std::string_view(text_).substr(a.valueBegin, a.valueEnd - a.valueBegin);
}

std::string XmlSpans::value(const Attribute& a) const {
    const std::string_view raw = rawValue(a);
    // A value without '&' is returned as written, skipping decode.
    return raw.find('&') == std::string_view::npos ? std::string(raw) : decode(std::string(raw));
}

std::string XmlSpans::value(int index, std::string_view attributeName) const {
    const Attribute* a = attribute(index, attributeName);
    return a == nullptr ? std::string() : value(*a);
}

std::size_t XmlSpans::lineStart(std::size_t at) const {
    // Steps back over spaces and tabs only, stopping at any other byte.
    while (at > 0 && (text_[at - 1] == ' ' || text_[at - 1] == '\t')) {
        --at;
    }
    return at;
}

std::string XmlSpans::indentOf(int index) const {
    const std::size_t begin = element(index).begin;
    // The indent is the run of spaces and tabs before the element, and only when nothing else
    // precedes it on its line. "\n    <Shape" gives four spaces.
    if (!startsLine(index)) {
        return std::string();
    }
    const std::size_t from = lineStart(begin);
    return text_.substr(from, begin - from);
}

bool XmlSpans::startsLine(int index) const {
    const std::size_t from = lineStart(element(index).begin);
    return from == 0 || text_[from - 1] == '\n' || text_[from - 1] == '\r';
}

void XmlSpans::removalSpan(int index, std::size_t& from, std::size_t& to) const {
    const Element& e = element(index);
    from = e.begin;
    to = e.end;
    // An element that shares its line with other text gives up only its own bytes.
    if (!startsLine(index)) {
        return;
    }
    from = lineStart(from);
    // Otherwise the span also takes the indent and the line break before it, either "\n" or
    // "\r\n". Removing the span then leaves no blank line, and the element's own following line
    // break stays.
    if (from > 0 && text_[from - 1] == '\n') {
        --from;
        if (from > 0 && text_[from - 1] == '\r') {
            --from;
        }
    }
}

// '&', '<' and '>' are always escaped. The given quote character becomes &quot; or &apos;, and the
// other quote is kept as it is.
std::string XmlSpans::escape(const std::string& value, char quote) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                if (c == quote) {
                    out += quote == '"' ? "&quot;" : "&apos;";
                } else {
                    out += c;
                }
        }
    }
    return out;
}

}  // namespace pelk
