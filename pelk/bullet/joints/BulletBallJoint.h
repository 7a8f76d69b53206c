#pragma once

#include "pelk/bullet/joints/BulletJoint.h"
#include "pelk/joints/BallJoint.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"

namespace pelk {

// A ball joint on Bullet: the anchor is held by the constraint's locked linear
// axes; its three Euler axes carry the limits, drives, stop coefficients and
// angles of axes 0 to 2. Axis 0 is fixed to solid 1 and axis 2 to solid 2
// (made perpendicular to axis 0, which the Euler frame needs); Bullet derives
// axis 1 from them, as ODE's angular motor does.
class BulletBallJoint : public BulletJoint, public BallJoint {
public:
    BulletBallJoint(BulletHost& simulator, Solid* s1, Solid* s2, const Point3& anchor,
                    const Vec3& axis0, const Vec3& axis1, const Vec3& axis2);
    ~BulletBallJoint() override = default;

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
