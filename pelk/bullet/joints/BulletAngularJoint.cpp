#include "pelk/bullet/joints/BulletAngularJoint.h"

#include "pelk/bullet/BulletConvert.h"

namespace pelk {

// Dofs: 0 the linear x, 3-5 the angular x, y, z.

// A hinge: the angular x is the hinge axis and the only free one.
template <>
const BulletAxisTable BulletAngularJoint<HingeJoint>::kTable{
    JointNames("BulletHingeJoint"), {3, -1, -1}, -1};

// A hinge-2: axis 0 steers (the angular x, fixed to solid 1; limits always
// act on it), axis 1 is the wheel's axle (the angular z, fixed to solid 2).
// The suspension runs along axis 0: the linear x is locked with the stops'
// stiffness, so it gives like a spring.
template <>
const BulletAxisTable BulletAngularJoint<Hinge2Joint>::kTable{
    JointNames("BulletHinge2Joint"), {3, 5, -1}, 0};

// A universal joint: axis 0 is the angular x (fixed to solid 1), axis 1 the
// angular z (fixed to solid 2); the y between them is locked.
template <>
const BulletAxisTable BulletAngularJoint<UniversalJoint>::kTable{
    JointNames("BulletUniversalJoint"), {3, 5, -1}, -1};

// A ball joint: the anchor is held by the locked linear axes; the three
// Euler axes carry the limits, drives, stop coefficients and angles of axes
// 0 to 2. Axis 0 is fixed to solid 1 and axis 2 to solid 2 (made
// perpendicular to axis 0, which the Euler frame needs); Bullet derives axis
// 1 from them, as ODE's angular motor does.
template <>
const BulletAxisTable BulletAngularJoint<BallJoint>::kTable{
    JointNames("BulletBallJoint"), {3, 4, 5}, -1};

template <typename Kind>
void BulletAngularJoint<Kind>::build(BulletHost& simulator, Solid* s1, Solid* s2,
                                     const Point3& anchor) {
    const Point3 at = Joint::checkedAnchor(kTable.names.constructor.c_str(), anchor, s1, s2);
    const int last = this->getNumAxes() - 1;
    attach(simulator, s1, s2,
           jointFrame(at, this->getAxis(0), last == 0 ? Vec3() : this->getAxis(last)));
    for (int i = 0; i < this->getNumAxes(); ++i) {
        freeAxis(kTable.dof[i]);
    }
    AxisJoint<Kind>::setKd(0.5f);
    AxisJoint<Kind>::setKs(0.5f);
}

template <typename Kind>
void BulletAngularJoint<Kind>::writeSetting(AxisSetting what, int axis, float value, float high) {
    switch (what) {
        case AxisSetting::STIFFNESS:
            for (int i = 0; i < this->limitedAxes(); ++i) {
                writeStopCoefficients(kTable.dof[i], value);
            }
            // The suspension shares the stops' stiffness.
            if (kTable.suspensionDof >= 0) {
                writeStopCoefficients(kTable.suspensionDof, value);
            }
            for (int i = 0; i < this->getNumAxes(); ++i) {
                writeDriveSoftness(kTable.dof[i], value);
            }
            break;
        case AxisSetting::BOUNCE:
            for (int i = 0; i < this->limitedAxes(); ++i) {
                writeBounce(kTable.dof[i], value);
            }
            break;
        case AxisSetting::LIMITS:
            setStops(kTable.dof[axis], value * kDegToRad, high * kDegToRad);
            break;
        case AxisSetting::DRIVE_SPEED:
            writeDriveSpeed(kTable.dof[axis], value);
            break;
        case AxisSetting::DRIVE_FORCE:
            writeDriveForce(kTable.dof[axis], value);
            break;
    }
}

template <typename Kind>
float BulletAngularJoint<Kind>::readMotion(AxisReading what, int axis) {
    const int angular = kTable.dof[axis] - 3;
    return what == AxisReading::POSITION ? angle(angular) : angleRate(angular);
}

template <typename Kind>
void BulletAngularJoint<Kind>::updateBreakState() {
    this->reportLoad(measureLoad(this->getBreakMode()));
}

template <typename Kind>
Point3 BulletAngularJoint<Kind>::getAnchor() const {
    return frameAnchor(Kind::getAnchor());
}

template <typename Kind>
Vec3 BulletAngularJoint<Kind>::getWorldAxis(int axis) const {
    return frameAxis(axis, this->getNumAxes() - 1, Kind::getWorldAxis(axis));
}

template class BulletAngularJoint<HingeJoint>;
template class BulletAngularJoint<Hinge2Joint>;
template class BulletAngularJoint<UniversalJoint>;
template class BulletAngularJoint<BallJoint>;

}  // namespace pelk
