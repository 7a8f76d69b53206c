#pragma once

#include <ode/ode.h>

#include "pelk/world/RootSpace.h"

namespace pelk {

// The kinds of ODE space that can hold a simulator's root space: those the
// layer offers (see RootSpace).
using ODESpaceKind = RootSpace;

// The kind every simulator's root space is made of unless told otherwise.
constexpr ODESpaceKind kDefaultRootSpaceKind = RootSpace::HASH;

// A new top-level ODE space of the given kind.
dSpaceID createRootSpace(ODESpaceKind kind);

// "hash", "sweep and prune", "quadtree" (for tables and messages).
const char* spaceKindName(ODESpaceKind kind);

}  // namespace pelk
