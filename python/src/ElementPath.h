#pragma once

#include <string>
#include <vector>

class TiXmlElement;

namespace pelkpy {

// One attribute of a blueprint file, named the way `pelk check` names
// elements: "PelkBlueprint[drop]/Solid[box]/Offset/Transform@y". Each step is
// an element name, with the element's name attribute in brackets when it has
// one. Siblings of the same element name without a name attribute are told
// apart by a 1-based index ("Transform[2]"); without brackets a step means
// the first of them. The path starts below the document's root element.
class ElementPath {
public:
    struct Step {
        std::string element;
        std::string bracket;  // a name, or an index for unnamed siblings
        bool hasBracket = false;
    };

    // False, with the reason in `problem`, when the key does not have the
    // form ELEMENT_PATH@attribute.
    static bool parse(const std::string& key, ElementPath& out, std::string& problem);

    // The element the path leads to below `root`, or null with the reason in
    // `problem`, naming the first step that leads nowhere and what is there
    // instead.
    const TiXmlElement* resolve(const TiXmlElement* root, std::string& problem) const;

    const std::vector<Step>& steps() const { return steps_; }
    const std::string& attribute() const { return attribute_; }
    // The path without the attribute, as the key spelt it.
    const std::string& elementText() const { return elementText_; }

private:
    std::vector<Step> steps_;
    std::string attribute_;
    std::string elementText_;
};

// How a path names `element` among its siblings: "Solid[box]" for a named
// element, "Transform[2]" for the second of several unnamed siblings of the
// same element name, "Offset" for the only one.
std::string stepName(const TiXmlElement* element);

}  // namespace pelkpy
