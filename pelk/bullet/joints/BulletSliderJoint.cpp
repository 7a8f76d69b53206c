#include "pelk/bullet/joints/BulletSliderJoint.h"

#include "pelk/world/Solid.h"

namespace pelk {

namespace {
constexpr int kSlide = 0;  // linear x
}  // namespace

BulletSliderJoint::BulletSliderJoint(BulletHost& simulator, Solid* s1, Solid* s2, const Vec3& axis)
    : SliderJoint(s1, s2, axis) {
    attach(simulator, s1, s2, jointFrame(frameOrigin(s1, s2), getAxis(0), Vec3()));
    freeAxis(kSlide);
    BulletSliderJoint::setKd(0.5f);
    writeBounce(kSlide, 0.5f);
    SliderJoint::setKs(0.5f);
}

void BulletSliderJoint::setKd(float kd) {
    if (!checkCoefficient("pelk::BulletSliderJoint::setKd", "Stop stiffness", kd)) {
        return;
    }
    writeStopCoefficients(kSlide, kd);
    writeDriveSoftness(kSlide, kd);
    SliderJoint::setKd(kd);
}

void BulletSliderJoint::setKs(float ks) {
    if (!checkCoefficient("pelk::BulletSliderJoint::setKs", "Stop bounce", ks)) {
        return;
    }
    writeBounce(kSlide, ks);
    SliderJoint::setKs(ks);
}

void BulletSliderJoint::updateBreakState() {
    reportLoad(measureLoad(getBreakMode()));
}

void BulletSliderJoint::setAxisLimits(float low, float high, int axis) {
    if (!checkLimits("pelk::BulletSliderJoint::setAxisLimits", low, high, axis)) {
        return;
    }
    // Bullet measures solid 2 from solid 1: the limits turn round.
    setStops(kSlide, -high, -low);
    SliderJoint::setAxisLimits(low, high, axis);
}

float BulletSliderJoint::getSlideDistance(int /*axis*/) {
    return slide(0);
}

float BulletSliderJoint::getSlideSpeed(int /*axis*/) {
    return slideRate(0);
}

void BulletSliderJoint::setAxisDriveSpeed(int axis, float speed) {
    if (checkDriveSpeed("pelk::BulletSliderJoint::setAxisDriveSpeed", speed, axis)) {
        writeDriveSpeed(kSlide, speed);
    }
}

void BulletSliderJoint::setAxisDriveForce(int axis, float maxForce) {
    if (checkDriveValue("pelk::BulletSliderJoint::setAxisDriveForce", "Drive force", maxForce,
                        axis)) {
        writeDriveForce(kSlide, maxForce);
    }
}

Vec3 BulletSliderJoint::getWorldAxis(int axis) const {
    return frameAxis(axis, 0, SliderJoint::getWorldAxis(axis));
}

}  // namespace pelk
