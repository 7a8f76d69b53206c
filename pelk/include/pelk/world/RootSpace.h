#pragma once

#include <string>

namespace pelk {

// How a simulator's root collision space finds the pairs of shapes that may
// touch. Every kind finds the same pairs; they differ in cost, and in the
// order in which the pairs come, and that order shapes the motion. ODE builds
// its root space of this kind; Bullet always sorts with its own dynamic
// bounding-volume tree.
enum class RootSpace : int {
    // Multi-resolution hash grid, cells from 2^-5 to 2^9 units: the default.
    HASH = 0,
    // Sweep and prune along x, then z, then y: cheaper for worlds at rest.
    SWEEP_AND_PRUNE = 1,
    // Quadtree over x and z reaching 512 units out from the origin, 6 levels.
    QUAD_TREE = 2
};

// "hash", "sap" or "quadtree", as PELK_SPACE and the tool's --space spell them.
const char* rootSpaceName(RootSpace kind);
// The kind one of those names (in any letter case) gives; false for any other
// text, leaving `kind` as it was.
bool rootSpaceFromName(const std::string& name, RootSpace& kind);
// The kind PELK_SPACE names: hash when it is unset or empty. Any other value
// is reported with a warning naming the accepted ones, and gives hash.
RootSpace rootSpaceFromEnvironment();

}  // namespace pelk
