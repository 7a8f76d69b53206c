#pragma once

#include <ode/ode.h>

#include "pelk/joints/BallJoint.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"
#include "pelk/ode/joints/ODEJoint.h"

namespace pelk {

// A ball joint on ODE: the ball joint holds the anchor, and an angular motor
// in Euler mode carries the limits, drives, stop coefficients and angles of
// axes 0 to 2. Axis 0 is fixed to solid 1 and axis 2 to solid 2; ODE derives
// axis 1 from them. With one static solid the motor measures against the
// world instead.
class ODEBallJoint : public ODEJoint, public BallJoint {
public:
    ODEBallJoint(dWorldID world, Solid* s1, Solid* s2, const Point3& anchor, const Vec3& axis0,
                 const Vec3& axis1, const Vec3& axis2);
    ~ODEBallJoint() override;

    void setKd(float kd) override;
    void setKs(float ks) override;
    void updateBreakState() override;
    void setAxisLimits(float low, float high, int axis) override;
    float getAngle(int axis) override;
    // The Euler angle rate ODE reports for the motor axis.
    float getAngleSpeed(int axis) override;
    void setAxisDriveSpeed(int axis, float speed) override;
    void setAxisDriveForce(int axis, float maxForce) override;
    Point3 getAnchor() const override;
    Vec3 getWorldAxis(int axis) const override;

    dJointID getMotorID() const { return motor; }

private:
    dJointID motor = nullptr;
};

}  // namespace pelk
