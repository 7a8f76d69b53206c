/*
 * Implements the ODE universal joint. Its two axes map onto ODE's two parameter groups through
 * odeGroup, so after a body swap the layer's axis 0 is ODE's second axis and axis 1 its first. The
 * constructor sets the anchor and then both axes, in an order chosen so no step pairs parallel
 * axes. It then writes the fudge factor, stiffness and bounce on both groups and starts feedback.
 * Only axes 0 and 1 reach ODE. Otherwise getAngle and getAngleSpeed return 0, drive calls do
 * nothing, and limits and world axes go only to UniversalJoint.
 */
#include "pelk/ode/joints/ODEUniversalJoint.h"

namespace pelk {

namespace {
bool isUniversalAxis(int axis) {
    return axis == 0 || axis == 1;
}

// The squared cross product is below 1e-12, which for unit axes means a sine under 1e-6 whether
// the axes point the same way or opposite ways.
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
    // These are the axes ODE holds now. Each set call is judged against the other axis held at
    // that moment.
    dVector3 held1;
    dVector3 held2;
    dJointGetUniversalAxis1(joint, held1);
    dJointGetUniversalAxis2(joint, held2);
    // Axis 1 is judged against held axis 2; then axis 2 is judged against the new axis 1, which it
    // is never parallel to.
    if (!parallel(first, held2)) {
        dJointSetUniversalAxis1(joint, first[0], first[1], first[2]);
        dJointSetUniversalAxis2(joint, second[0], second[1], second[2]);
    } else if (!parallel(second, held1)) {
        dJointSetUniversalAxis2(joint, second[0], second[1], second[2]);
        dJointSetUniversalAxis1(joint, first[0], first[1], first[2]);
    } else {
        // Here first lies along held2 and second along held1. held2 × second is at right angles to
        // held2 and to second. It can therefore stand in as axis 1, then second is set against it,
        // and last first is set against second.
        dJointSetUniversalAxis1(joint, held2[1] * second[2] - held2[2] * second[1],
                                held2[2] * second[0] - held2[0] * second[2],
                                held2[0] * second[1] - held2[1] * second[0]);
        dJointSetUniversalAxis2(joint, second[0], second[1], second[2]);
        dJointSetUniversalAxis1(joint, first[0], first[1], first[2]);
    }
}
}  // namespace

ODEUniversalJoint::ODEUniversalJoint(dWorldID world, Solid* s1, Solid* s2, const Point3& anchor,
                                     const Vec3& axis0, const Vec3& axis1)
    : UniversalJoint(s1, s2, axis0, axis1) {
    attach(dJointCreateUniversal(world, nullptr), s1, s2);
    const Point3 at = checkedAnchor("pelk::ODEUniversalJoint::ODEUniversalJoint", anchor, s1, s2);
    dJointSetUniversalAnchor(joint, at.x, at.y, at.z);
    // The stored axes: normalised and never parallel, which ODE cannot solve.
    const Vec3 a0 = odeAxis(getAxis(odeGroup(0, 2)));
    const Vec3 a1 = odeAxis(getAxis(odeGroup(1, 2)));
    const dReal first[3] = {a0.x, a0.y, a0.z};
    const dReal second[3] = {a1.x, a1.y, a1.z};
    setUniversalAxes(joint, first, second);
    // Count 2 writes groups 0 and 1, one per axis.
    writeFudgeFactor(joint, dJointSetUniversalParam, 2);
    // Writes stop coefficients on both groups and records kd in UniversalJoint.
    ODEUniversalJoint::setKd(0.5f);
    writeBounce(joint, dJointSetUniversalParam, 2, 0.5f);
    // The bounce was written for both groups just above, so only the base's stored ks is set.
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
        // With the bodies swapped, limits for axis 0 land in ODE group 1. 30 degrees becomes about
        // 0.524 radians.
        writeStops(joint, dJointSetUniversalParam, odeGroup(axis, 2), low * kDegToRad,
                   high * kDegToRad);
    }
    // The base records limits for every axis that passed the check, including axes ODE does not
    // hold.
    UniversalJoint::setAxisLimits(low, high, axis);
}

float ODEUniversalJoint::getAngle(int axis) {
    if (!hasBody(joint) || !isUniversalAxis(axis)) {
        return 0.0f;
    }
    // When swapped, axis 0 reads ODE's angle 2 and axis 1 reads angle 1.
    const dReal angle =
        odeGroup(axis, 2) == 0 ? dJointGetUniversalAngle1(joint) : dJointGetUniversalAngle2(joint);
    return static_cast<float>(angle) * kRadToDeg;
}

float ODEUniversalJoint::getAngleSpeed(int axis) {
    if (!hasBody(joint) || !isUniversalAxis(axis)) {
        return 0.0f;
    }
    const dReal rate = odeGroup(axis, 2) == 0 ? dJointGetUniversalAngle1Rate(joint)
                                              : dJointGetUniversalAngle2Rate(joint);
    return static_cast<float>(rate) * kRadToDeg;
}

void ODEUniversalJoint::setAxisDriveSpeed(int axis, float speed) {
    if (isUniversalAxis(axis) &&
        checkDriveSpeed("pelk::ODEUniversalJoint::setAxisDriveSpeed", speed, axis)) {
        // param offsets by group, so group 1's velocity is dParamVel + dParamGroup; 90 degrees per
        // second becomes about 1.571.
        dJointSetUniversalParam(joint, param(dParamVel, odeGroup(axis, 2)), speed * kDegToRad);
    }
}

void ODEUniversalJoint::setAxisDriveForce(int axis, float maxForce) {
    if (isUniversalAxis(axis) && checkDriveValue("pelk::ODEUniversalJoint::setAxisDriveForce",
                                                 "Drive force", maxForce, axis)) {
        // The force limit goes to the mapped group unconverted.
        dJointSetUniversalParam(joint, param(dParamFMax, odeGroup(axis, 2)), maxForce);
    }
}

Point3 ODEUniversalJoint::getAnchor() const {
    return readAnchor(dJointGetUniversalAnchor, UniversalJoint::getAnchor());
}

Vec3 ODEUniversalJoint::getWorldAxis(int axis) const {
    // Axes other than 0 and 1 are not held by ODE and come from UniversalJoint.
    if (!isUniversalAxis(axis)) {
        return UniversalJoint::getWorldAxis(axis);
    }
    // With the bodies swapped, ODE's first axis is the layer's second.
    const VectorGetter get =
        odeGroup(axis, 2) == 0 ? dJointGetUniversalAxis1 : dJointGetUniversalAxis2;
    return readAxis(get, UniversalJoint::getWorldAxis(axis));
}

}  // namespace pelk
