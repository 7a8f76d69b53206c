#pragma once

#include <string>

#include "pelk/log/SourceLocation.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"

namespace pelk {

enum JointType : int {
    HINGE_JOINT = 0,
    UNIVERSAL_JOINT = 1,
    BALL_JOINT = 2,
    SLIDER_JOINT = 3,
    HINGE2_JOINT = 4,
    FIXED_JOINT = 5
};

enum JointBreakMode : int { UNBREAKABLE_MODE = 0, THRESHOLD_MODE = 1, ACCUMULATED_MODE = 2 };

// The (low, high) limits of one joint axis.
struct JointLimits {
    float low = 0.0f;
    float high = 0.0f;
};

// The description of one joint between two solids. Axis i is described by
// element i of `axes`, `limitsEnabled` and `limits`.
struct JointData {
    std::string name;
    JointType type = HINGE_JOINT;
    std::string solid1Name;
    std::string solid2Name;
    float kd = 0.5f;
    float ks = 0.5f;
    Point3 anchor;  // world coordinates
    Vec3 axes[3];   // world coordinates
    bool limitsEnabled[3] = {false, false, false};
    JointLimits limits[3];
    JointBreakMode breakMode = UNBREAKABLE_MODE;
    float breakThresh = 0.0f;
    float accumThresh = 0.0f;
    // The "Joint" element it was read from; nothing else depends on it.
    SourceLocation source;
};

}  // namespace pelk
