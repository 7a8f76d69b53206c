/*
 * Gives the angle in degrees between two vectors, taking them as unit length; the dot product is
 * clamped so that rounding cannot push acos outside its domain.
 */
#include "pelk/math/AngleBetween.h"

#include <cmath>

namespace pelk {

float angleBetween(const Vec3& a, const Vec3& b) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z;
    if (d < -1.0f) {
        d = -1.0f;
    } else if (d > 1.0f) {
        d = 1.0f;
    }
    return std::acos(d) * 57.295776f;
}

}  // namespace pelk
