#pragma once

#include <cmath>

#include "pelk/math/Matrix44.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"
#include "pelk/world/Material.h"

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

inline bool isFiniteMaterial(const Material& m) {
    return isFinite(m.solidness) && isFinite(m.friction) && isFinite(m.bounciness) &&
           isFinite(m.density);
}

// Poses and offsets beyond this distance from the origin never reach an
// engine: ODE's collision hashes positions into integer cells that such a
// coordinate overflows (and ODE stops the program), Bullet's floats lose
// the precision contacts need, and no scene needs them.
constexpr float kMaxCoordinate = 1.0e6f;

inline bool isInWorld(float x, float y, float z) {
    return std::fabs(x) <= kMaxCoordinate && std::fabs(y) <= kMaxCoordinate &&
           std::fabs(z) <= kMaxCoordinate;
}

inline bool isInWorld(const Matrix44& m) {
    return isInWorld(m[12], m[13], m[14]);
}

}  // namespace pelk
