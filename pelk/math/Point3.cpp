/*
 * Returns the straight-line distance between two points; it is symmetric and zero for equal
 * points.
 */
#include "pelk/math/Point3.h"

#include <cmath>

namespace pelk {

float distance(const Point3& a, const Point3& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace pelk
