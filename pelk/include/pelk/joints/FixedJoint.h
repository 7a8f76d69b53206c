#pragma once

#include "pelk/joints/Joint.h"
#include "pelk/math/Vec3.h"

namespace pelk {

// Keeps the relative pose the two solids have when the joint is made.
class FixedJoint : public Joint {
public:
    FixedJoint(Solid* s1, Solid* s2)
        : Joint(s1, s2, Vec3{1.0f, 0.0f, 0.0f}, Vec3{1.0f, 0.0f, 0.0f}, Vec3{1.0f, 0.0f, 0.0f}) {}
    ~FixedJoint() override = default;

    JointType getType() const override { return FIXED_JOINT; }
};

}  // namespace pelk
