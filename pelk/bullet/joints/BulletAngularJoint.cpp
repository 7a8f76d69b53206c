#include "pelk/bullet/joints/BulletAngularJoint.h"

#include "pelk/bullet/BulletConvert.h"

namespace pelk {

// Dofs: 0 the linear x, 3-5 the angular x, y, z.

// A hinge: the angular x is the hinge axis and the only free one.
template <>
const BulletAxisTable BulletAngularJoint<HingeJoint>::kTable{
    "pelk::BulletHingeJoint::BulletHingeJoint",
    "pelk::BulletHingeJoint::setKd",
    "pelk::BulletHingeJoint::setKs",
    "pelk::BulletHingeJoint::setAxisLimits",
    "pelk::BulletHingeJoint::setAxisDriveSpeed",
    "pelk::BulletHingeJoint::setAxisDriveForce",
    1,
    {3, -1, -1},
    1,
    -1};

// A hinge-2: axis 0 steers (the angular x, fixed to solid 1; limits always
// act on it), axis 1 is the wheel's axle (the angular z, fixed to solid 2).
// The suspension runs along axis 0: the linear x is locked with the stops'
// stiffness, so it gives like a spring.
template <>
const BulletAxisTable BulletAngularJoint<Hinge2Joint>::kTable{
    "pelk::BulletHinge2Joint::BulletHinge2Joint",
    "pelk::BulletHinge2Joint::setKd",
    "pelk::BulletHinge2Joint::setKs",
    "pelk::BulletHinge2Joint::setAxisLimits",
    "pelk::BulletHinge2Joint::setAxisDriveSpeed",
    "pelk::BulletHinge2Joint::setAxisDriveForce",
    2,
    {3, 5, -1},
    1,
    0};

// A universal joint: axis 0 is the angular x (fixed to solid 1), axis 1 the
// angular z (fixed to solid 2); the y between them is locked.
template <>
const BulletAxisTable BulletAngularJoint<UniversalJoint>::kTable{
    "pelk::BulletUniversalJoint::BulletUniversalJoint",
    "pelk::BulletUniversalJoint::setKd",
    "pelk::BulletUniversalJoint::setKs",
    "pelk::BulletUniversalJoint::setAxisLimits",
    "pelk::BulletUniversalJoint::setAxisDriveSpeed",
    "pelk::BulletUniversalJoint::setAxisDriveForce",
    2,
    {3, 5, -1},
    2,
    -1};

// A ball joint: the anchor is held by the locked linear axes; the three
// Euler axes carry the limits, drives, stop coefficients and angles of axes
// 0 to 2. Axis 0 is fixed to solid 1 and axis 2 to solid 2 (made
// perpendicular to axis 0, which the Euler frame needs); Bullet derives axis
// 1 from them, as ODE's angular motor does.
template <>
const BulletAxisTable BulletAngularJoint<BallJoint>::kTable{
    "pelk::BulletBallJoint::BulletBallJoint",
    "pelk::BulletBallJoint::setKd",
    "pelk::BulletBallJoint::setKs",
    "pelk::BulletBallJoint::setAxisLimits",
    "pelk::BulletBallJoint::setAxisDriveSpeed",
    "pelk::BulletBallJoint::setAxisDriveForce",
    3,
    {3, 4, 5},
    3,
    -1};

template <typename Kind>
void BulletAngularJoint<Kind>::build(BulletHost& simulator, Solid* s1, Solid* s2,
                                     const Point3& anchor) {
    const Point3 at = Joint::checkedAnchor(kTable.constructor, anchor, s1, s2);
    const int last = kTable.axisCount - 1;
    attach(simulator, s1, s2,
           jointFrame(at, this->getAxis(0), last == 0 ? Vec3() : this->getAxis(last)));
    for (int i = 0; i < kTable.axisCount; ++i) {
        freeAxis(kTable.dof[i]);
    }
    BulletAngularJoint::setKd(0.5f);
    for (int i = 0; i < kTable.limitedAxes; ++i) {
        writeBounce(kTable.dof[i], 0.5f);
    }
    Kind::setKs(0.5f);
}

template <typename Kind>
int BulletAngularJoint<Kind>::kindAxis(int axis) {
    if (kTable.axisCount == 1) {
        return 0;
    }
    return axis >= 0 && axis < kTable.axisCount ? axis : -1;
}

template <typename Kind>
void BulletAngularJoint<Kind>::setKd(float kd) {
    if (!Joint::checkCoefficient(kTable.setKd, "Stop stiffness", kd)) {
        return;
    }
    for (int i = 0; i < kTable.limitedAxes; ++i) {
        writeStopCoefficients(kTable.dof[i], kd);
    }
    // The suspension shares the stops' stiffness.
    if (kTable.suspensionDof >= 0) {
        writeStopCoefficients(kTable.suspensionDof, kd);
    }
    for (int i = 0; i < kTable.axisCount; ++i) {
        writeDriveSoftness(kTable.dof[i], kd);
    }
    Kind::setKd(kd);
}

template <typename Kind>
void BulletAngularJoint<Kind>::setKs(float ks) {
    if (!Joint::checkCoefficient(kTable.setKs, "Stop bounce", ks)) {
        return;
    }
    for (int i = 0; i < kTable.limitedAxes; ++i) {
        writeBounce(kTable.dof[i], ks);
    }
    Kind::setKs(ks);
}

template <typename Kind>
void BulletAngularJoint<Kind>::updateBreakState() {
    this->reportLoad(measureLoad(this->getBreakMode()));
}

template <typename Kind>
void BulletAngularJoint<Kind>::setAxisLimits(float low, float high, int axis) {
    if (!Joint::checkLimits(kTable.setAxisLimits, low, high, axis)) {
        return;
    }
    // A kind with one limited axis takes limits given for any axis on it.
    const int limited =
        kTable.limitedAxes == 1 ? 0 : (axis >= 0 && axis < kTable.limitedAxes ? axis : -1);
    if (limited >= 0) {
        setStops(kTable.dof[limited], low * kDegToRad, high * kDegToRad);
    }
    Kind::setAxisLimits(low, high, axis);
}

template <typename Kind>
float BulletAngularJoint<Kind>::getAngle(int axis) {
    const int k = kindAxis(axis);
    return k >= 0 ? angle(kTable.dof[k] - 3) : 0.0f;
}

template <typename Kind>
float BulletAngularJoint<Kind>::getAngleSpeed(int axis) {
    const int k = kindAxis(axis);
    return k >= 0 ? angleRate(kTable.dof[k] - 3) : 0.0f;
}

template <typename Kind>
void BulletAngularJoint<Kind>::setAxisDriveSpeed(int axis, float speed) {
    const int k = kindAxis(axis);
    if (k >= 0 && Joint::checkDriveSpeed(kTable.setAxisDriveSpeed, speed, axis)) {
        writeDriveSpeed(kTable.dof[k], speed);
    }
}

template <typename Kind>
void BulletAngularJoint<Kind>::setAxisDriveForce(int axis, float maxForce) {
    const int k = kindAxis(axis);
    if (k >= 0 && Joint::checkDriveValue(kTable.setAxisDriveForce, "Drive force", maxForce, axis)) {
        writeDriveForce(kTable.dof[k], maxForce);
    }
}

template <typename Kind>
Point3 BulletAngularJoint<Kind>::getAnchor() const {
    return frameAnchor(Kind::getAnchor());
}

template <typename Kind>
Vec3 BulletAngularJoint<Kind>::getWorldAxis(int axis) const {
    return frameAxis(axis, kTable.axisCount - 1, Kind::getWorldAxis(axis));
}

template class BulletAngularJoint<HingeJoint>;
template class BulletAngularJoint<Hinge2Joint>;
template class BulletAngularJoint<UniversalJoint>;
template class BulletAngularJoint<BallJoint>;

}  // namespace pelk
