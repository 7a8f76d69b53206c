#pragma once

#include "pelk/bullet/joints/BulletJoint.h"
#include "pelk/joints/HingeJoint.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"

namespace pelk {

// A hinge on Bullet: the constraint's angular x axis is the hinge axis and the
// only free one. It has one axis, so every axis value reaches it.
class BulletHingeJoint : public BulletJoint, public HingeJoint {
public:
    BulletHingeJoint(BulletHost& simulator, Solid* s1, Solid* s2, const Point3& anchor,
                     const Vec3& axis);
    ~BulletHingeJoint() override = default;

    void setKd(float kd) override;
    void setKs(float ks) override;
    void updateBreakState() override;
    void setAxisLimits(float low, float high, int axis) override;
    float getAngle(int axis) override;
    float getAngleSpeed(int axis) override;
    void setAxisDriveSpeed(int axis, float speed) override;
    void setAxisDriveForce(int axis, float maxForce) override;
    Point3 getAnchor() const override;
    Vec3 getWorldAxis(int axis) const override;
};

}  // namespace pelk
