#include "pelk/bullet/BulletFixedJoint.h"

#include "pelk/Solid.h"

namespace pelk {

BulletFixedJoint::BulletFixedJoint(BulletSimulator& simulator, Solid* s1, Solid* s2)
    : FixedJoint(s1, s2) {
    // The frame sits midway between the solids, where the load it measures
    // makes sense for both.
    const Point3 p1 = s1->getPosition();
    const Point3 p2 = s2->getPosition();
    const Point3 middle{(p1.x + p2.x) * 0.5f, (p1.y + p2.y) * 0.5f, (p1.z + p2.z) * 0.5f};
    attach(simulator, s1, s2, jointFrame(middle, Vec3(1, 0, 0), Vec3(0, 0, 1)));
}

void BulletFixedJoint::updateBreakState() {
    reportLoad(measureLoad(getBreakMode()));
}

}  // namespace pelk
