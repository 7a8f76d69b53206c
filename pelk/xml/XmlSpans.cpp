#include "pelk/xml/XmlSpans.h"

#include <cstdlib>
#include <cstring>

namespace pelk {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameChar(char c) {
    return !isSpace(c) && c != '=' && c != '>' && c != '/' && c != '<' && c != '"' && c != '\'';
}

void appendUtf8(unsigned long code, std::string& out) {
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
        const std::size_t semicolon = raw.find(';', i);
        if (!done && i + 2 < raw.size() && raw[i + 1] == '#' && semicolon != std::string::npos) {
            const bool hex = raw[i + 2] == 'x';
            const std::string digits = raw.substr(i + (hex ? 3 : 2), semicolon - i - (hex ? 3 : 2));
            appendUtf8(std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10), out);
            i = semicolon + 1;
            done = true;
        }
        if (!done) {
            out += raw[i++];
        }
    }
    return out;
}

}  // namespace

const XmlSpans::Attribute* XmlSpans::Element::attribute(const std::string& attributeName) const {
    for (const Attribute& a : attributes) {
        if (a.name == attributeName) {
            return &a;
        }
    }
    return nullptr;
}

XmlSpans::XmlSpans(const std::string& text) : text_(text) {
    ok_ = scan();
    if (!ok_) {
        elements_.clear();
        root_ = -1;
    }
}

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
    Element e;
    e.begin = at - 1;
    e.parent = parent;
    while (at < text_.size() && isNameChar(text_[at])) {
        e.name += text_[at++];
    }
    if (e.name.empty()) {
        return false;
    }
    for (;;) {
        while (at < text_.size() && isSpace(text_[at])) {
            ++at;
        }
        if (at >= text_.size()) {
            return false;
        }
        if (text_[at] == '>') {
            ++at;
            break;
        }
        if (text_.compare(at, 2, "/>") == 0) {
            at += 2;
            e.selfClosing = true;
            break;
        }
        Attribute a;
        while (at < text_.size() && isNameChar(text_[at])) {
            a.name += text_[at++];
        }
        while (at < text_.size() && isSpace(text_[at])) {
            ++at;
        }
        if (a.name.empty() || at >= text_.size() || text_[at] != '=') {
            return false;
        }
        ++at;
        while (at < text_.size() && isSpace(text_[at])) {
            ++at;
        }
        if (at >= text_.size() || (text_[at] != '"' && text_[at] != '\'')) {
            return false;
        }
        a.quote = text_[at++];
        a.valueBegin = at;
        const std::size_t close = text_.find(a.quote, at);
        if (close == std::string::npos) {
            return false;
        }
        a.valueEnd = close;
        a.value = decode(text_.substr(a.valueBegin, a.valueEnd - a.valueBegin));
        at = close + 1;
        e.attributes.push_back(std::move(a));
    }
    e.tagEnd = at;
    if (e.selfClosing) {
        e.closeBegin = at;
        e.end = at;
    }
    made = static_cast<int>(elements_.size());
    elements_.push_back(std::move(e));
    if (parent >= 0) {
        elements_[static_cast<std::size_t>(parent)].children.push_back(made);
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
        if (text_.compare(lt, 4, "<!--") == 0) {
            if (!skipPast(at, "-->")) {
                return false;
            }
        } else if (text_.compare(lt, 9, "<![CDATA[") == 0) {
            if (!skipPast(at, "]]>")) {
                return false;
            }
        } else if (text_.compare(lt, 2, "<?") == 0) {
            if (!skipPast(at, "?>")) {
                return false;
            }
        } else if (text_.compare(lt, 2, "<!") == 0) {
            // A DOCTYPE, with an internal subset in brackets when it has one.
            const std::size_t bracket = text_.find('[', at);
            const std::size_t gt = text_.find('>', at);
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
            if (open.empty() || gt == std::string::npos) {
                return false;
            }
            Element& e = elements_[static_cast<std::size_t>(open.back())];
            std::string name = text_.substr(lt + 2, gt - lt - 2);
            while (!name.empty() && isSpace(name.back())) {
                name.pop_back();
            }
            if (name != e.name) {
                return false;
            }
            e.closeBegin = lt;
            e.end = gt + 1;
            open.pop_back();
            at = gt + 1;
        } else {
            int made = -1;
            if (!scanStartTag(at, open.empty() ? -1 : open.back(), made)) {
                return false;
            }
            if (!elements_[static_cast<std::size_t>(made)].selfClosing) {
                open.push_back(made);
            }
        }
    }
    return open.empty() && root_ >= 0;
}

std::vector<int> XmlSpans::children(int parent, const std::string& name) const {
    std::vector<int> found;
    if (parent < 0) {
        return found;
    }
    for (int child : element(parent).children) {
        if (element(child).name == name) {
            found.push_back(child);
        }
    }
    return found;
}

int XmlSpans::firstChild(int parent, const std::string& name) const {
    if (parent < 0) {
        return -1;
    }
    for (int child : element(parent).children) {
        if (element(child).name == name) {
            return child;
        }
    }
    return -1;
}

std::string XmlSpans::indentOf(int index) const {
    const std::size_t begin = element(index).begin;
    std::size_t lineStart = begin;
    while (lineStart > 0 && (text_[lineStart - 1] == ' ' || text_[lineStart - 1] == '\t')) {
        --lineStart;
    }
    if (lineStart > 0 && text_[lineStart - 1] != '\n' && text_[lineStart - 1] != '\r') {
        return std::string();
    }
    return text_.substr(lineStart, begin - lineStart);
}

bool XmlSpans::startsLine(int index) const {
    const std::size_t begin = element(index).begin;
    std::size_t lineStart = begin;
    while (lineStart > 0 && (text_[lineStart - 1] == ' ' || text_[lineStart - 1] == '\t')) {
        --lineStart;
    }
    return lineStart == 0 || text_[lineStart - 1] == '\n' || text_[lineStart - 1] == '\r';
}

void XmlSpans::removalSpan(int index, std::size_t& from, std::size_t& to) const {
    const Element& e = element(index);
    from = e.begin;
    to = e.end;
    if (!startsLine(index)) {
        return;
    }
    while (from > 0 && (text_[from - 1] == ' ' || text_[from - 1] == '\t')) {
        --from;
    }
    if (from > 0 && text_[from - 1] == '\n') {
        --from;
        if (from > 0 && text_[from - 1] == '\r') {
            --from;
        }
    }
}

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
