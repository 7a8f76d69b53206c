#pragma once

#include "pelk/blueprint/JointData.h"
#include "pelk/math/Vec3.h"

namespace pelk {

// What a joint axis given to the layer becomes: the checker judges a
// blueprint's axes by the same rules a joint applies when it is made.

// Below this the cross product of two unit axes is too short for an engine to
// build a frame from them (about 0.06 degrees apart).
constexpr float kParallelLimit = 1e-3f;

// Why an axis cannot be used as given.
enum class AxisFault { NONE, NOT_FINITE, ZERO_LENGTH };

// The axis scaled to unit length; (1, 0, 0) in place of one that is not
// finite or has no length, with the reason in `fault`.
Vec3 unitJointAxis(const Vec3& axis, AxisFault& fault);

// How many axes a kind of joint has: 1 for a hinge or slider, 2 for a
// universal joint or hinge-2, 3 for a ball joint, none for a fixed joint.
int axisCountOf(JointType type);

// Whether two unit axes are too close to parallel for a joint's frame.
bool areParallel(const Vec3& a, const Vec3& b);

}  // namespace pelk
