#pragma once

#include <ode/ode.h>

namespace pelk {

// The speeds below which ODE counts a body as idle, as ODE keeps them: the
// square of each threshold, worked out from the same value the same way. A
// body takes the world's values when it is created.
struct ODEIdleRule {
    dReal linearSquared = 0;
    dReal angularSquared = 0;

    static ODEIdleRule fromThresholds(dReal linear, dReal angular) {
        return ODEIdleRule{linear * linear, angular * angular};
    }
};

}  // namespace pelk
