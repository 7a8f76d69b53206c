#pragma once

#include <ode/ode.h>

#include <cstdint>

namespace pelk {

// One solid's body as ODE holds it between two steps, at ODE's own
// precision: what the layer's float pose and velocities cannot carry
// exactly, and the idle count that ODE does not let anyone read.
struct ODEBodyRecord {
    dReal position[3] = {0, 0, 0};
    dReal quaternion[4] = {1, 0, 0, 0};
    dReal linearVelocity[3] = {0, 0, 0};
    dReal angularVelocity[3] = {0, 0, 0};  // radians per second
    dReal idleTimeLeft = 0;
    int idleStepsLeft = 0;
    // Index of the rotation matrix in ODEState::rotations, or -1 when the
    // matrix is the one ODE makes from the quaternion (always so after a
    // step).
    std::int32_t rotationIndex = -1;
    bool enabled = false;
};

}  // namespace pelk
