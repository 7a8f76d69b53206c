#pragma once

#include <ode/ode.h>

#include "pelk/joints/AxisJoint.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"
#include "pelk/ode/joints/ODEAxisTable.h"
#include "pelk/ode/joints/ODEJoint.h"

namespace pelk {

// A joint kind whose axes turn, on ODE. Which of ODE's calls each kind is
// created, limited, driven and read through is its table (kTable, one per
// kind in the source file, where the kinds are instantiated); only how it
// hands ODE its axes is code of its own (setAxes).
//
// The hinge-2's axis 0 steers (the suspension runs along it) and axis 1 is
// the wheel's axle, which has no angle in ODE; ODE needs two bodies for it,
// so the simulator refuses to build one on a static solid. The ball joint
// holds the anchor, and an angular motor in Euler mode carries the limits,
// drives, stop coefficients and angles of axes 0 to 2: axis 0 is fixed to
// solid 1 and axis 2 to solid 2, ODE derives axis 1 from them, and with one
// static solid the motor measures against the world instead.
template <typename Kind>
class ODEAngularJoint : public ODEJoint, public AxisJoint<Kind> {
public:
    // axes: the kind's own axes, as its constructor takes them.
    template <typename... Axes>
    ODEAngularJoint(dWorldID world, Solid* s1, Solid* s2, const Point3& anchor, const Axes&... axes)
        : AxisJoint<Kind>(kindNames(), s1, s2, axes...) {
        build(world, s1, s2, anchor);
    }
    ~ODEAngularJoint() override;

    void updateBreakState() override;
    Point3 getAnchor() const override;
    Vec3 getWorldAxis(int axis) const override;
    // The ball's angular motor; none for the other kinds.
    dJointID getMotorID() const { return motor; }

private:
    static const ODEAxisTable kTable;
    static const JointNames& kindNames();

    void writeSetting(AxisSetting what, int axis, float value, float high) override;
    // An axis ODE has no angle for: an error line and 0.
    float readMotion(AxisReading what, int axis) override;
    void build(dWorldID world, Solid* s1, Solid* s2, const Point3& anchor);
    void setAxes(dWorldID world);
    // The ODE joint whose parameters and readings the table names.
    dJointID driven() const { return motor != nullptr ? motor : joint; }
    // The ODE group of one of the kind's axes.
    int group(int axis) const { return odeGroup(axis, this->getNumAxes()); }

    dJointID motor = nullptr;
};

using ODEHingeJoint = ODEAngularJoint<HingeJoint>;
using ODEHinge2Joint = ODEAngularJoint<Hinge2Joint>;
using ODEUniversalJoint = ODEAngularJoint<UniversalJoint>;
using ODEBallJoint = ODEAngularJoint<BallJoint>;

}  // namespace pelk
