#include "pelk/ode/joints/ODEAngularJoint.h"

#include <string>

#include "pelk/log/Log.h"

namespace pelk {

namespace {

dReal hingeAngle(dJointID joint, int /*group*/) {
    return dJointGetHingeAngle(joint);
}

dReal hingeAngleRate(dJointID joint, int /*group*/) {
    return dJointGetHingeAngleRate(joint);
}

dReal hinge2Angle(dJointID joint, int /*group*/) {
    return dJointGetHinge2Angle1(joint);
}

dReal hinge2AngleRate(dJointID joint, int group) {
    return group == 0 ? dJointGetHinge2Angle1Rate(joint) : dJointGetHinge2Angle2Rate(joint);
}

dReal universalAngle(dJointID joint, int group) {
    return group == 0 ? dJointGetUniversalAngle1(joint) : dJointGetUniversalAngle2(joint);
}

dReal universalAngleRate(dJointID joint, int group) {
    return group == 0 ? dJointGetUniversalAngle1Rate(joint) : dJointGetUniversalAngle2Rate(joint);
}

void motorAxis0(dJointID motor, dVector3 result) {
    dJointGetAMotorAxis(motor, 0, result);
}

void motorAxis2(dJointID motor, dVector3 result) {
    dJointGetAMotorAxis(motor, 2, result);
}

bool parallel(const dReal* a, const dReal* b) {
    const dReal x = a[1] * b[2] - a[2] * b[1];
    const dReal y = a[2] * b[0] - a[0] * b[2];
    const dReal z = a[0] * b[1] - a[1] * b[0];
    return x * x + y * y + z * z < 1e-12;
}

// ODE measures each new axis against the other axis it holds, and complains
// when the two are parallel. The two new axes never are, so an order is
// chosen in which no step pairs parallel axes, with a stopover for axis 1
// at right angles to both when neither direct order works.
void setUniversalAxes(dJointID joint, const dReal* first, const dReal* second) {
    dVector3 held1;
    dVector3 held2;
    dJointGetUniversalAxis1(joint, held1);
    dJointGetUniversalAxis2(joint, held2);
    if (!parallel(first, held2)) {
        dJointSetUniversalAxis1(joint, first[0], first[1], first[2]);
        dJointSetUniversalAxis2(joint, second[0], second[1], second[2]);
    } else if (!parallel(second, held1)) {
        dJointSetUniversalAxis2(joint, second[0], second[1], second[2]);
        dJointSetUniversalAxis1(joint, first[0], first[1], first[2]);
    } else {
        dJointSetUniversalAxis1(joint, held2[1] * second[2] - held2[2] * second[1],
                                held2[2] * second[0] - held2[0] * second[2],
                                held2[0] * second[1] - held2[1] * second[0]);
        dJointSetUniversalAxis2(joint, second[0], second[1], second[2]);
        dJointSetUniversalAxis1(joint, first[0], first[1], first[2]);
    }
}

}  // namespace

template <>
const ODEAxisTable ODEAngularJoint<HingeJoint>::kTable{JointNames("ODEHingeJoint"),
                                                       1,
                                                       false,
                                                       dJointCreateHinge,
                                                       dJointSetHingeAnchor,
                                                       dJointGetHingeAnchor,
                                                       dJointSetHingeParam,
                                                       hingeAngle,
                                                       hingeAngleRate,
                                                       {dJointGetHingeAxis, nullptr, nullptr}};

template <>
const ODEAxisTable ODEAngularJoint<Hinge2Joint>::kTable{
    JointNames("ODEHinge2Joint"),
    1,
    true,
    dJointCreateHinge2,
    dJointSetHinge2Anchor,
    dJointGetHinge2Anchor,
    dJointSetHinge2Param,
    hinge2Angle,
    hinge2AngleRate,
    {dJointGetHinge2Axis1, dJointGetHinge2Axis2, nullptr}};

template <>
const ODEAxisTable ODEAngularJoint<UniversalJoint>::kTable{
    JointNames("ODEUniversalJoint"),
    2,
    false,
    dJointCreateUniversal,
    dJointSetUniversalAnchor,
    dJointGetUniversalAnchor,
    dJointSetUniversalParam,
    universalAngle,
    universalAngleRate,
    {dJointGetUniversalAxis1, dJointGetUniversalAxis2, nullptr}};

template <>
const ODEAxisTable ODEAngularJoint<BallJoint>::kTable{JointNames("ODEBallJoint"),
                                                      3,
                                                      false,
                                                      dJointCreateBall,
                                                      dJointSetBallAnchor,
                                                      dJointGetBallAnchor,
                                                      dJointSetAMotorParam,
                                                      dJointGetAMotorAngle,
                                                      dJointGetAMotorAngleRate,
                                                      {motorAxis0, nullptr, motorAxis2}};

// The stored axis: normalised, and never one that ODE cannot normalise.
template <>
void ODEAngularJoint<HingeJoint>::setAxes(dWorldID /*world*/) {
    const Vec3 a = odeAxis(getAxis(0));
    dJointSetHingeAxis(joint, a.x, a.y, a.z);
}

// Both axes in one call: setting them one at a time makes ODE check the
// first against its default second axis, and abort when they coincide.
template <>
void ODEAngularJoint<Hinge2Joint>::setAxes(dWorldID /*world*/) {
    const Vec3 a0 = getAxis(0);
    const Vec3 a1 = getAxis(1);
    const dReal first[3] = {a0.x, a0.y, a0.z};
    const dReal second[3] = {a1.x, a1.y, a1.z};
    dJointSetHinge2Axes(joint, first, second);
}

// The stored axes: normalised and never parallel, which ODE cannot solve.
template <>
void ODEAngularJoint<UniversalJoint>::setAxes(dWorldID /*world*/) {
    const Vec3 a0 = odeAxis(getAxis(group(0)));
    const Vec3 a1 = odeAxis(getAxis(group(1)));
    const dReal first[3] = {a0.x, a0.y, a0.z};
    const dReal second[3] = {a1.x, a1.y, a1.z};
    setUniversalAxes(joint, first, second);
}

template <>
void ODEAngularJoint<BallJoint>::setAxes(dWorldID world) {
    motor = dJointCreateAMotor(world, nullptr);
    dJointAttach(motor, dJointGetBody(joint, 0), dJointGetBody(joint, 1));
    // The motor takes the ball joint's bodies in the ball joint's order.
    dJointSetAMotorMode(motor, dAMotorEuler);
    // The stored axes: normalised, and axes 0 and 2 never parallel, which
    // ODE cannot build an Euler frame from.
    const Vec3 a0 = odeAxis(getAxis(group(0)));
    const Vec3 a2 = odeAxis(getAxis(group(2)));
    dJointSetAMotorAxis(motor, 0, 1, a0.x, a0.y, a0.z);
    dJointSetAMotorAxis(motor, 2, 2, a2.x, a2.y, a2.z);
}

template <typename Kind>
const JointNames& ODEAngularJoint<Kind>::kindNames() {
    return kTable.names;
}

template <typename Kind>
void ODEAngularJoint<Kind>::build(dWorldID world, Solid* s1, Solid* s2, const Point3& anchor) {
    attach(kTable.create(world, nullptr), s1, s2);
    const Point3 at = Joint::checkedAnchor(kTable.names.constructor.c_str(), anchor, s1, s2);
    kTable.setAnchor(joint, at.x, at.y, at.z);
    setAxes(world);
    writeFudgeFactor(driven(), kTable.setParam, this->getNumAxes());
    AxisJoint<Kind>::setKd(0.5f);
    AxisJoint<Kind>::setKs(0.5f);
    watchFeedback();
}

template <typename Kind>
ODEAngularJoint<Kind>::~ODEAngularJoint() {
    if (motor != nullptr) {
        dJointDestroy(motor);
    }
}

template <typename Kind>
void ODEAngularJoint<Kind>::writeSetting(AxisSetting what, int axis, float value, float high) {
    const dJointID id = driven();
    const int limited = this->limitedAxes();
    switch (what) {
        case AxisSetting::STIFFNESS:
            writeStopCoefficients(id, kTable.setParam, limited, value);
            // An axis without stops still softens its drive by kd.
            for (int free = limited; free < this->getNumAxes(); ++free) {
                kTable.setParam(id, param(dParamCFM, group(free)), stopCFM(value));
            }
            // The suspension shares the stops' stiffness.
            if (kTable.suspension) {
                kTable.setParam(id, dParamSuspensionERP, stopERP(value));
                kTable.setParam(id, dParamSuspensionCFM, stopCFM(value));
            }
            break;
        case AxisSetting::BOUNCE:
            writeBounce(id, kTable.setParam, limited, value);
            break;
        case AxisSetting::LIMITS:
            writeStops(id, kTable.setParam, group(axis), value * kDegToRad, high * kDegToRad);
            break;
        case AxisSetting::DRIVE_SPEED:
            kTable.setParam(id, param(dParamVel, group(axis)), value * kDegToRad);
            break;
        case AxisSetting::DRIVE_FORCE:
            kTable.setParam(id, param(dParamFMax, group(axis)), value);
            break;
    }
}

// ODE aborts on a rate query of a motor that has lost its bodies.
template <typename Kind>
float ODEAngularJoint<Kind>::readMotion(AxisReading what, int axis) {
    const bool angle = what == AxisReading::POSITION;
    if (angle && axis >= kTable.measuredAngles) {
        logError(kTable.names.getAngle,
                 "Cannot get axis " + std::to_string(axis) + " angle from ODE");
        return 0.0f;
    }
    if (!hasBody(driven())) {
        return 0.0f;
    }
    const dReal value =
        angle ? kTable.angle(driven(), group(axis)) : kTable.angleRate(driven(), group(axis));
    return static_cast<float>(value) * kRadToDeg;
}

template <typename Kind>
void ODEAngularJoint<Kind>::updateBreakState() {
    this->reportLoad(measureLoad(this->getBreakMode()));
}

template <typename Kind>
Point3 ODEAngularJoint<Kind>::getAnchor() const {
    return readAnchor(kTable.anchor, Kind::getAnchor());
}

template <typename Kind>
Vec3 ODEAngularJoint<Kind>::getWorldAxis(int axis) const {
    if (axis < 0 || axis >= this->getNumAxes() || !hasBody(driven())) {
        return Kind::getWorldAxis(axis);
    }
    // With the bodies swapped, ODE's first axis is the layer's last.
    const ODEAxisTable::VectorGetter get = kTable.axis[group(axis)];
    if (get == nullptr) {
        // ODE's Euler frame derives the middle axis as axis 2 x axis 0.
        return normalised(
            cross(ODEAngularJoint::getWorldAxis(2), ODEAngularJoint::getWorldAxis(0)));
    }
    return readAxis(driven(), get);
}

template class ODEAngularJoint<HingeJoint>;
template class ODEAngularJoint<Hinge2Joint>;
template class ODEAngularJoint<UniversalJoint>;
template class ODEAngularJoint<BallJoint>;

}  // namespace pelk
