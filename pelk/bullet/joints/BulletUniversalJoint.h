#pragma once

#include "pelk/bullet/joints/BulletJoint.h"
#include "pelk/joints/UniversalJoint.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"

namespace pelk {

// A universal joint on Bullet: axis 0 is the constraint's angular x (fixed to
// solid 1), axis 1 its angular z (fixed to solid 2); the y between them is
// locked.
class BulletUniversalJoint : public BulletJoint, public UniversalJoint {
public:
    BulletUniversalJoint(BulletHost& simulator, Solid* s1, Solid* s2, const Point3& anchor,
                         const Vec3& axis0, const Vec3& axis1);
    ~BulletUniversalJoint() override = default;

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
