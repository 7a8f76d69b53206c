/*
 * Drives an ODE universal joint for the layer's two-axis joint. Each setter checks its value,
 * writes it to ODE (in radians where ODE takes angles), and then records it in the base class, so
 * a refused value leaves both untouched. Only axes 0 and 1 reach ODE; the joint's stop and drive
 * parameters go through ODE's universal parameter setter.
 */
#include "pelk/ode/ODEUniversalJoint.h"

namespace pelk {

namespace {
bool isUniversalAxis(int axis) {
    return axis == 0 || axis == 1;
}
}  // namespace

ODEUniversalJoint::ODEUniversalJoint(dWorldID world, Solid* s1, Solid* s2, const Point3& anchor,
                                     const Vec3& axis0, const Vec3& axis1)
    : UniversalJoint(s1, s2, axis0, axis1) {
    attach(dJointCreateUniversal(world, nullptr), s1, s2);
    const Point3 at = checkedAnchor("pelk::ODEUniversalJoint::ODEUniversalJoint", anchor, s1, s2);
    dJointSetUniversalAnchor(joint, at.x, at.y, at.z);
    // The stored axes: normalised and never parallel, which ODE cannot solve.
    const Vec3 a0 = getAxis(0);
    const Vec3 a1 = getAxis(1);
    dJointSetUniversalAxis1(joint, a0.x, a0.y, a0.z);
    dJointSetUniversalAxis2(joint, a1.x, a1.y, a1.z);
    writeFudgeFactor(joint, dJointSetUniversalParam, 2);
    // Writes the stop stiffness to ODE and records it, as a later call to setKd would.
    ODEUniversalJoint::setKd(0.5f);
    writeBounce(joint, dJointSetUniversalParam, 2, 0.5f);
    // The bounce is only recorded here, because the line before already wrote the same 0.5 to ODE.
    UniversalJoint::setKs(0.5f);
    watchFeedback();
}

void ODEUniversalJoint::setKd(float kd) {
    if (!checkCoefficient("pelk::ODEUniversalJoint::setKd", "Stop stiffness", kd)) {
        return;
    }
    writeStopCoefficients(joint, dJointSetUniversalParam, 2, kd);
    UniversalJoint::setKd(kd);
}

void ODEUniversalJoint::setKs(float ks) {
    if (!checkCoefficient("pelk::ODEUniversalJoint::setKs", "Stop bounce", ks)) {
        return;
    }
    writeBounce(joint, dJointSetUniversalParam, 2, ks);
    UniversalJoint::setKs(ks);
}

void ODEUniversalJoint::updateBreakState() {
    reportLoad(measureLoad(getBreakMode()));
}

void ODEUniversalJoint::setAxisLimits(float low, float high, int axis) {
    if (!checkLimits("pelk::ODEUniversalJoint::setAxisLimits", low, high, axis)) {
        return;
    }
    if (isUniversalAxis(axis)) {
        // The layer works in degrees and ODE in radians, so a limit of 90 becomes about 1.571.
        writeStops(joint, dJointSetUniversalParam, axis, low * kDegToRad, high * kDegToRad);
    }
    // The limit is recorded whenever the check passes, including for an axis outside 0 and 1 that
    // ODE never receives.
    UniversalJoint::setAxisLimits(low, high, axis);
}

float ODEUniversalJoint::getAngle(int axis) {
    // Returns zero when hasBody finds no body on the joint or the axis is not 0 or 1; otherwise
    // ODE's radians are turned into degrees.
    if (!hasBody(joint) || !isUniversalAxis(axis)) {
        return 0.0f;
    }
    const dReal angle =
        axis == 0 ? dJointGetUniversalAngle1(joint) : dJointGetUniversalAngle2(joint);
    return static_cast<float>(angle) * kRadToDeg;
}

float ODEUniversalJoint::getAngleSpeed(int axis) {
    if (!hasBody(joint) || !isUniversalAxis(axis)) {
        return 0.0f;
    }
    const dReal rate =
        axis == 0 ? dJointGetUniversalAngle1Rate(joint) : dJointGetUniversalAngle2Rate(joint);
    return static_cast<float>(rate) * kRadToDeg;
}

void ODEUniversalJoint::setAxisDriveSpeed(int axis, float speed) {
    // The axis test comes first, so an axis other than 0 or 1 is dropped without being checked.
    if (isUniversalAxis(axis) &&
        checkDriveValue("pelk::ODEUniversalJoint::setAxisDriveSpeed", "Drive speed", speed, axis)) {
        dJointSetUniversalParam(joint, param(dParamVel, axis), speed * kDegToRad);
    }
}

void ODEUniversalJoint::setAxisDriveForce(int axis, float maxForce) {
    if (isUniversalAxis(axis) && checkDriveValue("pelk::ODEUniversalJoint::setAxisDriveForce",
                                                 "Drive force", maxForce, axis)) {
        // The force goes to ODE as given, with no conversion, unlike speeds and angles.
        dJointSetUniversalParam(joint, param(dParamFMax, axis), maxForce);
    }
}

}  // namespace pelk
