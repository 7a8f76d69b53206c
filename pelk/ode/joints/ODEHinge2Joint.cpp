/*
 * Builds an ODE hinge-2 joint whose own parameters carry everything: axis 0 steers and holds the
 * stops and suspension, and axis 1 is the axle. Each setter checks its input, writes ODE's
 * parameters, then records the value in Hinge2Joint. Angles are given in degrees and converted to
 * and from ODE's radians.
 */
#include "pelk/ode/joints/ODEHinge2Joint.h"

#include "pelk/log/Log.h"

namespace pelk {

namespace {
// The hinge-2 has exactly two axes, 0 and 1.
bool isHinge2Axis(int axis) {
    return axis == 0 || axis == 1;
}
}  // namespace

ODEHinge2Joint::ODEHinge2Joint(dWorldID world, Solid* s1, Solid* s2, const Point3& anchor,
                               const Vec3& axis0, const Vec3& axis1)
    : Hinge2Joint(s1, s2, axis0, axis1) {
    attach(dJointCreateHinge2(world, nullptr), s1, s2);
    const Point3 at = checkedAnchor("pelk::ODEHinge2Joint::ODEHinge2Joint", anchor, s1, s2);
    dJointSetHinge2Anchor(joint, at.x, at.y, at.z);
    // Both axes in one call: setting them one at a time makes ODE check the
    // first against its default second axis, and abort when they coincide.
    const Vec3 a0 = getAxis(0);
    const Vec3 a1 = getAxis(1);
    const dReal first[3] = {a0.x, a0.y, a0.z};
    const dReal second[3] = {a1.x, a1.y, a1.z};
    dJointSetHinge2Axes(joint, first, second);
    // The fudge factor is set to 0.001 for both ODE parameter groups, steering and axle.
    dJointSetHinge2Param(joint, dParamFudgeFactor, 0.001f);
    dJointSetHinge2Param(joint, dParamFudgeFactor2, 0.001f);
    // The qualified call writes every stiffness parameter and records kd; bounce is then written
    // directly and recorded through the base class.
    ODEHinge2Joint::setKd(0.5f);
    dJointSetHinge2Param(joint, dParamBounce, 0.5f);
    Hinge2Joint::setKs(0.5f);
    watchFeedback();
}

void ODEHinge2Joint::setKd(float kd) {
    if (!checkCoefficient("pelk::ODEHinge2Joint::setKd", "Stop stiffness", kd)) {
        return;
    }
    // The suspension shares the stops' stiffness.
    dJointSetHinge2Param(joint, dParamStopERP, stopERP(kd));
    dJointSetHinge2Param(joint, dParamSuspensionERP, stopERP(kd));
    dJointSetHinge2Param(joint, dParamStopCFM, stopCFM(kd));
    // Plain CFM for both groups softens the drives even on an axis without stops.
    dJointSetHinge2Param(joint, dParamCFM, stopCFM(kd));
    dJointSetHinge2Param(joint, dParamCFM2, stopCFM(kd));
    dJointSetHinge2Param(joint, dParamSuspensionCFM, stopCFM(kd));
    Hinge2Joint::setKd(kd);
}

void ODEHinge2Joint::setKs(float ks) {
    if (!checkCoefficient("pelk::ODEHinge2Joint::setKs", "Stop bounce", ks)) {
        return;
    }
    dJointSetHinge2Param(joint, dParamBounce, ks);
    Hinge2Joint::setKs(ks);
}

void ODEHinge2Joint::updateBreakState() {
    reportLoad(measureLoad(getBreakMode()));
}

void ODEHinge2Joint::setAxisLimits(float low, float high, int axis) {
    if (!checkLimits("pelk::ODEHinge2Joint::setAxisLimits", low, high, axis)) {
        return;
    }
    // Stops always go to group 0, the steering axis, for any axis that passes checkLimits; the
    // recorded limits keep the axis given.
    writeStops(joint, dJointSetHinge2Param, 0, low * kDegToRad, high * kDegToRad);
    Hinge2Joint::setAxisLimits(low, high, axis);
}

float ODEHinge2Joint::getAngle(int axis) {
    // ODE has no angle for the axle, so axis 1 logs an error and reads 0; other bad indices, or a
    // joint without a body, read 0 silently.
    if (axis == 1) {
        logError("pelk::ODEHinge2Joint::getAngle", "Cannot get axis 1 angle from ODE");
        return 0.0f;
    }
    if (axis != 0 || !hasBody(joint)) {
        return 0.0f;
    }
    return static_cast<float>(dJointGetHinge2Angle1(joint)) * kRadToDeg;
}

float ODEHinge2Joint::getAngleSpeed(int axis) {
    if (!hasBody(joint) || !isHinge2Axis(axis)) {
        return 0.0f;
    }
    // Rates exist for both axes, unlike angles.
    const dReal rate =
        axis == 0 ? dJointGetHinge2Angle1Rate(joint) : dJointGetHinge2Angle2Rate(joint);
    return static_cast<float>(rate) * kRadToDeg;
}

void ODEHinge2Joint::setAxisDriveSpeed(int axis, float speed) {
    // An invalid axis is dropped before checkDriveSpeed sees it; the speed is converted from
    // degrees to radians per second.
    if (isHinge2Axis(axis) &&
        checkDriveSpeed("pelk::ODEHinge2Joint::setAxisDriveSpeed", speed, axis)) {
        dJointSetHinge2Param(joint, param(dParamVel, axis), speed * kDegToRad);
    }
}

void ODEHinge2Joint::setAxisDriveForce(int axis, float maxForce) {
    if (isHinge2Axis(axis) &&
        checkDriveValue("pelk::ODEHinge2Joint::setAxisDriveForce", "Drive force", maxForce, axis)) {
        dJointSetHinge2Param(joint, param(dParamFMax, axis), maxForce);
    }
}

Point3 ODEHinge2Joint::getAnchor() const {
    return readAnchor(dJointGetHinge2Anchor, Hinge2Joint::getAnchor());
}

Vec3 ODEHinge2Joint::getWorldAxis(int axis) const {
    if (!isHinge2Axis(axis)) {
        return Hinge2Joint::getWorldAxis(axis);
    }
    // Axis 0 maps to ODE's Axis1 and axis 1 to Axis2, with the stored axis passed along to
    // readAxis.
    return readAxis(axis == 0 ? dJointGetHinge2Axis1 : dJointGetHinge2Axis2,
                    Hinge2Joint::getWorldAxis(axis));
}

}  // namespace pelk
