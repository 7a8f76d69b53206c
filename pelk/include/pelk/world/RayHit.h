#pragma once

#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"

namespace pelk {

class Solid;

// What a ray cast hit. A miss leaves exactly these defaults.
struct RayHit {
    Solid* solid = nullptr;
    Point3 point;
    Vec3 normal{1.0f, 0.0f, 0.0f};
    float distance = 0.0f;
};

}  // namespace pelk
