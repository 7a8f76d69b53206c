#pragma once

#include "pelk/Point3.h"
#include "pelk/Vec3.h"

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
