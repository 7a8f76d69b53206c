#pragma once

#include <ode/ode.h>

#include "pelk/joints/UniversalJoint.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"
#include "pelk/ode/joints/ODEJoint.h"

namespace pelk {

// A universal joint on ODE: axis 0 is ODE's first axis, axis 1 its second;
// other axis values are ignored.
class ODEUniversalJoint : public ODEJoint, public UniversalJoint {
public:
    ODEUniversalJoint(dWorldID world, Solid* s1, Solid* s2, const Point3& anchor, const Vec3& axis0,
                      const Vec3& axis1);
    ~ODEUniversalJoint() override = default;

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
