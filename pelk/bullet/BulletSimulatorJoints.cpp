// The joint factories of BulletSimulator. Each refuses, with an error line and
// a null result, what the layer refuses on every engine: a joint without two
// solids of this simulator, of a solid with itself, between two static
// solids, and a hinge-2 without two dynamic solids. The rules and their lines
// are the layer's (checkJoin), under this class's name.
#include "pelk/bullet/BulletSimulator.h"
#include "pelk/bullet/BulletSolid.h"
#include "pelk/bullet/joints/BulletAngularJoint.h"
#include "pelk/bullet/joints/BulletFixedJoint.h"
#include "pelk/bullet/joints/BulletSliderJoint.h"
#include "pelk/rules/SimulatorInput.h"

namespace pelk {

namespace {

// Anchors and axes are measured against the solids' current poses, so a pose
// written since the last step reaches Bullet first. The mark stays for
// advance.
void pushPendingPose(Solid* solid) {
    if (solid->getTransform().modified) {
        static_cast<BulletSolid*>(solid)->applyTransformToEngine();
    }
}

}  // namespace

bool BulletSimulator::canJoin(const char* where, Solid* s1, Solid* s2, bool needsTwoBodies) const {
    const bool released = !world_;
    const char* foreign = nullptr;
    if (!released && s1 != nullptr && s2 != nullptr) {
        auto* b1 = dynamic_cast<BulletSolid*>(s1);
        auto* b2 = dynamic_cast<BulletSolid*>(s2);
        if (b1 == nullptr || b2 == nullptr) {
            foreign = "A solid does not belong to a Bullet simulator";
        } else if (&b1->getSimulator() != this || &b2->getSimulator() != this) {
            foreign = "A solid belongs to another simulator";
        }
    }
    return checkJoin(where, released, s1, s2, foreign, needsTwoBodies);
}

Joint* BulletSimulator::createHingeJoint(Solid* s1, Solid* s2, const Point3& anchor,
                                         const Vec3& axis) {
    if (!canJoin("pelk::BulletSimulator::createHingeJoint", s1, s2, false)) {
        return nullptr;
    }
    pushPendingPose(s1);
    pushPendingPose(s2);
    Joint* joint = new BulletHingeJoint(*this, s1, s2, anchor, axis);
    registerJoint(joint);
    return joint;
}

Joint* BulletSimulator::createUniversalJoint(Solid* s1, Solid* s2, const Point3& anchor,
                                             const Vec3& axis0, const Vec3& axis1) {
    if (!canJoin("pelk::BulletSimulator::createUniversalJoint", s1, s2, false)) {
        return nullptr;
    }
    pushPendingPose(s1);
    pushPendingPose(s2);
    Joint* joint = new BulletUniversalJoint(*this, s1, s2, anchor, axis0, axis1);
    registerJoint(joint);
    return joint;
}

Joint* BulletSimulator::createBallJoint(Solid* s1, Solid* s2, const Point3& anchor,
                                        const Vec3& axis0, const Vec3& axis1, const Vec3& axis2) {
    if (!canJoin("pelk::BulletSimulator::createBallJoint", s1, s2, false)) {
        return nullptr;
    }
    pushPendingPose(s1);
    pushPendingPose(s2);
    Joint* joint = new BulletBallJoint(*this, s1, s2, anchor, axis0, axis1, axis2);
    registerJoint(joint);
    return joint;
}

Joint* BulletSimulator::createSliderJoint(Solid* s1, Solid* s2, const Vec3& axis) {
    if (!canJoin("pelk::BulletSimulator::createSliderJoint", s1, s2, false)) {
        return nullptr;
    }
    pushPendingPose(s1);
    pushPendingPose(s2);
    Joint* joint = new BulletSliderJoint(*this, s1, s2, axis);
    registerJoint(joint);
    return joint;
}

Joint* BulletSimulator::createHinge2Joint(Solid* s1, Solid* s2, const Point3& anchor,
                                          const Vec3& axis0, const Vec3& axis1) {
    // Bullet could hold a wheel to the world, but a blueprint must build the
    // same on every engine: ODE cannot, so no engine does.
    if (!canJoin("pelk::BulletSimulator::createHinge2Joint", s1, s2, true)) {
        return nullptr;
    }
    pushPendingPose(s1);
    pushPendingPose(s2);
    Joint* joint = new BulletHinge2Joint(*this, s1, s2, anchor, axis0, axis1);
    registerJoint(joint);
    return joint;
}

Joint* BulletSimulator::createFixedJoint(Solid* s1, Solid* s2) {
    if (!canJoin("pelk::BulletSimulator::createFixedJoint", s1, s2, false)) {
        return nullptr;
    }
    pushPendingPose(s1);
    pushPendingPose(s2);
    Joint* joint = new BulletFixedJoint(*this, s1, s2);
    registerJoint(joint);
    return joint;
}

}  // namespace pelk
