/*
 * Maps a UniversalJoint's two axes onto the angular x and z dofs (3 and 5) of a Bullet constraint,
 * and reads their angles at indices 0 and 2. The coefficient and limit setters validate first,
 * write to the constraint, then record the value in UniversalJoint. Drive speed and force are
 * written to the constraint alone. Axes other than 0 and 1 are never written to the constraint,
 * and they read as 0.
 */
#include "pelk/bullet/joints/BulletUniversalJoint.h"

#include "pelk/bullet/BulletConvert.h"

namespace pelk {

namespace {

// The angular dof and the angle index of each of the joint's two axes.
constexpr int kDof[2] = {3, 5};
constexpr int kAngle[2] = {0, 2};

// Guards indexing into the two-entry tables above; any other axis index would read past them.
bool isUniversalAxis(int axis) {
    return axis == 0 || axis == 1;
}

}  // namespace

BulletUniversalJoint::BulletUniversalJoint(BulletHost& simulator, Solid* s1, Solid* s2,
                                           const Point3& anchor, const Vec3& axis0,
                                           const Vec3& axis1)
    : UniversalJoint(s1, s2, axis0, axis1) {
    const Point3 at =
        checkedAnchor("pelk::BulletUniversalJoint::BulletUniversalJoint", anchor, s1, s2);
    attach(simulator, s1, s2, jointFrame(at, getAxis(0), getAxis(1)));
    for (int dof : kDof) {
        freeAxis(dof);
    }
    // The qualified call goes to this class's override, so the 0.5 stiffness reaches both dofs and
    // the base. Bounce is written directly below, and UniversalJoint::setKs then only records it.
    BulletUniversalJoint::setKd(0.5f);
    for (int dof : kDof) {
        writeBounce(dof, 0.5f);
    }
    UniversalJoint::setKs(0.5f);
}

void BulletUniversalJoint::setKd(float kd) {
    // A rejected coefficient returns before anything is written or recorded.
    if (!checkCoefficient("pelk::BulletUniversalJoint::setKd", "Stop stiffness", kd)) {
        return;
    }
    for (int dof : kDof) {
        writeStopCoefficients(dof, kd);
        writeDriveSoftness(dof, kd);
    }
    UniversalJoint::setKd(kd);
}

void BulletUniversalJoint::setKs(float ks) {
    if (!checkCoefficient("pelk::BulletUniversalJoint::setKs", "Stop bounce", ks)) {
        return;
    }
    for (int dof : kDof) {
        writeBounce(dof, ks);
    }
    UniversalJoint::setKs(ks);
}

void BulletUniversalJoint::updateBreakState() {
    reportLoad(measureLoad(getBreakMode()));
}

void BulletUniversalJoint::setAxisLimits(float low, float high, int axis) {
    if (!checkLimits("pelk::BulletUniversalJoint::setAxisLimits", low, high, axis)) {
        return;
    }
    if (isUniversalAxis(axis)) {
        // Limits arrive in degrees: for example, -45 to 45 become stops of about -0.785 to 0.785
        // radians. The base still records the limits for a valid axis outside 0 and 1.
        setStops(kDof[axis], low * kDegToRad, high * kDegToRad);
    }
    UniversalJoint::setAxisLimits(low, high, axis);
}

float BulletUniversalJoint::getAngle(int axis) {
    return isUniversalAxis(axis) ? angle(kAngle[axis]) : 0.0f;
}

float BulletUniversalJoint::getAngleSpeed(int axis) {
    return isUniversalAxis(axis) ? angleRate(kAngle[axis]) : 0.0f;
}

void BulletUniversalJoint::setAxisDriveSpeed(int axis, float speed) {
    if (isUniversalAxis(axis) &&
        checkDriveSpeed("pelk::BulletUniversalJoint::setAxisDriveSpeed", speed, axis)) {
        writeDriveSpeed(kDof[axis], speed);
    }
}

void BulletUniversalJoint::setAxisDriveForce(int axis, float maxForce) {
    if (isUniversalAxis(axis) && checkDriveValue("pelk::BulletUniversalJoint::setAxisDriveForce",
                                                 "Drive force", maxForce, axis)) {
        writeDriveForce(kDof[axis], maxForce);
    }
}

Point3 BulletUniversalJoint::getAnchor() const {
    return frameAnchor(UniversalJoint::getAnchor());
}

Vec3 BulletUniversalJoint::getWorldAxis(int axis) const {
    return frameAxis(axis, 1, UniversalJoint::getWorldAxis(axis));
}

}  // namespace pelk
