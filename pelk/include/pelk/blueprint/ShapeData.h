#pragma once

#include "pelk/log/SourceLocation.h"
#include "pelk/math/Matrix44.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"
#include "pelk/world/Material.h"

namespace pelk {

enum ShapeType : int {
    BOX_SHAPE = 0,
    SPHERE_SHAPE = 1,
    CAPSULE_SHAPE = 2,
    PLANE_SHAPE = 3,
    RAY_SHAPE = 4
};

// The description of one collision shape of a solid. Each type reads only its
// own parameters; the others stay 0.
struct ShapeData {
    // box: full side lengths (not half lengths)
    Vec3 dimensions;
    // sphere and capsule: radius of the ball / of the rounded ends
    float radius = 0.0f;
    // capsule: length of the cylindrical part along z; ray: length of the ray
    float length = 0.0f;
    // plane: a * x + b * y + c * z = d in world coordinates
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
    // ray
    Point3 origin;
    Vec3 direction;

    ShapeType type = BOX_SHAPE;
    // The shape's pose relative to its solid.
    Matrix44 offset;
    Material material = defaultMaterial;
    // The "Shape" element it was read from; nothing else depends on it.
    SourceLocation source;
};

}  // namespace pelk
