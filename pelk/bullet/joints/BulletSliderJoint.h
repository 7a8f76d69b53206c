#pragma once

#include "pelk/bullet/joints/BulletJoint.h"
#include "pelk/joints/AxisJoint.h"
#include "pelk/math/Vec3.h"

namespace pelk {

// A slider on Bullet: the constraint's linear x axis is the slider's axis and
// the only free one. Positions are solid 1's along the axis relative to
// solid 2, 0 where they started.
class BulletSliderJoint : public BulletJoint, public AxisJoint<SliderJoint> {
public:
    BulletSliderJoint(BulletHost& simulator, Solid* s1, Solid* s2, const Vec3& axis);

    Vec3 getWorldAxis(int axis) const override;
    void updateBreakState() override;

private:
    void writeSetting(AxisSetting what, int axis, float value, float high) override;
    float readMotion(AxisReading what, int axis) override;
};

}  // namespace pelk
