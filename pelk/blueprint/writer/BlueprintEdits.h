#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pelk/blueprint/writer/BlueprintText.h"
#include "pelk/xml/XmlSpans.h"

namespace pelk {

// The changes one save makes to a file's text, gathered first and applied
// together, each a span of the original text and what takes its place, so
// that everything no change touches stays byte for byte.
class BlueprintEdits {
public:
    // `text` and `spans` (scanned from it) must outlive the edits.
    BlueprintEdits(const std::string& text, const XmlSpans& spans);

    // The layout new elements take: the quote of `sample`'s first attribute
    // and the file's line breaks.
    const ElementLayout& layout() const { return layout_; }
    // One level of indentation as the file has it, from an element whose
    // first child stands on a line of its own ("  " when none does).
    void learnIndentUnit(int element);
    // The indentation a new child of `parent` takes.
    std::string childIndent(int parent) const;

    // Writes `value` into the attribute unless its text already reads as a
    // number within `tolerance` of it; adds the attribute when it is missing.
    // True when anything changed.
    bool setNumber(int element, const char* name, float value, float tolerance);
    // The same for a text value, changed only when it differs.
    bool setText(int element, const char* name, const std::string& value);

    // New elements (given without indentation or line breaks around them).
    void insertFirstChild(int parent, const std::string& element);
    void insertAfter(int sibling, const std::string& element);
    // Replaces the span from the start of `first` to the end of `last`.
    void replaceElements(int first, int last, const std::string& text);
    void insertAt(std::size_t at, const std::string& text);
    // Takes the element out with the line it stands on.
    void remove(int element);

    bool empty() const { return edits_.empty(); }
    std::string apply() const;

private:
    struct Edit {
        std::size_t from;
        std::size_t to;
        std::string text;
        std::size_t order;
    };
    void add(std::size_t from, std::size_t to, std::string text);
    // What goes before a new element placed beside `sibling`: a line break
    // and its indentation when it stands on a line of its own.
    std::string separatorBefore(int sibling) const;

    const std::string& text_;
    const XmlSpans& spans_;
    ElementLayout layout_;
    std::vector<Edit> edits_;
    // Self-closing elements given children: each is opened once and closed
    // after all its new children.
    std::vector<int> opened_;
};

}  // namespace pelk
