#pragma once

#include <ode/ode.h>

namespace pelk {

// The kinds of ODE space that can hold a simulator's root space. They find
// the same touching pairs; they differ in cost and in the order in which the
// pairs come, and that order shapes the simulation.
enum class ODESpaceKind : int {
    // Multi-resolution hash grid, cells from 2^-5 to 2^9 units.
    HASH = 0,
    // Sweep and prune along x, then z, then y.
    SWEEP_AND_PRUNE = 1,
    // Quadtree over x and z reaching 512 units out from the origin, 6 levels.
    QUAD_TREE = 2
};

// The kind every simulator's root space is made of unless told otherwise:
// the cheapest on the benchmark scenes and on the shipped scene (README,
// "Performance").
constexpr ODESpaceKind kDefaultRootSpaceKind = ODESpaceKind::SWEEP_AND_PRUNE;

// A new top-level ODE space of the given kind.
dSpaceID createRootSpace(ODESpaceKind kind);

// "hash", "sweep and prune", "quadtree" (for tables and messages).
const char* spaceKindName(ODESpaceKind kind);

}  // namespace pelk
