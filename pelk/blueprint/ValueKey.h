#pragma once

#include <string>
#include <tuple>

namespace pelk {

// Where a value of a blueprint file comes from, so that a finding about the
// value can be told from the one about its cause: an attribute that is there
// by its own line and column (and no name); one that is missing, or a text
// that is empty, by the line and column of the element that should hold it
// (or of the nearest element above that is there, as the reader reports a
// missing "Dimensions") and its name.
struct ValueKey {
    int line = 0;
    int column = 0;
    std::string attribute;

    bool operator<(const ValueKey& other) const {
        return std::tie(line, column, attribute) <
               std::tie(other.line, other.column, other.attribute);
    }
};

}  // namespace pelk
