// The joint factories of BulletSimulator. Each refuses, with an error line and
// a null result, what the layer refuses on every engine: a joint without two
// solids of this simulator, of a solid with itself, between two static
// solids, and a hinge-2 without two dynamic solids. The lines are ODE's, under
// this class's name.
#include <string>

#include "pelk/bullet/BulletSimulator.h"
#include "pelk/bullet/BulletSolid.h"
#include "pelk/bullet/joints/BulletAngularJoint.h"
#include "pelk/bullet/joints/BulletFixedJoint.h"
#include "pelk/bullet/joints/BulletSliderJoint.h"
#include "pelk/log/Log.h"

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
    std::string problem;
    // Nothing is looked at through the solid pointers once the world is gone:
    // the solids went with it.
    auto* b1 = world_ ? dynamic_cast<BulletSolid*>(s1) : nullptr;
    auto* b2 = world_ ? dynamic_cast<BulletSolid*>(s2) : nullptr;
    if (!world_) {
        problem = "The simulator's resources are released";
    } else if (s1 == nullptr || s2 == nullptr) {
        problem = "A joint needs two solids";
    } else if (b1 == nullptr || b2 == nullptr) {
        problem = "A solid does not belong to a Bullet simulator";
    } else if (&b1->getSimulator() != this || &b2->getSimulator() != this) {
        problem = "A solid belongs to another simulator";
    } else if (s1 == s2) {
        problem = "A joint cannot join a solid to itself";
    } else if (s1->isStatic() && s2->isStatic()) {
        problem = "A joint between two static solids constrains nothing";
    } else if (needsTwoBodies && (s1->isStatic() || s2->isStatic())) {
        problem = "A hinge-2 joint needs two dynamic solids";
    }
    if (problem.empty()) {
        return true;
    }
    logError(where, problem + "; no joint created");
    return false;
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
