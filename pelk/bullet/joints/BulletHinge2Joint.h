#pragma once

#include "pelk/bullet/joints/BulletJoint.h"
#include "pelk/joints/Hinge2Joint.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"

namespace pelk {

// A hinge-2 on Bullet: axis 0 steers (the constraint's angular x, fixed to
// solid 1; limits always act on it), axis 1 is the wheel's axle (angular z,
// fixed to solid 2). The suspension runs along axis 0: the linear x axis is
// locked with the stops' stiffness, so it gives like a spring.
class BulletHinge2Joint : public BulletJoint, public Hinge2Joint {
public:
    BulletHinge2Joint(BulletHost& simulator, Solid* s1, Solid* s2, const Point3& anchor,
                      const Vec3& axis0, const Vec3& axis1);
    ~BulletHinge2Joint() override = default;

    void setKd(float kd) override;
    void setKs(float ks) override;
    void updateBreakState() override;
    void setAxisLimits(float low, float high, int axis) override;
    // Bullet measures the axle's angle too, so axis 1 answers it.
    float getAngle(int axis) override;
    float getAngleSpeed(int axis) override;
    void setAxisDriveSpeed(int axis, float speed) override;
    void setAxisDriveForce(int axis, float maxForce) override;
    Point3 getAnchor() const override;
    Vec3 getWorldAxis(int axis) const override;
};

}  // namespace pelk
