#pragma once

#include "pelk/math/Matrix44.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"
#include "pelk/world/Material.h"

namespace pelk {

// The checks every engine's solid makes on what it is given, before a value
// reaches the engine, and the lines that say what became of a value refused.
// Each reports under `where` (the engine's own function) and returns whether
// the value may be used.

// A pose a solid is created with; the identity stands in for one refused.
bool checkCreationTransform(const char* where, const Matrix44& m);
// A pose handed to the engine; the engine keeps its pose for one refused.
bool checkEngineTransform(const char* where, const Matrix44& m);
bool checkPosition(const char* where, float x, float y, float z);
// A shape's size (radius, length, side).
bool checkShapeSize(const char* where, float value);
// A ray shape's start and direction.
bool checkRayShape(const char* where, const Point3& origin, const Vec3& direction);
// A plane's equation a x + b y + c z = d, which it scales to a unit normal.
// A plane belongs to a static solid: on another it is still made, with an
// error line.
bool checkPlane(const char* where, bool isStatic, float abcd[4], const Material& m);

// A value that is not finite, named by `what`, was ignored.
void warnNonFinite(const char* where, const char* what);
// A space given to a solid that cannot take it.
void warnNoSpace(const char* where);
void warnForeignSpace(const char* where);
// A mass an engine could not use.
void warnShapeWithoutMass(const char* where);
void warnInvalidMass(const char* where);

}  // namespace pelk
