#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pelkpy {

// One variant of a blueprint file: attribute values to put in place of the
// file's, keyed by ElementPath ("PelkBlueprint[drop]/Solid[box]/Offset/Transform@y").
using Variant = std::vector<std::pair<std::string, std::string>>;

// Writes each value of the variant into the text in place of the value
// there, leaving every other byte as it was: line numbers stay those of the
// file, so findings about the changed text point into the file the user
// has. The text is normalised (see normalisedText) and has passed the
// checker without a fatal finding. False, with the reason in `problem`
// (naming the key, and the element or attribute that is missing), when a
// key is malformed, names an element or attribute the text does not have,
// or names an attribute another key names too.
bool applyVariant(const std::string& text, const std::string& filename, const Variant& variant,
                  std::string& out, std::string& problem);

}  // namespace pelkpy
