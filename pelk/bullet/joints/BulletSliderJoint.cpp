/*
 * Drives a Bullet constraint as a slider whose one free degree of freedom is linear x (dof 0). The
 * constructor sets the frame, frees that dof and sets the default coefficients. writeSetting sends
 * every axis setting to that dof, and readMotion reads its slide position or rate; both ignore the
 * axis index.
 */
#include "pelk/bullet/joints/BulletSliderJoint.h"

#include "pelk/world/Solid.h"

namespace pelk {

namespace {
constexpr int kSlide = 0;  // linear x

const JointNames kNames("BulletSliderJoint");
}  // namespace

BulletSliderJoint::BulletSliderJoint(BulletHost& simulator, Solid* s1, Solid* s2, const Vec3& axis)
    : AxisJoint<SliderJoint>(kNames, s1, s2, axis) {
    // The frame sits at frameOrigin of the two solids, with its first direction along the slider's
    // axis 0.
    attach(simulator, s1, s2, jointFrame(frameOrigin(s1, s2), getAxis(0), Vec3()));
    freeAxis(kSlide);
    // Default coefficients of 0.5, set through the AxisJoint layer.
    AxisJoint<SliderJoint>::setKd(0.5f);
    AxisJoint<SliderJoint>::setKs(0.5f);
}

void BulletSliderJoint::writeSetting(AxisSetting what, int /*axis*/, float value, float high) {
    switch (what) {
        case AxisSetting::STIFFNESS:
            writeStopCoefficients(kSlide, value);
            writeDriveSoftness(kSlide, value);
            break;
        case AxisSetting::BOUNCE:
            writeBounce(kSlide, value);
            break;
        // For example, limits low -1 and high 2 become stops from -2 to 1.
        case AxisSetting::LIMITS:
            // Bullet measures solid 2 from solid 1: the limits turn round.
            setStops(kSlide, -high, -value);
            break;
        case AxisSetting::DRIVE_SPEED:
            writeDriveSpeed(kSlide, value);
            break;
        case AxisSetting::DRIVE_FORCE:
            writeDriveForce(kSlide, value);
            break;
    }
}

float BulletSliderJoint::readMotion(AxisReading what, int /*axis*/) {
    return what == AxisReading::POSITION ? slide(0) : slideRate(0);
}

void BulletSliderJoint::updateBreakState() {
    reportLoad(measureLoad(getBreakMode()));
}

Vec3 BulletSliderJoint::getWorldAxis(int axis) const {
    return frameAxis(axis, 0, SliderJoint::getWorldAxis(axis));
}

}  // namespace pelk
