#pragma once

#include <cmath>

#include "pelk/Matrix44.h"
#include "pelk/Point3.h"
#include "pelk/Vec3.h"

namespace pelk {

// Checks used where values cross into the engine: a NaN or infinite value
// handed to the engine would poison the world (or stop the program in the
// engine's own checks), so such values are refused before they get there.

inline bool isFinite(float v) {
    return std::isfinite(v);
}

inline bool isFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline bool isFinite(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

inline bool isFinite(const Matrix44& m) {
    for (int i = 0; i < 16; ++i) {
        if (!std::isfinite(m.data()[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace pelk
