#pragma once

#include "pelk/joints/Joint.h"
#include "pelk/math/Vec3.h"

namespace pelk {

// Two hinges in a row: turning about axis 0 (fixed to solid 1) and about axis 1
// (fixed to solid 2). Parallel axes would leave the frame undefined, so axis 1
// is then made perpendicular to axis 0.
class UniversalJoint : public Joint {
public:
    UniversalJoint(Solid* s1, Solid* s2, const Vec3& axis0, const Vec3& axis1)
        : Joint("pelk::UniversalJoint::UniversalJoint", s1, s2, axis0, axis1) {}
    ~UniversalJoint() override = default;

    JointType getType() const override { return UNIVERSAL_JOINT; }
};

}  // namespace pelk
