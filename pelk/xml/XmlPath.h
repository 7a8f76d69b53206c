#pragma once

#include <string>

class TiXmlElement;

namespace pelk {

// The element's place in its blueprint file for a reader: the names of the
// elements from below the document's root element down to it, separated by
// "/", each followed by its "name" attribute in brackets when it has one:
// "PelkBlueprint[vostrel]/Solid[crate1]/Shape". The root element itself is
// given by its own name. Empty for null.
std::string xmlElementPath(const TiXmlElement* element);

}  // namespace pelk
