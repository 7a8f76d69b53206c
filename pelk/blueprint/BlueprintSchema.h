#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pelk/blueprint/Diagnostic.h"
#include "pelk/blueprint/ValueKey.h"
#include "pelk/log/SourceLocation.h"

class TiXmlAttribute;
class TiXmlElement;
class TiXmlNode;

namespace pelk {

// The blueprint format's structure, held against a parsed document: finds
// what the reader passes over without a word. Elements and attributes it
// does not know (with the word probably meant), repeated elements of which
// only the first is read, attributes after a Param's first, text where a
// number belongs, words the reader does not know, axes a joint type does not
// use. Everything it finds is a warning except the unknown words, which the
// reader itself reports as errors: for those it keeps a better message that
// replaces the reader's. It also finds its way about the document for the
// checker: from a record's element to the attribute a value came from.
class BlueprintSchema {
public:
    // A place in the document that a finding can point at.
    struct Spot {
        bool found = false;  // false: no element read by the reader is at that location
        int line = 0;
        int column = 0;
        std::string path;  // of the element pointed at, or of the one holding the attribute
        ValueKey key;      // of the attribute pointed at; empty attribute and 0 otherwise
    };
    // The better message for an unknown word, and the attribute that holds
    // the word (or the element that lacks it).
    struct Keyword {
        std::string message;
        Spot spot;
    };

    explicit BlueprintSchema(std::string file);

    // Walks the root element and everything below it, and the other
    // top-level elements, which the reader ignores.
    void walk(const TiXmlElement* root);

    const std::vector<Diagnostic>& findings() const { return findings_; }

    // What replaces the reader's "Invalid ... requested" error reported at
    // this line and column, or null when there is nothing.
    const Keyword* keyword(int line, int column) const;

    // The path and the name of the element at this location, or empty when
    // the reader reads no element there.
    std::string pathAt(const SourceLocation& where) const;
    std::string nameAt(const SourceLocation& where) const;

    // Where `pointer` leads from the element at `where`. A pointer names
    // child elements separated by "/" ("Axis0/Direction"), the first of each
    // name as the reader takes them, or the last "Param" whose first
    // attribute has a name ("Params/Param=lineardamping"); then, after "@",
    // an attribute ("Material@density", "@name"). Empty: the element itself.
    // Where an element of the way is missing, the spot is the last one
    // found; a missing attribute leaves the spot on its element.
    Spot locate(const SourceLocation& where, const std::string& pointer) const;

    // The finding (an index into findings()) of an unknown attribute of the
    // element at this location that probably misspells `meant`, an attribute
    // the element then lacks; -1 when there is none.
    int misspeltAttribute(int line, int column, const std::string& meant) const;
    // The same for an unknown child element that misspells `meant`, a child
    // the element at this location then lacks.
    int misspeltElement(int line, int column, const std::string& meant) const;
    // The findings about a number's text (not a number, more after it), by
    // the key of their attribute.
    const std::map<ValueKey, int>& valueFindings() const { return valueFindings_; }

private:
    void walkBlueprint(const TiXmlElement* blueprint);
    void walkSpace(const TiXmlElement* space);
    void walkSolid(const TiXmlElement* solid);
    void walkSolidParams(const TiXmlElement* params);
    void walkParam(const TiXmlElement* param, std::set<std::string>& seen);
    void walkOffset(const TiXmlElement* offset);
    void walkTransform(const TiXmlElement* transform);
    void walkShape(const TiXmlElement* shape);
    void walkJoint(const TiXmlElement* joint);
    void walkJointParams(const TiXmlElement* params);
    void walkAxis(const TiXmlElement* axis);

    // Warns about every attribute not in `known`, and about text that does
    // not read as a number in the attributes of `numbers`.
    void checkAttributes(const TiXmlElement* element, const std::vector<std::string>& known,
                         const std::vector<std::string>& numbers);
    void checkNumber(const TiXmlElement* element, const TiXmlAttribute* attribute);
    // Visits the element's children: unknown elements and text are reported,
    // an element named in `firstOnly` is reported after its first
    // appearance; the others go to `visit` (with the index of their name in
    // `known`).
    template <typename Visit>
    void walkChildren(const TiXmlElement* element, const std::vector<std::string>& known,
                      const std::vector<std::string>& firstOnly, Visit visit);
    void checkKeyword(const TiXmlElement* element, const TiXmlElement* reportedAt,
                      const char* attribute, const char* what,
                      const std::vector<std::string>& keywords);
    void remember(const TiXmlElement* element);
    const TiXmlElement* elementAt(const SourceLocation& where) const;
    // Adds a warning and returns its index in findings_.
    int warn(const TiXmlElement* element, int line, int column, const std::string& message);

    std::string file_;
    std::vector<Diagnostic> findings_;
    std::map<std::pair<int, int>, Keyword> keywords_;
    std::map<ValueKey, int> misspeltAttributes_;
    std::map<ValueKey, int> misspeltElements_;
    std::map<ValueKey, int> valueFindings_;
    // (line, column, element) of every element the reader reads, in
    // document order, which is ascending order.
    struct Place {
        int line;
        int column;
        const TiXmlElement* element;
    };
    std::vector<Place> places_;
};

}  // namespace pelk
