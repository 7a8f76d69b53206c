#pragma once

#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"

namespace pelk {

class Solid;

// One contact as seen from `solid`: the other party, where it touches, the
// contact normal and how deep the two overlap.
struct ContactEvent {
    Solid* solid = nullptr;
    Solid* otherSolid = nullptr;
    Point3 point;
    Vec3 normal;
    float depth = 0.0f;
};

}  // namespace pelk
