// The joint factories of ODESimulator. Each refuses, with an error line and a
// null result, a joint that ODE cannot build sound: it would otherwise abort
// in one of ODE's checks, or build a joint that constrains nothing.
#include "pelk/ode/ODESimulator.h"
#include "pelk/ode/ODESolid.h"
#include "pelk/ode/joints/ODEAngularJoint.h"
#include "pelk/ode/joints/ODEFixedJoint.h"
#include "pelk/ode/joints/ODESliderJoint.h"
#include "pelk/rules/SimulatorInput.h"

namespace pelk {

namespace {

enum class BodyNeed { AT_LEAST_ONE, BOTH };

// Checks that a joint of this kind can join s1 and s2 in `world`; reports the
// reason under `where` when it cannot.
bool canJoin(const char* where, dWorldID world, Solid* s1, Solid* s2, BodyNeed need) {
    const bool released = world == nullptr;
    const char* foreign = nullptr;
    if (!released && s1 != nullptr && s2 != nullptr &&
        (dynamic_cast<ODESolid*>(s1) == nullptr || dynamic_cast<ODESolid*>(s2) == nullptr)) {
        foreign = "A solid does not belong to an ODE simulator";
    }
    return checkJoin(where, released, s1, s2, foreign, need == BodyNeed::BOTH);
}

// Anchors and axes are measured against the solids' current poses, so a pose
// written since the last step reaches ODE first. The mark stays for advance.
void pushPendingPose(Solid* solid) {
    if (solid->getTransform().modified) {
        static_cast<ODESolid*>(solid)->applyTransformToEngine();
    }
}

}  // namespace

Joint* ODESimulator::createHingeJoint(Solid* s1, Solid* s2, const Point3& anchor,
                                      const Vec3& axis) {
    if (!canJoin("pelk::ODESimulator::createHingeJoint", getWorldID(), s1, s2,
                 BodyNeed::AT_LEAST_ONE)) {
        return nullptr;
    }
    pushPendingPose(s1);
    pushPendingPose(s2);
    Joint* joint = new ODEHingeJoint(getWorldID(), s1, s2, anchor, axis);
    registerJoint(joint);
    return joint;
}

Joint* ODESimulator::createUniversalJoint(Solid* s1, Solid* s2, const Point3& anchor,
                                          const Vec3& axis0, const Vec3& axis1) {
    if (!canJoin("pelk::ODESimulator::createUniversalJoint", getWorldID(), s1, s2,
                 BodyNeed::AT_LEAST_ONE)) {
        return nullptr;
    }
    pushPendingPose(s1);
    pushPendingPose(s2);
    Joint* joint = new ODEUniversalJoint(getWorldID(), s1, s2, anchor, axis0, axis1);
    registerJoint(joint);
    return joint;
}

Joint* ODESimulator::createBallJoint(Solid* s1, Solid* s2, const Point3& anchor, const Vec3& axis0,
                                     const Vec3& axis1, const Vec3& axis2) {
    if (!canJoin("pelk::ODESimulator::createBallJoint", getWorldID(), s1, s2,
                 BodyNeed::AT_LEAST_ONE)) {
        return nullptr;
    }
    pushPendingPose(s1);
    pushPendingPose(s2);
    Joint* joint = new ODEBallJoint(getWorldID(), s1, s2, anchor, axis0, axis1, axis2);
    registerJoint(joint);
    return joint;
}

Joint* ODESimulator::createSliderJoint(Solid* s1, Solid* s2, const Vec3& axis) {
    if (!canJoin("pelk::ODESimulator::createSliderJoint", getWorldID(), s1, s2,
                 BodyNeed::AT_LEAST_ONE)) {
        return nullptr;
    }
    pushPendingPose(s1);
    pushPendingPose(s2);
    Joint* joint = new ODESliderJoint(getWorldID(), s1, s2, axis);
    registerJoint(joint);
    return joint;
}

Joint* ODESimulator::createHinge2Joint(Solid* s1, Solid* s2, const Point3& anchor,
                                       const Vec3& axis0, const Vec3& axis1) {
    if (!canJoin("pelk::ODESimulator::createHinge2Joint", getWorldID(), s1, s2, BodyNeed::BOTH)) {
        return nullptr;
    }
    pushPendingPose(s1);
    pushPendingPose(s2);
    Joint* joint = new ODEHinge2Joint(getWorldID(), s1, s2, anchor, axis0, axis1);
    registerJoint(joint);
    return joint;
}

Joint* ODESimulator::createFixedJoint(Solid* s1, Solid* s2) {
    if (!canJoin("pelk::ODESimulator::createFixedJoint", getWorldID(), s1, s2,
                 BodyNeed::AT_LEAST_ONE)) {
        return nullptr;
    }
    pushPendingPose(s1);
    pushPendingPose(s2);
    Joint* joint = new ODEFixedJoint(getWorldID(), s1, s2);
    registerJoint(joint);
    return joint;
}

}  // namespace pelk
