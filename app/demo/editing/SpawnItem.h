#pragma once

#include <string>

#include "pelk/blueprint/ShapeData.h"
#include "pelk/math/Vec3.h"

// One thing the spawn palette offers: a bare shape, or a shipped mesh with
// the shape that fits it exactly (docs/blueprints.md lists them).
struct SpawnItem {
    // As the palette lists it: "crate.mesh (box 1 x 1 x 1)".
    std::string label;
    // The name placed solids get, with a number: "crate" gives crate1.
    std::string stem;
    // Empty for a bare shape, which shows only with the shapes view (B).
    std::string mesh;
    // The mesh's look; empty for the mesh's own.
    std::string look;
    pelk::ShapeType shape = pelk::BOX_SHAPE;
    // Box: the full sides. Sphere: radius in x. Capsule: radius in x, the
    // length of its straight part (along z) in z.
    pelk::Vec3 size;
};
