/*
 * Holds the ODE plumbing that every joint kind shares. It finds the ODE bodies of two solids and
 * attaches a created joint to them. It reads anchors and axes back, falling back when no body
 * remains, and folds the feedback record into one load figure. Its parameter writers loop over
 * groups through a setter function the caller passes in, so each kind reuses the same loops with
 * its own dJointSet...Param.
 */
#include "pelk/ode/joints/ODEJoint.h"

#include <cmath>

#include "pelk/ode/ODESolid.h"
#include "pelk/world/Solid.h"

namespace pelk {

namespace {

// Gives nullptr for a solid that is not an ODESolid, which attach then treats as having no body.
dBodyID bodyOf(Solid* solid) {
    auto* odeSolid = dynamic_cast<ODESolid*>(solid);
    return odeSolid != nullptr ? odeSolid->getBodyID() : nullptr;
}

// Euclidean length; (3, 4, 0) gives 5.
float length(const dVector3 v) {
    return static_cast<float>(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
}

}  // namespace

ODEJoint::~ODEJoint() {
    // A joint whose construction never reached attach has no ODE joint to destroy.
    if (joint != nullptr) {
        dJointDestroy(joint);
    }
}

void ODEJoint::attach(dJointID created, Solid* s1, Solid* s2) {
    joint = created;
    const dBodyID b1 = bodyOf(s1);
    const dBodyID b2 = bodyOf(s2);
    // With neither body present, the else branch attaches two nullptrs and nothing is swapped.
    swapped = b1 == nullptr && b2 != nullptr;
    if (swapped) {
        dJointAttach(joint, b2, nullptr);
    } else {
        dJointAttach(joint, b1, b2);
    }
}

Point3 ODEJoint::readAnchor(VectorGetter get, const Point3& fallback) const {
    if (!hasBody(joint)) {
        return fallback;
    }
    dVector3 v;
    get(joint, v);
    return Point3(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

Vec3 ODEJoint::readAxis(VectorGetter get, const Vec3& fallback) const {
    return hasBody(joint) ? readAxis(joint, get) : fallback;
}

Vec3 ODEJoint::readAxis(dJointID id, VectorGetter get) const {
    dVector3 v;
    get(id, v);
    // Reversing an axis twice restores it, so odeAxis turns ODE's axis back into the layer's.
    return odeAxis(
        Vec3(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])));
}

void ODEJoint::watchFeedback() {
    dJointSetFeedback(joint, &feedback);
}

float ODEJoint::measureLoad(JointBreakMode mode) const {
    if (mode != THRESHOLD_MODE && mode != ACCUMULATED_MODE) {
        return 0.0f;
    }
    // Forces and torques are summed unweighted into one figure.
    return length(feedback.f1) + length(feedback.t1) + length(feedback.f2) + length(feedback.t2);
}

bool ODEJoint::hasBody(dJointID id) {
    // Either body is enough: after a swap the dynamic body sits in slot 0 and slot 1 is empty.
    return dJointGetBody(id, 0) != nullptr || dJointGetBody(id, 1) != nullptr;
}

void ODEJoint::writeStopCoefficients(dJointID id, ParamSetter set, int count, float kd) {
    // For kd 1 the stop ERP is 0.9 and the CFM about 7e-9; for kd 0 they are 0.2 and 0.1.
    for (int group = 0; group < count; ++group) {
        set(id, param(dParamStopERP, group), stopERP(kd));
    }
    for (int group = 0; group < count; ++group) {
        set(id, param(dParamStopCFM, group), stopCFM(kd));
    }
    for (int group = 0; group < count; ++group) {
        set(id, param(dParamCFM, group), stopCFM(kd));
    }
}

void ODEJoint::writeBounce(dJointID id, ParamSetter set, int count, float ks) {
    for (int group = 0; group < count; ++group) {
        set(id, param(dParamBounce, group), ks);
    }
}

void ODEJoint::writeFudgeFactor(dJointID id, ParamSetter set, int count) {
    for (int group = 0; group < count; ++group) {
        set(id, param(dParamFudgeFactor, group), 0.001f);
    }
}

void ODEJoint::writeStops(dJointID id, ParamSetter set, int group, dReal low, dReal high) {
    for (int pass = 0; pass < 2; ++pass) {
        set(id, param(dParamLoStop, group), low);
        set(id, param(dParamHiStop, group), high);
    }
}

}  // namespace pelk
