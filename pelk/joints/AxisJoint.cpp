/*
 * Carries out the checked stop, limit and drive settings and the axis readings of the five joint
 * kinds that have axes. Each setter first checks its value under the joint's message name, then
 * hands it to the engine through writeSetting; each reading goes through readMotion. kindAxis and
 * limitedAxes turn the caller's axis value into the kind's own axis, or -1 to drop it.
 */
#include "pelk/joints/AxisJoint.h"

namespace pelk {

template <typename Kind>
int AxisJoint<Kind>::kindAxis(int axis) const {
    const int count = this->getNumAxes();
    if (count == 1) {
        return 0;
    }
    return axis >= 0 && axis < count ? axis : -1;
}

template <typename Kind>
void AxisJoint<Kind>::setKd(float kd) {
    if (!Joint::checkCoefficient(names_.setKd.c_str(), "Stop stiffness", kd)) {
        return;
    }
    // Axis -1 because stop stiffness applies to the whole joint.
    writeSetting(AxisSetting::STIFFNESS, -1, kd, kd);
    Kind::setKd(kd);
}

template <typename Kind>
void AxisJoint<Kind>::setKs(float ks) {
    if (!Joint::checkCoefficient(names_.setKs.c_str(), "Stop bounce", ks)) {
        return;
    }
    writeSetting(AxisSetting::BOUNCE, -1, ks, ks);
    Kind::setKs(ks);
}

template <typename Kind>
void AxisJoint<Kind>::setAxisLimits(float low, float high, int axis) {
    if (!Joint::checkLimits(names_.setAxisLimits.c_str(), low, high, axis)) {
        return;
    }
    // A hinge-2 has one limited axis, so limits for either axis reach its steering at 0; an axis
    // without stops writes nothing.
    const int limited = limitedAxes() == 1 ? 0 : (axis >= 0 && axis < limitedAxes() ? axis : -1);
    if (limited >= 0) {
        writeSetting(AxisSetting::LIMITS, limited, low, high);
    }
    Kind::setAxisLimits(low, high, axis);
}

template <typename Kind>
float AxisJoint<Kind>::read(AxisReading what, int axis) {
    const int k = kindAxis(axis);
    // An axis the kind lacks reads as 0.
    return k >= 0 ? readMotion(what, k) : 0.0f;
}

template <typename Kind>
float AxisJoint<Kind>::getAngle(int axis) {
    return turns() ? read(AxisReading::POSITION, axis) : Kind::getAngle(axis);
}

template <typename Kind>
float AxisJoint<Kind>::getAngleSpeed(int axis) {
    return turns() ? read(AxisReading::SPEED, axis) : Kind::getAngleSpeed(axis);
}

template <typename Kind>
float AxisJoint<Kind>::getSlideDistance(int axis) {
    return turns() ? Kind::getSlideDistance(axis) : read(AxisReading::POSITION, axis);
}

template <typename Kind>
float AxisJoint<Kind>::getSlideSpeed(int axis) {
    return turns() ? Kind::getSlideSpeed(axis) : read(AxisReading::SPEED, axis);
}

template <typename Kind>
void AxisJoint<Kind>::setAxisDriveSpeed(int axis, float speed) {
    const int k = kindAxis(axis);
    // kindAxis comes first, so an axis the kind lacks is dropped without a check message.
    if (k >= 0 && Joint::checkDriveSpeed(names_.setAxisDriveSpeed.c_str(), speed, axis)) {
        writeSetting(AxisSetting::DRIVE_SPEED, k, speed, speed);
    }
}

template <typename Kind>
void AxisJoint<Kind>::setAxisDriveForce(int axis, float maxForce) {
    const int k = kindAxis(axis);
    if (k >= 0 &&
        Joint::checkDriveValue(names_.setAxisDriveForce.c_str(), "Drive force", maxForce, axis)) {
        writeSetting(AxisSetting::DRIVE_FORCE, k, maxForce, maxForce);
    }
}

// These match the extern declarations in the header, so other files never instantiate the template
// themselves.
template class AxisJoint<HingeJoint>;
template class AxisJoint<Hinge2Joint>;
template class AxisJoint<UniversalJoint>;
template class AxisJoint<BallJoint>;
template class AxisJoint<SliderJoint>;

}  // namespace pelk
