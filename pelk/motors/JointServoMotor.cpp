#include "pelk/motors/JointServoMotor.h"

#include "pelk/joints/Joint.h"

namespace pelk {

JointServoMotor::JointServoMotor(Joint* joint, int axis, ServoMode mode, float gain)
    : ServoMotor(joint, axis, mode, gain) {}

void JointServoMotor::update() {
    // Woken every step, so the drive acts and the solids never fall asleep
    // while the servo exists.
    joint_->wakeSolids();
    float position = 0.0f;
    if (mode_ == ANGULAR_SERVO) {
        position = joint_->getAngle(axis_);
    } else if (mode_ == LINEAR_SERVO) {
        position = joint_->getSlideDistance(axis_);
    } else {
        return;
    }
    joint_->setAxisDriveSpeed(axis_, gain_ * (target_ - position));
}

void JointServoMotor::setDriveSpeed(float speed) {
    joint_->setAxisDriveSpeed(axis_, speed);
    ServoMotor::setDriveSpeed(speed);
}

void JointServoMotor::setDriveForce(float force) {
    joint_->setAxisDriveForce(axis_, force);
    ServoMotor::setDriveForce(force);
}

}  // namespace pelk
