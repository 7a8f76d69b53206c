#pragma once

#include <ode/ode.h>

#include "pelk/joints/AxisJoint.h"
#include "pelk/math/Vec3.h"
#include "pelk/ode/joints/ODEJoint.h"

namespace pelk {

// A slider on ODE. Its limits, positions, speeds and forces are lengths and
// forces, passed unchanged.
class ODESliderJoint : public ODEJoint, public AxisJoint<SliderJoint> {
public:
    ODESliderJoint(dWorldID world, Solid* s1, Solid* s2, const Vec3& axis);

    void updateBreakState() override;
    Vec3 getWorldAxis(int axis) const override;

private:
    void writeSetting(AxisSetting what, int axis, float value, float high) override;
    float readMotion(AxisReading what, int axis) override;
};

}  // namespace pelk
