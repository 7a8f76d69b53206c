/*
 * Maps a hinge onto the shared Bullet constraint with only the angular x dof free. Each setter
 * checks its value, writes it to that dof and lets HingeJoint record it, and every axis index is
 * sent to that one dof.
 */
#include "pelk/bullet/joints/BulletHingeJoint.h"

#include "pelk/bullet/BulletConvert.h"

namespace pelk {

namespace {
constexpr int kTurn = 3;  // angular x
}  // namespace

BulletHingeJoint::BulletHingeJoint(BulletHost& simulator, Solid* s1, Solid* s2,
                                   const Point3& anchor, const Vec3& axis)
    : HingeJoint(s1, s2, axis) {
    const Point3 at = checkedAnchor("pelk::BulletHingeJoint::BulletHingeJoint", anchor, s1, s2);
    // The zero z hint leaves jointFrame to pick any perpendicular, since a hinge has no second
    // axis.
    attach(simulator, s1, s2, jointFrame(at, getAxis(0), Vec3()));
    freeAxis(kTurn);
    BulletHingeJoint::setKd(0.5f);
    // Bounce is written directly and HingeJoint::setKs only records it, while the qualified setKd
    // both writes and records.
    writeBounce(kTurn, 0.5f);
    HingeJoint::setKs(0.5f);
}

void BulletHingeJoint::setKd(float kd) {
    if (!checkCoefficient("pelk::BulletHingeJoint::setKd", "Stop stiffness", kd)) {
        return;
    }
    writeStopCoefficients(kTurn, kd);
    writeDriveSoftness(kTurn, kd);
    HingeJoint::setKd(kd);
}

void BulletHingeJoint::setKs(float ks) {
    if (!checkCoefficient("pelk::BulletHingeJoint::setKs", "Stop bounce", ks)) {
        return;
    }
    writeBounce(kTurn, ks);
    HingeJoint::setKs(ks);
}

void BulletHingeJoint::updateBreakState() {
    reportLoad(measureLoad(getBreakMode()));
}

void BulletHingeJoint::setAxisLimits(float low, float high, int axis) {
    if (!checkLimits("pelk::BulletHingeJoint::setAxisLimits", low, high, axis)) {
        return;
    }
    setStops(kTurn, low * kDegToRad, high * kDegToRad);
    HingeJoint::setAxisLimits(low, high, axis);
}

// Euler index 0 is angular x, the hinge's dof, whatever axis is asked.
float BulletHingeJoint::getAngle(int /*axis*/) {
    return angle(0);
}

float BulletHingeJoint::getAngleSpeed(int /*axis*/) {
    return angleRate(0);
}

void BulletHingeJoint::setAxisDriveSpeed(int axis, float speed) {
    if (checkDriveSpeed("pelk::BulletHingeJoint::setAxisDriveSpeed", speed, axis)) {
        writeDriveSpeed(kTurn, speed);
    }
}

void BulletHingeJoint::setAxisDriveForce(int axis, float maxForce) {
    if (checkDriveValue("pelk::BulletHingeJoint::setAxisDriveForce", "Drive force", maxForce,
                        axis)) {
        writeDriveForce(kTurn, maxForce);
    }
}

Point3 BulletHingeJoint::getAnchor() const {
    return frameAnchor(HingeJoint::getAnchor());
}

Vec3 BulletHingeJoint::getWorldAxis(int axis) const {
    // With lastAxis 0, axis 0 is the frame's x on solid 1 and any other axis gets the fallback.
    return frameAxis(axis, 0, HingeJoint::getWorldAxis(axis));
}

}  // namespace pelk
