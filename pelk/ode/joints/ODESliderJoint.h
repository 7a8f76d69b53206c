#pragma once

#include <ode/ode.h>

#include "pelk/joints/SliderJoint.h"
#include "pelk/math/Vec3.h"
#include "pelk/ode/joints/ODEJoint.h"

namespace pelk {

// A slider on ODE. It has one axis, so every axis value reaches it; limits,
// positions, speeds and forces are lengths and forces, passed unchanged.
class ODESliderJoint : public ODEJoint, public SliderJoint {
public:
    ODESliderJoint(dWorldID world, Solid* s1, Solid* s2, const Vec3& axis);
    ~ODESliderJoint() override = default;

    void setKd(float kd) override;
    void setKs(float ks) override;
    void updateBreakState() override;
    void setAxisLimits(float low, float high, int axis) override;
    float getSlideDistance(int axis) override;
    float getSlideSpeed(int axis) override;
    void setAxisDriveSpeed(int axis, float speed) override;
    void setAxisDriveForce(int axis, float maxForce) override;
    Vec3 getWorldAxis(int axis) const override;
};

}  // namespace pelk
