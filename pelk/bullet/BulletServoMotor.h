#pragma once

#include "pelk/ServoMotor.h"

namespace pelk {

// The servo motor of a Bullet simulator. It works through the Joint
// interface only, so it does what the ODE one does.
class BulletServoMotor : public ServoMotor {
public:
    BulletServoMotor(Joint* joint, int axis, ServoMode mode, float gain);

    // Wakes the joint's solids and sets the axis drive speed to
    // gain * (target - position).
    void update() override;
    void setDriveSpeed(float speed) override;
    void setDriveForce(float force) override;
};

}  // namespace pelk
