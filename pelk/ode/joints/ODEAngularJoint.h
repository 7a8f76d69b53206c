#pragma once

#include <ode/ode.h>

#include "pelk/joints/BallJoint.h"
#include "pelk/joints/Hinge2Joint.h"
#include "pelk/joints/HingeJoint.h"
#include "pelk/joints/UniversalJoint.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"
#include "pelk/ode/joints/ODEAxisTable.h"
#include "pelk/ode/joints/ODEJoint.h"

namespace pelk {

// A joint kind whose axes turn, on ODE. What each kind creates, limits,
// drives and reads through which of ODE's calls is its table (kTable, one per
// kind in the source file); only how it hands ODE its axes is code of its own
// (setAxes).
//
// The hinge and the slider take every axis value as their one axis. The
// hinge-2's axis 0 steers (limits always act on it, and the suspension runs
// along it) and axis 1 is the wheel's axle; ODE needs two bodies for it, so
// the simulator refuses to build one on a static solid. The ball joint holds
// the anchor, and an angular motor in Euler mode carries the limits, drives,
// stop coefficients and angles of axes 0 to 2: axis 0 is fixed to solid 1 and
// axis 2 to solid 2, ODE derives axis 1 from them, and with one static solid
// the motor measures against the world instead.
template <typename Kind>
class ODEAngularJoint : public ODEJoint, public Kind {
public:
    // axes: the kind's own axes, as its constructor takes them.
    template <typename... Axes>
    ODEAngularJoint(dWorldID world, Solid* s1, Solid* s2, const Point3& anchor, const Axes&... axes)
        : Kind(s1, s2, axes...) {
        build(world, s1, s2, anchor);
    }
    ~ODEAngularJoint() override;

    void setKd(float kd) override;
    void setKs(float ks) override;
    void updateBreakState() override;
    void setAxisLimits(float low, float high, int axis) override;
    // An axis ODE has no angle for: an error line and 0.
    float getAngle(int axis) override;
    float getAngleSpeed(int axis) override;
    void setAxisDriveSpeed(int axis, float speed) override;
    void setAxisDriveForce(int axis, float maxForce) override;
    Point3 getAnchor() const override;
    Vec3 getWorldAxis(int axis) const override;

    // The ball's angular motor; none for the other kinds.
    dJointID getMotorID() const { return motor; }

private:
    static const ODEAxisTable kTable;

    void build(dWorldID world, Solid* s1, Solid* s2, const Point3& anchor);
    void setAxes(dWorldID world);
    // The ODE joint whose parameters and readings the table names.
    dJointID driven() const { return motor != nullptr ? motor : joint; }
    // The kind's axis an axis index means, or -1 for none.
    static int kindAxis(int axis);
    // The ODE group of one of the kind's axes.
    int group(int kindAxis) const { return odeGroup(kindAxis, kTable.axisCount); }

    dJointID motor = nullptr;
};

using ODEHingeJoint = ODEAngularJoint<HingeJoint>;
using ODEHinge2Joint = ODEAngularJoint<Hinge2Joint>;
using ODEUniversalJoint = ODEAngularJoint<UniversalJoint>;
using ODEBallJoint = ODEAngularJoint<BallJoint>;

template <>
const ODEAxisTable ODEAngularJoint<HingeJoint>::kTable;
template <>
const ODEAxisTable ODEAngularJoint<Hinge2Joint>::kTable;
template <>
const ODEAxisTable ODEAngularJoint<UniversalJoint>::kTable;
template <>
const ODEAxisTable ODEAngularJoint<BallJoint>::kTable;
template <>
void ODEAngularJoint<HingeJoint>::setAxes(dWorldID world);
template <>
void ODEAngularJoint<Hinge2Joint>::setAxes(dWorldID world);
template <>
void ODEAngularJoint<UniversalJoint>::setAxes(dWorldID world);
template <>
void ODEAngularJoint<BallJoint>::setAxes(dWorldID world);

extern template class ODEAngularJoint<HingeJoint>;
extern template class ODEAngularJoint<Hinge2Joint>;
extern template class ODEAngularJoint<UniversalJoint>;
extern template class ODEAngularJoint<BallJoint>;

}  // namespace pelk
