#pragma once

#include "pelk/joints/Joint.h"
#include "pelk/math/Vec3.h"

namespace pelk {

// Lets the two solids turn against each other about one axis only.
class HingeJoint : public Joint {
public:
    HingeJoint(Solid* s1, Solid* s2, const Vec3& axis)
        : Joint(s1, s2, axis, Vec3{1.0f, 0.0f, 0.0f}, Vec3{1.0f, 0.0f, 0.0f}) {}
    ~HingeJoint() override = default;

    JointType getType() const override { return HINGE_JOINT; }
};

}  // namespace pelk
