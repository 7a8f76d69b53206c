#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pelk {

// Where each element and attribute of an XML text lies, as byte offsets into
// the text, so that a writer can change one value or one element and leave
// every other byte as it was. The XML reader's own printer cannot do that: it
// rewrites quotes, spacing and line breaks of the whole document.
//
// Only what a well-formed document holds is understood: elements, attributes,
// comments, CDATA, processing instructions and a DOCTYPE. A text that does not
// scan as such gives no elements (see ok()).
class XmlSpans {
public:
    struct Attribute {
        std::string name;
        std::string value;           // entities decoded
        std::size_t valueBegin = 0;  // just inside the quotes
        std::size_t valueEnd = 0;
        char quote = '"';
    };

    struct Element {
        std::string name;
        std::vector<Attribute> attributes;
        std::size_t begin = 0;       // at '<'
        std::size_t tagEnd = 0;      // just after the start tag's '>'
        std::size_t closeBegin = 0;  // at the end tag's '<'; tagEnd when self-closing
        std::size_t end = 0;         // just after the element
        bool selfClosing = false;
        int parent = -1;
        std::vector<int> children;  // element children, in document order

        // The attribute of that name, or null.
        const Attribute* attribute(const std::string& attributeName) const;
    };

    explicit XmlSpans(const std::string& text);

    bool ok() const { return ok_; }
    const std::vector<Element>& elements() const { return elements_; }
    const Element& element(int index) const { return elements_[static_cast<std::size_t>(index)]; }
    // The first top-level element, or -1.
    int root() const { return root_; }
    // The element children of `parent` with that name, in document order.
    std::vector<int> children(int parent, const std::string& name) const;
    // The first element child of `parent` with that name, or -1.
    int firstChild(int parent, const std::string& name) const;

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

    const std::string& text_;
    std::vector<Element> elements_;
    int root_ = -1;
    bool ok_ = false;
};

}  // namespace pelk
