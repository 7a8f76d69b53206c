#include "pelk/ode/joints/ODESliderJoint.h"

namespace pelk {

ODESliderJoint::ODESliderJoint(dWorldID world, Solid* s1, Solid* s2, const Vec3& axis)
    : SliderJoint(s1, s2, axis) {
    attach(dJointCreateSlider(world, nullptr), s1, s2);
    const Vec3 a = odeAxis(getAxis(0));
    dJointSetSliderAxis(joint, a.x, a.y, a.z);
    writeFudgeFactor(joint, dJointSetSliderParam, 1);
    ODESliderJoint::setKd(0.5f);
    writeBounce(joint, dJointSetSliderParam, 1, 0.5f);
    SliderJoint::setKs(0.5f);
    watchFeedback();
}

void ODESliderJoint::setKd(float kd) {
    if (!checkCoefficient("pelk::ODESliderJoint::setKd", "Stop stiffness", kd)) {
        return;
    }
    writeStopCoefficients(joint, dJointSetSliderParam, 1, kd);
    SliderJoint::setKd(kd);
}

void ODESliderJoint::setKs(float ks) {
    if (!checkCoefficient("pelk::ODESliderJoint::setKs", "Stop bounce", ks)) {
        return;
    }
    writeBounce(joint, dJointSetSliderParam, 1, ks);
    SliderJoint::setKs(ks);
}

void ODESliderJoint::updateBreakState() {
    reportLoad(measureLoad(getBreakMode()));
}

void ODESliderJoint::setAxisLimits(float low, float high, int axis) {
    if (!checkLimits("pelk::ODESliderJoint::setAxisLimits", low, high, axis)) {
        return;
    }
    writeStops(joint, dJointSetSliderParam, 0, low, high);
    SliderJoint::setAxisLimits(low, high, axis);
}

// ODE's slider queries dereference the first body without checking it.
float ODESliderJoint::getSlideDistance(int /*axis*/) {
    return hasBody(joint) ? static_cast<float>(dJointGetSliderPosition(joint)) : 0.0f;
}

float ODESliderJoint::getSlideSpeed(int /*axis*/) {
    return hasBody(joint) ? static_cast<float>(dJointGetSliderPositionRate(joint)) : 0.0f;
}

void ODESliderJoint::setAxisDriveSpeed(int axis, float speed) {
    if (checkDriveSpeed("pelk::ODESliderJoint::setAxisDriveSpeed", speed, axis)) {
        dJointSetSliderParam(joint, dParamVel, speed);
    }
}

void ODESliderJoint::setAxisDriveForce(int axis, float maxForce) {
    if (checkDriveValue("pelk::ODESliderJoint::setAxisDriveForce", "Drive force", maxForce, axis)) {
        dJointSetSliderParam(joint, dParamFMax, maxForce);
    }
}

Vec3 ODESliderJoint::getWorldAxis(int axis) const {
    if (axis != 0) {
        return SliderJoint::getWorldAxis(axis);
    }
    return readAxis(dJointGetSliderAxis, SliderJoint::getWorldAxis(axis));
}

}  // namespace pelk
