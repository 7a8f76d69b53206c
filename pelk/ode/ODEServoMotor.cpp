/*
 * Only passes its arguments to JointServoMotor; all of its behaviour is the shared one.
 */
#include "pelk/ode/ODEServoMotor.h"

namespace pelk {

ODEServoMotor::ODEServoMotor(Joint* joint, int axis, ServoMode mode, float gain)
    : JointServoMotor(joint, axis, mode, gain) {}

}  // namespace pelk
