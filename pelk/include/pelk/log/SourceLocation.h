#pragma once

namespace pelk {

// Where a description was read from: the 1-based line and column of its
// element in the blueprint file (columns count characters, a tab as one).
// Both are 0 for a description made in code. The file itself is kept once,
// by the blueprint.
struct SourceLocation {
    int line = 0;
    int column = 0;
};

}  // namespace pelk
