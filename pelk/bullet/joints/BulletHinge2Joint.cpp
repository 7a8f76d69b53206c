/*
 * Maps a hinge-2's two axes onto the shared Bullet constraint: steering on angular x, the axle on
 * angular z, and the suspension on the locked linear x. Each setter checks its value, writes it to
 * those dofs and lets Hinge2Joint record it. The getters read Euler angles and the frame's current
 * axes.
 */
#include "pelk/bullet/joints/BulletHinge2Joint.h"

#include "pelk/bullet/BulletConvert.h"

namespace pelk {

namespace {

constexpr int kSuspension = 0;  // linear x, along the steering axis
constexpr int kSteer = 3;       // angular x
constexpr int kAxle = 5;        // angular z
// The angular dof and the angle index of each of the joint's two axes.
constexpr int kDof[2] = {kSteer, kAxle};
// Axis 1 is the constraint's angular z, so its Euler angle index is 2, not 1; axis 0 reads index
// 0.
constexpr int kAngle[2] = {0, 2};

bool isHinge2Axis(int axis) {
    return axis == 0 || axis == 1;
}

}  // namespace

BulletHinge2Joint::BulletHinge2Joint(BulletHost& simulator, Solid* s1, Solid* s2,
                                     const Point3& anchor, const Vec3& axis0, const Vec3& axis1)
    : Hinge2Joint(s1, s2, axis0, axis1) {
    const Point3 at = checkedAnchor("pelk::BulletHinge2Joint::BulletHinge2Joint", anchor, s1, s2);
    // Axis 1 is the z hint, so the frame's z lies along the axle once it is made perpendicular to
    // the steering axis.
    attach(simulator, s1, s2, jointFrame(at, getAxis(0), getAxis(1)));
    freeAxis(kSteer);
    freeAxis(kAxle);
    BulletHinge2Joint::setKd(0.5f);
    writeBounce(kSteer, 0.5f);
    Hinge2Joint::setKs(0.5f);
}

void BulletHinge2Joint::setKd(float kd) {
    if (!checkCoefficient("pelk::BulletHinge2Joint::setKd", "Stop stiffness", kd)) {
        return;
    }
    // The suspension shares the stops' stiffness.
    writeStopCoefficients(kSteer, kd);
    writeStopCoefficients(kSuspension, kd);
    // The axle gets drive softness but no stop coefficients, since it has no stops; kd 0.5 gives a
    // stop ERP of 0.7 * 0.5 + 0.2 = 0.55.
    writeDriveSoftness(kSteer, kd);
    writeDriveSoftness(kAxle, kd);
    Hinge2Joint::setKd(kd);
}

void BulletHinge2Joint::setKs(float ks) {
    if (!checkCoefficient("pelk::BulletHinge2Joint::setKs", "Stop bounce", ks)) {
        return;
    }
    // Only steering has stops, so only it bounces.
    writeBounce(kSteer, ks);
    Hinge2Joint::setKs(ks);
}

void BulletHinge2Joint::updateBreakState() {
    reportLoad(measureLoad(getBreakMode()));
}

void BulletHinge2Joint::setAxisLimits(float low, float high, int axis) {
    if (!checkLimits("pelk::BulletHinge2Joint::setAxisLimits", low, high, axis)) {
        return;
    }
    // The axis number picks nothing: any value that passes the check limits the steering dof.
    setStops(kSteer, low * kDegToRad, high * kDegToRad);
    Hinge2Joint::setAxisLimits(low, high, axis);
}

float BulletHinge2Joint::getAngle(int axis) {
    return isHinge2Axis(axis) ? angle(kAngle[axis]) : 0.0f;
}

float BulletHinge2Joint::getAngleSpeed(int axis) {
    return isHinge2Axis(axis) ? angleRate(kAngle[axis]) : 0.0f;
}

void BulletHinge2Joint::setAxisDriveSpeed(int axis, float speed) {
    if (isHinge2Axis(axis) &&
        checkDriveSpeed("pelk::BulletHinge2Joint::setAxisDriveSpeed", speed, axis)) {
        writeDriveSpeed(kDof[axis], speed);
    }
}

void BulletHinge2Joint::setAxisDriveForce(int axis, float maxForce) {
    if (isHinge2Axis(axis) && checkDriveValue("pelk::BulletHinge2Joint::setAxisDriveForce",
                                              "Drive force", maxForce, axis)) {
        writeDriveForce(kDof[axis], maxForce);
    }
}

Point3 BulletHinge2Joint::getAnchor() const {
    return frameAnchor(Hinge2Joint::getAnchor());
}

Vec3 BulletHinge2Joint::getWorldAxis(int axis) const {
    return frameAxis(axis, 1, Hinge2Joint::getWorldAxis(axis));
}

}  // namespace pelk
