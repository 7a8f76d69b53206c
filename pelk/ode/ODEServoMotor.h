#pragma once

#include "pelk/ServoMotor.h"

namespace pelk {

class ODEServoMotor : public ServoMotor {
public:
    ODEServoMotor(Joint* joint, int axis, ServoMode mode, float gain);

    // Wakes the joint's solids and sets the axis drive speed to
    // gain * (target - position).
    void update() override;
    void setDriveSpeed(float speed) override;
    void setDriveForce(float force) override;
};

}  // namespace pelk
