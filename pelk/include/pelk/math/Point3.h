#pragma once

#include "pelk/math/Vec3.h"

namespace pelk {

// A position in space.
struct Point3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Point3() = default;
    Point3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

// Euclidean distance between two points.
float distance(const Point3& a, const Point3& b);

inline Point3 operator+(const Point3& p, const Vec3& d) {
    return Point3(p.x + d.x, p.y + d.y, p.z + d.z);
}

// The vector from b to a.
inline Vec3 operator-(const Point3& a, const Point3& b) {
    return Vec3(a.x - b.x, a.y - b.y, a.z - b.z);
}

// The point halfway between a and b.
inline Point3 midpoint(const Point3& a, const Point3& b) {
    return Point3((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
}

}  // namespace pelk
