#pragma once

#include <string>

#include <tinyxml.h>

namespace pelk {

// One blueprint file read and parsed the way the blueprint reader needs it,
// shared by loading and by checking so both see exactly the same document:
// only regular files, at most the reader's byte limit, the text up
// to the first NUL byte with "\r\n" and lone "\r" read as "\n", nesting
// refused beyond its nesting limit before parsing. Elements and
// attributes keep their line and column (characters, a tab counting as
// one), and the document's value is the file name, so any node can tell
// which file it came from.
class BlueprintDocument {
public:
    enum Status {
        LOADED,
        UNREADABLE,  // missing, not a regular file, or a read error
        TOO_LARGE,
        TOO_DEEP,
        NOT_XML,  // the XML reader gave up; see errorLine and errorText
        NO_ROOT,
    };

    // The reader's limits come from its owner, so this file needs no
    // knowledge of the manager that defines them.
    BlueprintDocument(long maxFileBytes, int maxNesting)
        : maxFileBytes_(maxFileBytes), maxNesting_(maxNesting) {}
    BlueprintDocument(const BlueprintDocument&) = delete;
    BlueprintDocument& operator=(const BlueprintDocument&) = delete;

    Status loadFile(const std::string& filename);
    // A document held in memory, given as a file's bytes; `filename` names it.
    Status parse(const std::string& bytes, const std::string& filename);

    // The first top-level element; null unless LOADED.
    const TiXmlElement* root() const { return doc_.RootElement(); }
    const std::string& filename() const { return filename_; }

    // Where the XML reader stopped on a NOT_XML document (0 when unknown)
    // and its reason, such as "Error reading end tag.".
    int errorLine() const { return errorLine_; }
    int errorColumn() const { return errorColumn_; }
    const std::string& errorText() const { return errorText_; }
    // Whether a NOT_XML document held nothing but white space.
    bool isEmpty() const { return empty_; }

private:
    Status parseNormalised(const std::string& text);

    long maxFileBytes_;
    int maxNesting_;
    TiXmlDocument doc_;
    std::string filename_;
    int errorLine_ = 0;
    int errorColumn_ = 0;
    std::string errorText_;
    bool empty_ = false;
};

}  // namespace pelk
