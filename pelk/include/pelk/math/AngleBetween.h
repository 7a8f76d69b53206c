#pragma once

#include "pelk/math/Vec3.h"

namespace pelk {

// The angle between two unit vectors in degrees. The dot product is clamped
// to [-1, 1] first, so rounding never yields NaN.
float angleBetween(const Vec3& a, const Vec3& b);

}  // namespace pelk
