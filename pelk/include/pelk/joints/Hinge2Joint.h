#pragma once

#include "pelk/joints/Joint.h"
#include "pelk/math/Vec3.h"

namespace pelk {

// A wheel on a steering, sprung axle: turning about axis 0 (steering, with the
// suspension along it) and about axis 1 (the wheel's axle). Parallel axes are
// separated as for the universal joint.
class Hinge2Joint : public Joint {
public:
    Hinge2Joint(Solid* s1, Solid* s2, const Vec3& axis0, const Vec3& axis1)
        : Joint("pelk::Hinge2Joint::Hinge2Joint", s1, s2, axis0, axis1) {}
    ~Hinge2Joint() override = default;

    JointType getType() const override { return HINGE2_JOINT; }
};

}  // namespace pelk
