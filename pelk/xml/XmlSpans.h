#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

// Where each element and attribute of an XML text lies, as byte offsets into
// the text, so that a writer can change one value or one element and leave
// every other byte as it was. The XML reader's own printer cannot do that: it
// rewrites quotes, spacing and line breaks of the whole document.
//
// Only what a well-formed document holds is understood: elements, attributes,
// comments, CDATA, processing instructions and a DOCTYPE. A text that does not
// scan as such gives no elements (see ok()). The scan keeps offsets only, in
// two flat lists, so that a file of ten thousand solids scans in a few
// milliseconds; the text must outlive it.
class XmlSpans {
public:
    struct Attribute {
        std::size_t nameBegin = 0;
        std::size_t nameEnd = 0;
        std::size_t valueBegin = 0;  // just inside the quotes
        std::size_t valueEnd = 0;
        char quote = '"';  // '\0' for a value written without quotes
    };

    struct Element {
        std::size_t nameBegin = 0;
        std::size_t nameEnd = 0;
        std::size_t begin = 0;       // at '<'
        std::size_t tagEnd = 0;      // just after the start tag's '>'
        std::size_t closeBegin = 0;  // at the end tag's '<'; tagEnd when self-closing
        std::size_t end = 0;         // just after the element
        bool selfClosing = false;
        int parent = -1;
        int firstChild = -1;  // element children only
        int lastChild = -1;
        int nextSibling = -1;
        int firstAttribute = 0;
        int attributeCount = 0;
    };

    explicit XmlSpans(const std::string& text);

    bool ok() const { return ok_; }
    int count() const { return static_cast<int>(elements_.size()); }
    const Element& element(int index) const { return elements_[static_cast<std::size_t>(index)]; }
    // The first top-level element, or -1.
    int root() const { return root_; }
    std::string_view name(int index) const;

    // The element children of `parent` with that name, in document order.
    std::vector<int> children(int parent, std::string_view childName) const;
    // The first element child of `parent` with that name, or -1 (also for a
    // parent of -1).
    int firstChild(int parent, std::string_view childName) const;

    // The element's attribute of that name, or null.
    const Attribute* attribute(int index, std::string_view attributeName) const;
    // The element's first attribute in document order, or null.
    const Attribute* firstAttribute(int index) const;
    std::string_view attributeName(const Attribute& a) const;
    // The value as written, and as the XML reader delivers it (entities
    // decoded).
    std::string_view rawValue(const Attribute& a) const;
    std::string value(const Attribute& a) const;
    // The decoded value of the named attribute; empty when it is missing.
    std::string value(int index, std::string_view attributeName) const;

    // The white space from the start of the element's line up to it, when
    // nothing else stands before it on that line; otherwise empty.
    std::string indentOf(int index) const;
    // Whether the element begins a line of its own.
    bool startsLine(int index) const;
    // The span to delete to take the element out: with the white space and
    // line break before it when it stands on a line of its own.
    void removalSpan(int index, std::size_t& from, std::size_t& to) const;

    // Text escaped for an attribute value between `quote` characters.
    static std::string escape(const std::string& value, char quote);

private:
    bool scan();
    bool scanStartTag(std::size_t& at, int parent, int& made);
    bool skipPast(std::size_t& at, const char* marker);
    std::size_t lineStart(std::size_t at) const;

    const std::string& text_;
    std::vector<Element> elements_;
    std::vector<Attribute> attributes_;
    int root_ = -1;
    bool ok_ = false;
};

}  // namespace pelk
