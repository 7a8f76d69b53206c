#pragma once

#include <ode/ode.h>

#include "pelk/joints/Hinge2Joint.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"
#include "pelk/ode/joints/ODEJoint.h"

namespace pelk {

// A hinge-2 on ODE: axis 0 steers (limits always act on it, and the
// suspension runs along it), axis 1 is the wheel's axle. ODE needs two bodies
// for it; the simulator refuses to build one on a static solid.
class ODEHinge2Joint : public ODEJoint, public Hinge2Joint {
public:
    ODEHinge2Joint(dWorldID world, Solid* s1, Solid* s2, const Point3& anchor, const Vec3& axis0,
                   const Vec3& axis1);
    ~ODEHinge2Joint() override = default;

    void setKd(float kd) override;
    void setKs(float ks) override;
    void updateBreakState() override;
    void setAxisLimits(float low, float high, int axis) override;
    // Axis 1 has no angle in this layer: an error line and 0.
    float getAngle(int axis) override;
    float getAngleSpeed(int axis) override;
    void setAxisDriveSpeed(int axis, float speed) override;
    void setAxisDriveForce(int axis, float maxForce) override;
    Point3 getAnchor() const override;
    Vec3 getWorldAxis(int axis) const override;
};

}  // namespace pelk
