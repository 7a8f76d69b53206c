#pragma once

#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"

namespace pelk {

// The ways a queued force's vector (and point) reach the engine. The int
// base makes any int a valid value; an unknown kind adds nothing.
enum ForceKind : int {
    BODY_FORCE = 0,
    WORLD_FORCE = 1,
    BODY_TORQUE = 2,
    WORLD_TORQUE = 3,
    BODY_FORCE_AT_BODY_POINT = 4,
    BODY_FORCE_AT_WORLD_POINT = 5,
    WORLD_FORCE_AT_BODY_POINT = 6,
    WORLD_FORCE_AT_WORLD_POINT = 7
};

// One queued force or torque. A duration below -0.5 (by convention -1) means
// exactly one step; otherwise the force acts for `duration` seconds, the last
// partial step scaled to the impulse of the time left.
struct TimedForce {
    ForceKind kind = BODY_FORCE;
    float duration = -1.0f;
    Vec3 vector;
    Point3 point;
};

}  // namespace pelk
