/*
 * Holds a servo's target and drive settings. Every setter calls noteStateChange, and captureState
 * and restoreState exchange exactly three values in the order target, drive speed, drive force.
 */
#include "pelk/motors/ServoMotor.h"

#include "pelk/joints/Joint.h"

namespace pelk {

ServoMotor::ServoMotor(Joint* joint, int axis, ServoMode mode, float gain)
    : joint_(joint), mode_(mode), axis_(axis), gain_(gain) {}

bool ServoMotor::drivesJoint(Joint* joint) const {
    return joint == joint_;
}

// A null solid or a motor with no joint gives false.
bool ServoMotor::drivesSolid(Solid* solid) const {
    return solid != nullptr && joint_ != nullptr &&
           (solid == joint_->getSolid1() || solid == joint_->getSolid2());
}

void ServoMotor::setTarget(float target) {
    target_ = target;
    noteStateChange();
}

// Maps fraction 0 to the low limit and 1 to the high limit, then scales the result by 0.99 toward
// zero. With limits -90 and 90, a fraction of 1 gives 89.1.
void ServoMotor::setTargetFraction(float fraction) {
    const float low = joint_->getLowLimit(axis_);
    const float high = joint_->getHighLimit(axis_);
    target_ = (low + (high - low) * fraction) * 0.99f;
    noteStateChange();
}

void ServoMotor::setDriveSpeed(float speed) {
    driveSpeed_ = speed;
    noteStateChange();
}

void ServoMotor::setDriveForce(float force) {
    driveForce_ = force;
    noteStateChange();
}

void ServoMotor::captureState(StateValues& values) const {
    values = {target_, driveSpeed_, driveForce_};
}

// values must hold at least three entries. Only the drive setters mark a state change here.
void ServoMotor::restoreState(const StateValues& values) {
    target_ = values[0];
    // The drive settings reach the engine's joint as well: through the
    // setters, and only when they differ, as nothing else has changed them.
    if (values[1] != driveSpeed_) {
        setDriveSpeed(values[1]);
    }
    if (values[2] != driveForce_) {
        setDriveForce(values[2]);
    }
}

}  // namespace pelk
