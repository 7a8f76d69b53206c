#pragma once

#include "pelk/math/Matrix44.h"
#include "pelk/world/Material.h"

namespace pelk {

// The checks every engine's solid makes on a shape it is given, before the
// shape reaches the engine: a finite offset within the world's bounds and a
// finite material. On a failure it reports why under `where` and returns
// false; the solid then ignores the shape.
bool checkShapeInput(const char* where, const Matrix44& offset, const Material& m);

}  // namespace pelk
