/*
 * Implements the ODE hinge. The constructor creates the joint, attaches it, sets the anchor and
 * axis, writes the fudge factor, stop stiffness and bounce, and then starts feedback. Each setter
 * runs its check first. It then writes ODE's parameters in radians and only after that stores the
 * value in HingeJoint, so a refused value changes neither. The getters read ODE live while the
 * joint still has a body. Otherwise they answer 0 or the value the base stored.
 */
#include "pelk/ode/joints/ODEHingeJoint.h"

namespace pelk {

ODEHingeJoint::ODEHingeJoint(dWorldID world, Solid* s1, Solid* s2, const Point3& anchor,
                             const Vec3& axis)
    : HingeJoint(s1, s2, axis) {
    attach(dJointCreateHinge(world, nullptr), s1, s2);
    // The anchor is set only after attach, since ODE records it relative to the bodies the joint
    // holds.
    const Point3 at = checkedAnchor("pelk::ODEHingeJoint::ODEHingeJoint", anchor, s1, s2);
    dJointSetHingeAnchor(joint, at.x, at.y, at.z);
    // The stored axis: normalised, and never one that ODE cannot normalise.
    const Vec3 a = odeAxis(getAxis(0));
    dJointSetHingeAxis(joint, a.x, a.y, a.z);
    writeFudgeFactor(joint, dJointSetHingeParam, 1);
    // Writes stop ERP, stop CFM and CFM for group 0, which for kd 0.5 are 0.55 and about 0.05, and
    // records kd in the base.
    ODEHingeJoint::setKd(0.5f);
    writeBounce(joint, dJointSetHingeParam, 1, 0.5f);
    // The bounce was written to ODE just above, so only the base's stored ks is set here.
    HingeJoint::setKs(0.5f);
    watchFeedback();
}

void ODEHingeJoint::setKd(float kd) {
    if (!checkCoefficient("pelk::ODEHingeJoint::setKd", "Stop stiffness", kd)) {
        return;
    }
    writeStopCoefficients(joint, dJointSetHingeParam, 1, kd);
    HingeJoint::setKd(kd);
}

void ODEHingeJoint::setKs(float ks) {
    if (!checkCoefficient("pelk::ODEHingeJoint::setKs", "Stop bounce", ks)) {
        return;
    }
    writeBounce(joint, dJointSetHingeParam, 1, ks);
    HingeJoint::setKs(ks);
}

void ODEHingeJoint::updateBreakState() {
    reportLoad(measureLoad(getBreakMode()));
}

void ODEHingeJoint::setAxisLimits(float low, float high, int axis) {
    if (!checkLimits("pelk::ODEHingeJoint::setAxisLimits", low, high, axis)) {
        return;
    }
    // Degrees become radians, so limits of -45..45 reach ODE as about -0.785..0.785. Group 0 is
    // the hinge's only parameter group.
    writeStops(joint, dJointSetHingeParam, 0, low * kDegToRad, high * kDegToRad);
    HingeJoint::setAxisLimits(low, high, axis);
}

float ODEHingeJoint::getAngle(int /*axis*/) {
    // ODE answers in radians, so about 1.571 comes back as 90.
    return hasBody(joint) ? static_cast<float>(dJointGetHingeAngle(joint)) * kRadToDeg : 0.0f;
}

float ODEHingeJoint::getAngleSpeed(int /*axis*/) {
    return hasBody(joint) ? static_cast<float>(dJointGetHingeAngleRate(joint)) * kRadToDeg : 0.0f;
}

void ODEHingeJoint::setAxisDriveSpeed(int axis, float speed) {
    if (checkDriveSpeed("pelk::ODEHingeJoint::setAxisDriveSpeed", speed, axis)) {
        // Degrees per second become radians per second, so 180 becomes about 3.14.
        dJointSetHingeParam(joint, dParamVel, speed * kDegToRad);
    }
}

void ODEHingeJoint::setAxisDriveForce(int axis, float maxForce) {
    if (checkDriveValue("pelk::ODEHingeJoint::setAxisDriveForce", "Drive force", maxForce, axis)) {
        // The force limit passes to ODE unconverted.
        dJointSetHingeParam(joint, dParamFMax, maxForce);
    }
}

Point3 ODEHingeJoint::getAnchor() const {
    return readAnchor(dJointGetHingeAnchor, HingeJoint::getAnchor());
}

Vec3 ODEHingeJoint::getWorldAxis(int axis) const {
    // ODE holds only axis 0; any other axis value is answered by HingeJoint.
    if (axis != 0) {
        return HingeJoint::getWorldAxis(axis);
    }
    return readAxis(dJointGetHingeAxis, HingeJoint::getWorldAxis(axis));
}

}  // namespace pelk
