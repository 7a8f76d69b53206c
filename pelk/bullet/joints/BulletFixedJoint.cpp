/*
 * Builds a constraint whose six dofs all stay locked, framed at frameOrigin with the world's x and
 * z axes.
 */
#include "pelk/bullet/joints/BulletFixedJoint.h"

namespace pelk {

BulletFixedJoint::BulletFixedJoint(BulletHost& simulator, Solid* s1, Solid* s2)
    : FixedJoint(s1, s2) {
    attach(simulator, s1, s2, jointFrame(frameOrigin(s1, s2), Vec3(1, 0, 0), Vec3(0, 0, 1)));
}

void BulletFixedJoint::updateBreakState() {
    reportLoad(measureLoad(getBreakMode()));
}

}  // namespace pelk
