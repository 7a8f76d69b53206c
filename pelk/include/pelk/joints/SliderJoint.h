#pragma once

#include "pelk/joints/Joint.h"
#include "pelk/math/Vec3.h"

namespace pelk {

// Lets the two solids move against each other along one axis only, without
// turning.
class SliderJoint : public Joint {
public:
    SliderJoint(Solid* s1, Solid* s2, const Vec3& axis)
        : Joint(s1, s2, axis, Vec3{1.0f, 0.0f, 0.0f}, Vec3{1.0f, 0.0f, 0.0f}) {}
    ~SliderJoint() override = default;

    JointType getType() const override { return SLIDER_JOINT; }
};

}  // namespace pelk
