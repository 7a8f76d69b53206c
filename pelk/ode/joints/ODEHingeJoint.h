/*
 * Declares the ODE hinge, which pairs the joint handle from ODEJoint with the HingeJoint
 * interface. Its setters hand ODE radians and its getters return degrees. The angle and speed
 * queries take an axis argument but never use it.
 */
#pragma once

#include <ode/ode.h>

#include "pelk/joints/HingeJoint.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"
#include "pelk/ode/joints/ODEJoint.h"

namespace pelk {

// A hinge on ODE. It has one axis, so every axis value reaches it.
class ODEHingeJoint : public ODEJoint, public HingeJoint {
public:
    ODEHingeJoint(dWorldID world, Solid* s1, Solid* s2, const Point3& anchor, const Vec3& axis);
    ~ODEHingeJoint() override = default;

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
