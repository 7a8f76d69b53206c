/*
 * Turns raw joint input into what a joint can use. An axis becomes a unit vector, or the fallback
 * (1, 0, 0) with a fault code. Each joint type maps to its number of axes. Two axes count as
 * parallel when their cross product is shorter than kParallelLimit.
 */
#include "pelk/rules/JointAxis.h"

#include <cmath>

#include "pelk/rules/Finite.h"

namespace pelk {

Vec3 unitJointAxis(const Vec3& axis, AxisFault& fault) {
    const Vec3 fallback(1.0f, 0.0f, 0.0f);
    if (!isFinite(axis)) {
        fault = AxisFault::NOT_FINITE;
        return fallback;
    }
    // Scaling by the largest component first keeps very long and very short
    // axes from overflowing or vanishing when squared.
    const float largest =
        std::fmax(std::fabs(axis.x), std::fmax(std::fabs(axis.y), std::fabs(axis.z)));
    // Only finite axes reach this point, so the largest component is zero only when all three
    // components are zero.
    if (largest == 0.0f) {
        fault = AxisFault::ZERO_LENGTH;
        return fallback;
    }
    fault = AxisFault::NONE;
    const Vec3 scaled(axis.x / largest, axis.y / largest, axis.z / largest);
    // After scaling, one component is ±1, so the length is at least 1. For example, (0, 3e30,
    // 4e30) scales to (0, 0.75, 1), which has length 1.25 and gives (0, 0.6, 0.8).
    const float inverse = 1.0f / length(scaled);
    return Vec3(scaled.x * inverse, scaled.y * inverse, scaled.z * inverse);
}

int axisCountOf(JointType type) {
    switch (type) {
        case HINGE_JOINT:
        case SLIDER_JOINT:
            return 1;
        case UNIVERSAL_JOINT:
        case HINGE2_JOINT:
            return 2;
        case BALL_JOINT:
            return 3;
        case FIXED_JOINT:
            return 0;
    }
    return 0;
}

bool areParallel(const Vec3& a, const Vec3& b) {
    return length(cross(a, b)) < kParallelLimit;
}

}  // namespace pelk
