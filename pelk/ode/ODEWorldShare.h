#pragma once

#include <cstdint>

#include "pelk/ode/ODEIdleRule.h"

namespace pelk {

// What the solids of one simulator share with it: the idle thresholds a new
// body takes from the world, and a count of the changes to the geoms in the
// spaces (a geom added, moved to another space or destroyed). Two moments
// with the same count have the same geoms in every space.
struct ODEWorldShare {
    ODEIdleRule idleRule;
    std::uint64_t geomChanges = 0;
    // Set when the world steps on several threads: ODE then reports moved
    // bodies from its pool's threads, so a body only marks itself there and
    // the simulator passes the marks on after the step, on its own thread.
    bool movesMarkedLater = false;
};

}  // namespace pelk
