#pragma once

#include <cmath>

namespace pelk {

// A direction, extent or other vector quantity.
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vec3() = default;
    Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

// Component by component, in float: every engine and tool gets the same bits
// for the same values.
inline Vec3 operator+(const Vec3& a, const Vec3& b) {
    return Vec3(a.x + b.x, a.y + b.y, a.z + b.z);
}

inline Vec3 operator-(const Vec3& a, const Vec3& b) {
    return Vec3(a.x - b.x, a.y - b.y, a.z - b.z);
}

inline Vec3 operator-(const Vec3& v) {
    return Vec3(-v.x, -v.y, -v.z);
}

inline Vec3 operator*(const Vec3& v, float f) {
    return Vec3(v.x * f, v.y * f, v.z * f);
}

inline Vec3 operator*(float f, const Vec3& v) {
    return v * f;
}

inline float dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline float length(const Vec3& v) {
    return std::sqrt(dot(v, v));
}

// v scaled to unit length; v itself when it has no length (or none that is a
// number), so that a caller never divides by zero.
inline Vec3 normalised(const Vec3& v) {
    const float len = length(v);
    if (!(len > 0.0f)) {
        return v;
    }
    return Vec3(v.x / len, v.y / len, v.z / len);
}

}  // namespace pelk
