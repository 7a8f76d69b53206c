#pragma once

#include "pelk/motors/Motor.h"
#include "pelk/motors/ServoMode.h"

namespace pelk {

// Drives one axis of a joint towards a target angle (degrees) or distance by
// setting the axis drive's speed in proportion to the remaining error. The
// engine side implements update.
class ServoMotor : public Motor {
public:
    ServoMotor(Joint* joint, int axis, ServoMode mode, float gain);

    bool drivesJoint(Joint* joint) const override;
    // True for both solids of the joint, so that destroying either solid
    // takes the servo with it.
    bool drivesSolid(Solid* solid) const override;
    // The target, the drive speed and the drive force.
    void captureState(StateValues& values) const override;
    void restoreState(const StateValues& values) override;

    virtual void setTarget(float target);
    // A point between the joint's recorded limits of the axis; the whole
    // value is scaled by 0.99 to stay just inside them.
    virtual void setTargetFraction(float fraction);
    virtual void setDriveSpeed(float speed);
    virtual void setDriveForce(float force);

    Joint* getJoint() const { return joint_; }
    ServoMode getMode() const { return mode_; }
    int getAxis() const { return axis_; }
    float getTarget() const { return target_; }
    float getDriveSpeed() const { return driveSpeed_; }
    float getDriveForce() const { return driveForce_; }
    float getGain() const { return gain_; }

protected:
    Joint* joint_;
    ServoMode mode_;
    int axis_;
    float target_ = 0.0f;
    float driveSpeed_ = 0.0f;
    float driveForce_ = 0.0f;
    float gain_;
};

}  // namespace pelk
