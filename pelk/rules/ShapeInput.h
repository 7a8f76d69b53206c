#pragma once

#include "pelk/blueprint/ShapeData.h"
#include "pelk/math/Matrix44.h"
#include "pelk/world/Material.h"

namespace pelk {

// The checks every engine's solid makes on a shape it is given, before the
// shape reaches the engine: a finite offset within the world's bounds and a
// finite material. On a failure it reports why under `where` and returns
// false; the solid then ignores the shape.
bool checkShapeInput(const char* where, const Matrix44& offset, const Material& m);

// Whether a box, sphere or capsule has a size of zero (false for the other
// kinds).
bool hasZeroExtent(const ShapeData& shape);

}  // namespace pelk
