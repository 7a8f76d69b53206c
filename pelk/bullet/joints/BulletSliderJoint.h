#pragma once

#include "pelk/bullet/joints/BulletJoint.h"
#include "pelk/joints/SliderJoint.h"
#include "pelk/math/Vec3.h"

namespace pelk {

// A slider on Bullet: the constraint's linear x axis is the slider's axis and
// the only free one. It has one axis, so every axis value reaches it.
// Positions are solid 1's along the axis relative to solid 2, 0 where they
// started.
class BulletSliderJoint : public BulletJoint, public SliderJoint {
public:
    BulletSliderJoint(BulletHost& simulator, Solid* s1, Solid* s2, const Vec3& axis);
    ~BulletSliderJoint() override = default;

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
