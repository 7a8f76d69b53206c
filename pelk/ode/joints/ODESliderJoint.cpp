/*
 * Implements the ODE slider. writeSetting and readMotion override AxisJoint hooks, and values pass
 * between them and ODE unconverted. The constructor creates and attaches the slider and sets its
 * axis. It then writes the fudge factor, sets the default stiffness and bounce through the base,
 * and finally starts feedback.
 */
#include "pelk/ode/joints/ODESliderJoint.h"

namespace pelk {

namespace {
const JointNames kNames("ODESliderJoint");
}  // namespace

ODESliderJoint::ODESliderJoint(dWorldID world, Solid* s1, Solid* s2, const Vec3& axis)
    : AxisJoint<SliderJoint>(kNames, s1, s2, axis) {
    attach(dJointCreateSlider(world, nullptr), s1, s2);
    // A slider takes no anchor; its axis is reversed when the bodies are swapped.
    const Vec3 a = odeAxis(getAxis(0));
    dJointSetSliderAxis(joint, a.x, a.y, a.z);
    writeFudgeFactor(joint, dJointSetSliderParam, 1);
    AxisJoint<SliderJoint>::setKd(0.5f);
    AxisJoint<SliderJoint>::setKs(0.5f);
    watchFeedback();
}

void ODESliderJoint::writeSetting(AxisSetting what, int /*axis*/, float value, float high) {
    // The axis argument is ignored because the slider has only parameter group 0.
    switch (what) {
        case AxisSetting::STIFFNESS:
            // Count 1 means only group 0 is written.
            writeStopCoefficients(joint, dJointSetSliderParam, 1, value);
            break;
        case AxisSetting::BOUNCE:
            writeBounce(joint, dJointSetSliderParam, 1, value);
            break;
        case AxisSetting::LIMITS:
            // value is the low stop and high the high stop, both lengths along the axis.
            writeStops(joint, dJointSetSliderParam, 0, value, high);
            break;
        case AxisSetting::DRIVE_SPEED:
            dJointSetSliderParam(joint, dParamVel, value);
            break;
        case AxisSetting::DRIVE_FORCE:
            dJointSetSliderParam(joint, dParamFMax, value);
            break;
    }
}

// ODE's slider queries dereference the first body without checking it.
float ODESliderJoint::readMotion(AxisReading what, int /*axis*/) {
    if (!hasBody(joint)) {
        return 0.0f;
    }
    // Any reading other than POSITION returns the rate of change of position.
    return static_cast<float>(what == AxisReading::POSITION ? dJointGetSliderPosition(joint)
                                                            : dJointGetSliderPositionRate(joint));
}

void ODESliderJoint::updateBreakState() {
    reportLoad(measureLoad(getBreakMode()));
}

Vec3 ODESliderJoint::getWorldAxis(int axis) const {
    // ODE holds only axis 0; other axis values come from SliderJoint.
    if (axis != 0) {
        return SliderJoint::getWorldAxis(axis);
    }
    return readAxis(dJointGetSliderAxis, SliderJoint::getWorldAxis(axis));
}

}  // namespace pelk
