#pragma once

#include "pelk/motors/ServoMotor.h"

namespace pelk {

// A servo motor that drives its axis through the Joint interface alone, so
// every engine whose joints have axis drives can use it as it is.
class JointServoMotor : public ServoMotor {
public:
    JointServoMotor(Joint* joint, int axis, ServoMode mode, float gain);

    // Wakes the joint's solids and sets the axis drive speed to
    // gain * (target - position).
    void update() override;
    void setDriveSpeed(float speed) override;
    void setDriveForce(float force) override;
};

}  // namespace pelk
