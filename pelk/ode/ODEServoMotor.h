#pragma once

#include "pelk/motors/JointServoMotor.h"

namespace pelk {

// The servo motor of an ODE simulator: ODE's joints drive their axes through
// the Joint interface, so it is the shared one as it is.
class ODEServoMotor : public JointServoMotor {
public:
    ODEServoMotor(Joint* joint, int axis, ServoMode mode, float gain);
};

}  // namespace pelk
