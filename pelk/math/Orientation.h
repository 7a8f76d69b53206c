#pragma once

#include <cmath>

#include "pelk/math/Matrix44.h"
#include "pelk/math/Quaternion.h"

namespace pelk {

// The rotation of a transform as a unit quaternion (w, x, y, z), the way the
// scene orients a solid's mesh. Each "greater" below is strict: on ties the
// later branch is taken.
inline Quaternion orientationOf(const Matrix44& t) {
    auto m = [&t](int r, int c) { return t[4 * c + r]; };
    Quaternion q;
    const float trace = m(0, 0) + m(1, 1) + m(2, 2) + 1.0f;
    if (static_cast<double>(trace) > 1e-8) {
        const float s = 0.5f / std::sqrt(trace);
        q.w = 0.25f / s;
        q.x = (m(2, 1) - m(1, 2)) * s;
        q.y = (m(0, 2) - m(2, 0)) * s;
        q.z = (m(1, 0) - m(0, 1)) * s;
    } else if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
        const float s = 2.0f * std::sqrt(1.0f + m(0, 0) - m(1, 1) - m(2, 2));
        q.x = 0.25f * s;
        q.y = (m(0, 1) + m(1, 0)) / s;
        q.z = (m(0, 2) + m(2, 0)) / s;
        q.w = (m(2, 1) - m(1, 2)) / s;
    } else if (m(1, 1) > m(2, 2)) {
        const float s = 2.0f * std::sqrt(1.0f + m(1, 1) - m(0, 0) - m(2, 2));
        q.x = (m(0, 1) + m(1, 0)) / s;
        q.y = 0.25f * s;
        q.z = (m(1, 2) + m(2, 1)) / s;
        q.w = (m(0, 2) - m(2, 0)) / s;
    } else {
        const float s = 2.0f * std::sqrt(1.0f + m(2, 2) - m(0, 0) - m(1, 1));
        q.x = (m(0, 2) + m(2, 0)) / s;
        q.y = (m(1, 2) + m(2, 1)) / s;
        q.z = 0.25f * s;
        q.w = (m(1, 0) - m(0, 1)) / s;
    }
    return q;
}

}  // namespace pelk
