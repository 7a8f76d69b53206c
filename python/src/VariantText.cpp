/*
 * Applies a variant, a set of ELEMENT_PATH@attribute keys with new values, to a blueprint's text
 * by replacing only the bytes of each named attribute's value. The text is parsed, and each
 * attribute's row and column from the XML reader is turned back into byte offsets. The new values,
 * escaped for the quotes already used, are then spliced in order of offset, and every other byte
 * is kept as it was. The first key that cannot be parsed, resolved or located fails the whole
 * variant with a message, and `out` is left untouched.
 */
#include "VariantText.h"

#include <algorithm>

#include <tinyxml.h>

#include "BlueprintText.h"
#include "ElementPath.h"
#include "Text.h"

namespace pelkpy {

namespace {

// One value to replace. `key` points into the variant so that messages can name it, and is valid
// only while the variant lives.
struct Edit {
    size_t begin = 0;  // the first byte of the old value
    size_t end = 0;    // one past its last byte
    std::string replacement;
    const std::string* key = nullptr;
};

// The character's byte count from its lead byte: 0xC3 gives 2 and 0xE2 gives 3, while continuation
// or stray bytes count as 1.
size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    return lead >= 0xC0 ? 2 : 1;
}

// The byte offset of a 1-based line and column as the XML reader counts
// them: in characters of UTF-8 (a byte order mark taking none) or, for
// documents it reads as another encoding, in bytes.
size_t offsetOf(const std::string& text, int row, int column, bool utf8) {
    size_t at = 0;
    // Skips row - 1 line breaks; a row past the last line gives npos.
    for (int line = 1; line < row; ++line) {
        at = text.find('\n', at);
        if (at == std::string::npos) {
            return std::string::npos;
        }
        ++at;
    }
    // A byte order mark can only precede the first line and is only skipped when counting UTF-8.
    if (utf8 && at == 0 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        at = 3;
    }
    // The walk stops at the line's end. On "<Té a='1'/>", column 5 reaches 'a' at byte 5 in UTF-8,
    // since 'é' takes two bytes, but reaches the space at byte 4 when counting bytes.
    for (int c = 1; c < column && at < text.size() && text[at] != '\n'; ++c) {
        at += utf8 ? utf8Length(static_cast<unsigned char>(text[at])) : 1;
    }
    return at;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// Finds the value of the attribute whose name starts at `at`: its bytes
// between the quotes (or, unquoted, up to white space or the tag's end) and
// the quote used.
bool valueAfter(const std::string& text, size_t at, const std::string& name, Edit& edit,
                char& quote) {
    // The name must start exactly at the offset; this is what rejects an offset counted in the
    // wrong encoding.
    if (at >= text.size() || text.compare(at, name.size(), name) != 0) {
        return false;
    }
    size_t i = at + name.size();
    while (i < text.size() && isSpace(text[i])) {
        ++i;
    }
    if (i >= text.size() || text[i] != '=') {
        return false;
    }
    ++i;
    while (i < text.size() && isSpace(text[i])) {
        ++i;
    }
    if (i >= text.size()) {
        return false;
    }
    if (text[i] == '\'' || text[i] == '"') {
        quote = text[i];
        // The value ends at the next quote of the same kind.
        const size_t close = text.find(quote, i + 1);
        if (close == std::string::npos) {
            return false;
        }
        edit.begin = i + 1;
        edit.end = close;
        return true;
    }
    // Quote 0 marks an unquoted value, which ends at white space, '>' or '/'.
    quote = 0;
    size_t end = i;
    while (end < text.size() && !isSpace(text[end]) && text[end] != '>' && text[end] != '/') {
        ++end;
    }
    edit.begin = i;
    edit.end = end;
    return true;
}

// The value as attribute text between the given quotes; unquoted values
// are given double quotes.
std::string escaped(const std::string& value, char quote) {
    std::string text = quote == 0 ? "\"" : "";
    for (const char c : value) {
        switch (c) {
            case '&':
                text += "&amp;";
                break;
            case '<':
                text += "&lt;";
                break;
            case '"':
                // Only the quote in use needs an entity: between single quotes, a"b'c is written
                // a"b&apos;c.
                text += quote == '\'' ? "\"" : "&quot;";
                break;
            case '\'':
                text += quote == '\'' ? "&apos;" : "'";
                break;
            case '\n':
                // A raw line break would move every later line.
                text += "&#10;";
                break;
            case '\t':
                text += "&#9;";
                break;
            default:
                text += c;
        }
    }
    return text + (quote == 0 ? "\"" : "");
}

std::string attributeList(const TiXmlElement* element) {
    std::string list;
    for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
        list += (list.empty() ? "" : ", ") + std::string(a->Name());
    }
    return list;
}

bool locate(const std::string& text, const TiXmlAttribute* attribute, Edit& edit, char& quote) {
    const std::string name = attribute->Name();
    // UTF-8 counting is tried first and bytes second; the name check in valueAfter decides which
    // offset is right.
    for (const bool utf8 : {true, false}) {
        const size_t at = offsetOf(text, attribute->Row(), attribute->Column(), utf8);
        if (at != std::string::npos && valueAfter(text, at, name, edit, quote)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool applyVariant(const std::string& text, const std::string& filename, const Variant& variant,
                  std::string& out, std::string& problem) {
    TiXmlDocument doc;
    if (!parseBlueprintText(text, filename, doc)) {
        problem = filename + " could not be read as XML";
        return false;
    }
    std::vector<Edit> edits;
    for (const auto& [key, value] : variant) {
        ElementPath path;
        std::string why;
        if (!ElementPath::parse(key, path, why)) {
            problem = joinedText({key, ": ", why});
            return false;
        }
        const TiXmlElement* element = path.resolve(doc.RootElement(), why);
        if (element == nullptr) {
            problem = joinedText({key, ": ", why, " (in ", filename, ")"});
            return false;
        }
        const TiXmlAttribute* attribute = element->FirstAttribute();
        // Attributes are searched by exact name; a missing one is reported with the names the
        // element does have.
        while (attribute != nullptr && path.attribute() != attribute->Name()) {
            attribute = attribute->Next();
        }
        if (attribute == nullptr) {
            const std::string present = attributeList(element);
            problem = joinedText({key, ": ", path.elementText(), " has no attribute '",
                                  path.attribute(), "'; it has ",
                                  present.empty() ? "none" : present, " (in ", filename, ")"});
            return false;
        }
        // The reader stops at the first NUL byte, so a value holding one would cut the file short.
        if (value.find('\0') != std::string::npos) {
            problem = key + ": a value cannot hold a NUL character";
            return false;
        }
        Edit edit;
        char quote = 0;
        if (!locate(text, attribute, edit, quote)) {
            problem = joinedText({key, ": the attribute's text could not be found in ", filename});
            return false;
        }
        edit.replacement = escaped(value, quote);
        edit.key = &key;
        edits.push_back(edit);
    }
    // Sorting lets the splice run front to back. Equal starts mean two keys reached one attribute,
    // as "A/B@x" and "A/B[1]@x" do.
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    for (size_t i = 1; i < edits.size(); ++i) {
        if (edits[i].begin == edits[i - 1].begin) {
            problem = *edits[i - 1].key + " and " + *edits[i].key + " name the same attribute";
            return false;
        }
    }
    out.clear();
    out.reserve(text.size() + 64);
    size_t copied = 0;
    // The text is copied up to each old value, then the replacement is appended. `copied` then
    // skips the old value, so the closing quote is copied with the next stretch.
    for (const Edit& edit : edits) {
        out.append(text, copied, edit.begin - copied);
        out += edit.replacement;
        copied = edit.end;
    }
    // The rest of the text after the last edit, or the whole text when the variant is empty.
    out.append(text, copied, std::string::npos);
    return true;
}

}  // namespace pelkpy
