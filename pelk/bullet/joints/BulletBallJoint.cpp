/*
 * Maps the ball joint's three axes onto the angular dofs 3 to 5 of the shared Bullet constraint.
 * The constructor builds the constraint and frees those dofs. Each setter checks its value, writes
 * it to the matching dofs and then lets BallJoint record it. The getters read Bullet's Euler
 * angles or the frame's current axes.
 */
#include "pelk/bullet/joints/BulletBallJoint.h"

#include "pelk/bullet/BulletConvert.h"

namespace pelk {

namespace {

constexpr int kFirstAngularDof = 3;

// Axis 0 to 2 become dof 3 to 5; the Euler angle index needs no mapping, since it equals the axis
// index.
int dofOf(int axis) {
    return kFirstAngularDof + axis;
}

}  // namespace

BulletBallJoint::BulletBallJoint(BulletHost& simulator, Solid* s1, Solid* s2, const Point3& anchor,
                                 const Vec3& axis0, const Vec3& axis1, const Vec3& axis2)
    : BallJoint(s1, s2, axis0, axis1, axis2) {
    const Point3 at = checkedAnchor("pelk::BulletBallJoint::BulletBallJoint", anchor, s1, s2);
    // Axis 1 shapes no frame: only axis 0 (the x) and axis 2 (the z, made perpendicular to x) do,
    // and the middle axis follows from them.
    attach(simulator, s1, s2, jointFrame(at, getAxis(0), getAxis(2)));
    for (int axis = 0; axis < 3; ++axis) {
        freeAxis(dofOf(axis));
    }
    // The qualified call writes the stop and drive coefficients for kd 0.5 and records them; the
    // bounce is written directly below, and BallJoint::setKs then only records the same 0.5.
    BulletBallJoint::setKd(0.5f);
    for (int axis = 0; axis < 3; ++axis) {
        writeBounce(dofOf(axis), 0.5f);
    }
    BallJoint::setKs(0.5f);
}

void BulletBallJoint::setKd(float kd) {
    if (!checkCoefficient("pelk::BulletBallJoint::setKd", "Stop stiffness", kd)) {
        return;
    }
    for (int axis = 0; axis < 3; ++axis) {
        writeStopCoefficients(dofOf(axis), kd);
        writeDriveSoftness(dofOf(axis), kd);
    }
    BallJoint::setKd(kd);
}

void BulletBallJoint::setKs(float ks) {
    if (!checkCoefficient("pelk::BulletBallJoint::setKs", "Stop bounce", ks)) {
        return;
    }
    for (int axis = 0; axis < 3; ++axis) {
        writeBounce(dofOf(axis), ks);
    }
    BallJoint::setKs(ks);
}

void BulletBallJoint::updateBreakState() {
    reportLoad(measureLoad(getBreakMode()));
}

void BulletBallJoint::setAxisLimits(float low, float high, int axis) {
    if (!checkLimits("pelk::BulletBallJoint::setAxisLimits", low, high, axis)) {
        return;
    }
    // An out-of-range axis touches no dof but still reaches BallJoint once checkLimits passes;
    // degrees become radians here, so 90 becomes about 1.571.
    if (isAxisIndex(axis)) {
        setStops(dofOf(axis), low * kDegToRad, high * kDegToRad);
    }
    BallJoint::setAxisLimits(low, high, axis);
}

float BulletBallJoint::getAngle(int axis) {
    return isAxisIndex(axis) ? angle(axis) : 0.0f;
}

float BulletBallJoint::getAngleSpeed(int axis) {
    return isAxisIndex(axis) ? angleRate(axis) : 0.0f;
}

void BulletBallJoint::setAxisDriveSpeed(int axis, float speed) {
    if (isAxisIndex(axis) &&
        checkDriveSpeed("pelk::BulletBallJoint::setAxisDriveSpeed", speed, axis)) {
        writeDriveSpeed(dofOf(axis), speed);
    }
}

void BulletBallJoint::setAxisDriveForce(int axis, float maxForce) {
    if (isAxisIndex(axis) && checkDriveValue("pelk::BulletBallJoint::setAxisDriveForce",
                                             "Drive force", maxForce, axis)) {
        writeDriveForce(dofOf(axis), maxForce);
    }
}

Point3 BulletBallJoint::getAnchor() const {
    return frameAnchor(BallJoint::getAnchor());
}

Vec3 BulletBallJoint::getWorldAxis(int axis) const {
    return frameAxis(axis, 2, BallJoint::getWorldAxis(axis));
}

}  // namespace pelk
