/*
 * Holds a joint, an axis and a gain, and turns a fraction of that axis's limit range into the
 * servo's target.
 */
#include "pelk/ServoMotor.h"

#include "pelk/Joint.h"

namespace pelk {

ServoMotor::ServoMotor(Joint* joint, int axis, ServoMode mode, float gain)
    : joint_(joint), mode_(mode), axis_(axis), gain_(gain) {}

bool ServoMotor::drivesJoint(Joint* joint) const {
    return joint == joint_;
}

bool ServoMotor::drivesSolid(Solid* solid) const {
    return solid != nullptr && joint_ != nullptr &&
           (solid == joint_->getSolid1() || solid == joint_->getSolid2());
}

void ServoMotor::setTargetFraction(float fraction) {
    const float low = joint_->getLowLimit(axis_);
    const float high = joint_->getHighLimit(axis_);
    // Trace: low -1, high 1 and fraction 1 give (-1 + 2 × 1) × 0.99 = 0.99, while fraction 0.5
    // gives 0.
    target_ = (low + (high - low) * fraction) * 0.99f;
}

}  // namespace pelk
