/*
 * Builds an ODE ball joint for the anchor and an angular motor in Euler mode on the same bodies,
 * which carries every limit, drive, stiffness, bounce, angle and world axis. Each setter checks
 * its input first, writes the motor's parameters, and only then records the value in BallJoint, so
 * a rejected value changes neither. Every axis index goes through odeGroup with the motor's three
 * axes to pick the ODE group it is written to or read from.
 */
#include "pelk/ode/joints/ODEBallJoint.h"

#include <cmath>

namespace pelk {

namespace {
constexpr int kMotorAxes = 3;
}  // namespace

ODEBallJoint::ODEBallJoint(dWorldID world, Solid* s1, Solid* s2, const Point3& anchor,
                           const Vec3& axis0, const Vec3& axis1, const Vec3& axis2)
    : BallJoint(s1, s2, axis0, axis1, axis2) {
    attach(dJointCreateBall(world, nullptr), s1, s2);
    const Point3 at = checkedAnchor("pelk::ODEBallJoint::ODEBallJoint", anchor, s1, s2);
    dJointSetBallAnchor(joint, at.x, at.y, at.z);

    // The motor is created only after attach, because it takes its bodies from the ball joint;
    // when a solid is static its body reads as none and the motor measures against the world.
    motor = dJointCreateAMotor(world, nullptr);
    dJointAttach(motor, dJointGetBody(joint, 0), dJointGetBody(joint, 1));
    // The motor takes the ball joint's bodies in the ball joint's order.
    dJointSetAMotorMode(motor, dAMotorEuler);
    // The stored axes: normalised, and axes 0 and 2 never parallel, which
    // ODE cannot build an Euler frame from.
    const Vec3 a0 = odeAxis(getAxis(odeGroup(0, kMotorAxes)));
    const Vec3 a2 = odeAxis(getAxis(odeGroup(2, kMotorAxes)));
    // Relative mode 1 fixes axis 0 to the first body and mode 2 fixes axis 2 to the second, which
    // Euler mode requires.
    dJointSetAMotorAxis(motor, 0, 1, a0.x, a0.y, a0.z);
    dJointSetAMotorAxis(motor, 2, 2, a2.x, a2.y, a2.z);
    writeFudgeFactor(motor, dJointSetAMotorParam, kMotorAxes);
    // The qualified call writes stop ERP and CFM on all three motor axes and records kd; bounce is
    // then written directly and recorded through the base class.
    ODEBallJoint::setKd(0.5f);
    writeBounce(motor, dJointSetAMotorParam, kMotorAxes, 0.5f);
    BallJoint::setKs(0.5f);
    watchFeedback();
}

ODEBallJoint::~ODEBallJoint() {
    if (motor != nullptr) {
        dJointDestroy(motor);
    }
}

void ODEBallJoint::setKd(float kd) {
    if (!checkCoefficient("pelk::ODEBallJoint::setKd", "Stop stiffness", kd)) {
        return;
    }
    // kd is written to all three axes, whatever axis a limit was set on.
    writeStopCoefficients(motor, dJointSetAMotorParam, kMotorAxes, kd);
    BallJoint::setKd(kd);
}

void ODEBallJoint::setKs(float ks) {
    if (!checkCoefficient("pelk::ODEBallJoint::setKs", "Stop bounce", ks)) {
        return;
    }
    writeBounce(motor, dJointSetAMotorParam, kMotorAxes, ks);
    BallJoint::setKs(ks);
}

void ODEBallJoint::updateBreakState() {
    reportLoad(measureLoad(getBreakMode()));
}

void ODEBallJoint::setAxisLimits(float low, float high, int axis) {
    if (!checkLimits("pelk::ODEBallJoint::setAxisLimits", low, high, axis)) {
        return;
    }
    // An index that passes checkLimits but is not an axis index writes no stops, yet BallJoint
    // still records the limits.
    if (isAxisIndex(axis)) {
        writeStops(motor, dJointSetAMotorParam, odeGroup(axis, kMotorAxes), low * kDegToRad,
                   high * kDegToRad);
    }
    BallJoint::setAxisLimits(low, high, axis);
}

float ODEBallJoint::getAngle(int axis) {
    // Out-of-range axes and a motor without a body both read as 0.
    if (!isAxisIndex(axis) || !hasBody(motor)) {
        return 0.0f;
    }
    // ODE reports radians; for example, 0.5 rad comes back as about 28.6 degrees.
    return static_cast<float>(dJointGetAMotorAngle(motor, odeGroup(axis, kMotorAxes))) * kRadToDeg;
}

// ODE aborts on a rate query of a motor that has lost its bodies.
float ODEBallJoint::getAngleSpeed(int axis) {
    if (!isAxisIndex(axis) || !hasBody(motor)) {
        return 0.0f;
    }
    return static_cast<float>(dJointGetAMotorAngleRate(motor, odeGroup(axis, kMotorAxes))) *
           kRadToDeg;
}

void ODEBallJoint::setAxisDriveSpeed(int axis, float speed) {
    // The axis is checked first, so an invalid index is dropped without reaching checkDriveSpeed;
    // the speed is converted from degrees to radians per second.
    if (isAxisIndex(axis) &&
        checkDriveSpeed("pelk::ODEBallJoint::setAxisDriveSpeed", speed, axis)) {
        dJointSetAMotorParam(motor, param(dParamVel, odeGroup(axis, kMotorAxes)),
                             speed * kDegToRad);
    }
}

void ODEBallJoint::setAxisDriveForce(int axis, float maxForce) {
    if (isAxisIndex(axis) &&
        checkDriveValue("pelk::ODEBallJoint::setAxisDriveForce", "Drive force", maxForce, axis)) {
        dJointSetAMotorParam(motor, param(dParamFMax, odeGroup(axis, kMotorAxes)), maxForce);
    }
}

Point3 ODEBallJoint::getAnchor() const {
    return readAnchor(dJointGetBallAnchor, BallJoint::getAnchor());
}

Vec3 ODEBallJoint::getWorldAxis(int axis) const {
    // Without a body or for a bad index, the stored axis is returned instead of ODE's.
    if (!isAxisIndex(axis) || !hasBody(motor)) {
        return BallJoint::getWorldAxis(axis);
    }
    dVector3 v0;
    dVector3 v2;
    dJointGetAMotorAxis(motor, odeGroup(0, kMotorAxes), v0);
    dJointGetAMotorAxis(motor, odeGroup(2, kMotorAxes), v2);
    // The casts are needed because dReal may be double while Vec3 holds floats.
    const Vec3 a0 = odeAxis(
        Vec3(static_cast<float>(v0[0]), static_cast<float>(v0[1]), static_cast<float>(v0[2])));
    const Vec3 a2 = odeAxis(
        Vec3(static_cast<float>(v2[0]), static_cast<float>(v2[1]), static_cast<float>(v2[2])));
    if (axis == 0) {
        return a0;
    }
    if (axis == 2) {
        return a2;
    }
    // ODE's Euler frame derives the middle axis as axis 2 x axis 0.
    return normalised(cross(a2, a0));
}

}  // namespace pelk
