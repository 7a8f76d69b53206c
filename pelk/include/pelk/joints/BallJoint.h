#pragma once

#include "pelk/joints/Joint.h"
#include "pelk/math/Vec3.h"

namespace pelk {

// Keeps one point of the two solids together and lets them turn freely about
// it; the three axes serve its limits and drives. Axis 1 is derived from axes 0
// and 2 by the engine, so those two must not be parallel: axis 2 is then made
// perpendicular to axis 0.
class BallJoint : public Joint {
public:
    BallJoint(Solid* s1, Solid* s2, const Vec3& axis0, const Vec3& axis1, const Vec3& axis2)
        : Joint(s1, s2, axis0, axis1, axis2) {
        separateAxes("pelk::BallJoint::BallJoint", 0, 2);
    }
    ~BallJoint() override = default;

    JointType getType() const override { return BALL_JOINT; }
};

}  // namespace pelk
