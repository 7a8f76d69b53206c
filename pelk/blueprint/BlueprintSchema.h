#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pelk/blueprint/Diagnostic.h"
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
// replaces the reader's.
class BlueprintSchema {
public:
    explicit BlueprintSchema(std::string file);

    // Walks the root element and everything below it, and the other
    // top-level elements, which the reader ignores.
    void walk(const TiXmlElement* root);

    const std::vector<Diagnostic>& findings() const { return findings_; }

    // The message that replaces the reader's "Invalid ... requested" error
    // at this line and column, or empty when there is none.
    std::string keywordMessage(int line, int column) const;

    // The path of the "PelkBlueprint", "Solid", "Shape" or "Joint" element at
    // this location, or empty when there is none.
    std::string pathAt(const SourceLocation& where) const;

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
    void warn(const TiXmlElement* element, int line, int column, const std::string& message);

    std::string file_;
    std::vector<Diagnostic> findings_;
    std::map<std::pair<int, int>, std::string> keywordMessages_;
    // (line, column, element) of the elements records are made from, in
    // document order, which is ascending order.
    struct Place {
        int line;
        int column;
        const TiXmlElement* element;
    };
    std::vector<Place> places_;
};

}  // namespace pelk
