#pragma once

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

}  // namespace pelk
