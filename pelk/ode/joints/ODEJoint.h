#pragma once

#include <ode/ode.h>

#include "pelk/blueprint/JointData.h"
#include "pelk/math/AngleUnits.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"

namespace pelk {

class Solid;

// The ODE part every ODE joint object has: the ODE joint, built in the
// simulator's world with no joint group, and the feedback record through which
// ODE reports the forces the joint applied in the last step it processed.
//
// The helpers below keep the layer's units and conventions in one place:
// degrees cross the layer's interface and radians go to ODE.
class ODEJoint {
public:
    virtual ~ODEJoint();

    ODEJoint(const ODEJoint&) = delete;
    ODEJoint& operator=(const ODEJoint&) = delete;

    dJointID getJointID() const { return joint; }
    const dJointFeedback& getFeedback() const { return feedback; }
    // Puts back the feedback of an earlier step (a restored state's), which
    // the breaking rule judges at the next step.
    void restoreFeedback(const dJointFeedback& earlier) { feedback = earlier; }

protected:
    using ParamSetter = void (*)(dJointID, int, dReal);

    ODEJoint() = default;

    // Creates nothing itself: the kind's constructor creates the ODE joint
    // with its own create call and hands it here to be attached to the bodies
    // of s1 and s2 (none for a static solid).
    //
    // ODE's own handling of a joint whose first body is missing mirrors the
    // limits and drives of hinges against their angles, freezes universal
    // joints and scrambles the angular motor. So when solid 1 is static the
    // dynamic body goes first instead (`swapped`), and the kinds present
    // their axes to ODE from solid 2's side: every axis reversed, and axes
    // fixed to one solid exchanged with those fixed to the other. Angles,
    // limits and drives then mean the same as with two dynamic solids.
    void attach(dJointID created, Solid* s1, Solid* s2);
    bool isSwapped() const { return swapped; }
    // The ODE parameter group (and ODE axis) of one of `count` axes: taken
    // from the other end when the bodies are swapped.
    int odeGroup(int axis, int count) const { return swapped ? count - 1 - axis : axis; }
    // The axis as ODE gets it: reversed when the bodies are swapped.
    Vec3 odeAxis(const Vec3& axis) const {
        return swapped ? Vec3{-axis.x, -axis.y, -axis.z} : axis;
    }
    using VectorGetter = void (*)(dJointID, dVector3);
    // An anchor or axis as ODE holds it now, or the fallback when the joint
    // has no body left (ODE's getters then leave their result unwritten).
    // Axes are turned back the way odeAxis turned them.
    Point3 readAnchor(VectorGetter get, const Point3& fallback) const;
    Vec3 readAxis(VectorGetter get, const Vec3& fallback) const;
    // An axis of `id`, which must have a body.
    Vec3 readAxis(dJointID id, VectorGetter get) const;

    // Starts reporting feedback; the last step of every construction.
    void watchFeedback();

    // |f1| + |t1| + |f2| + |t2| of the last processed step for the two
    // breakable modes, 0 otherwise (nothing is measured then).
    float measureLoad(JointBreakMode mode) const;

    // ODE's queries need at least one body; a joint whose bodies are gone (a
    // solid made static) answers 0 instead.
    static bool hasBody(dJointID id);

    // Parameter groups: 0 is the first axis, 1 the second (+0x100) and 2 the
    // third (+0x200).
    static int param(int parameter, int group) { return parameter + group * dParamGroup; }

    // Stop error correction and softness from kd, for groups 0..count-1, in
    // the order all stop ERPs, all stop CFMs, all CFMs.
    static void writeStopCoefficients(dJointID id, ParamSetter set, int count, float kd);
    static void writeBounce(dJointID id, ParamSetter set, int count, float ks);
    static void writeFudgeFactor(dJointID id, ParamSetter set, int count);
    // Writes the pair twice, so any pair with low <= high takes effect
    // whatever pair ODE held before.
    static void writeStops(dJointID id, ParamSetter set, int group, dReal low, dReal high);

    static float stopERP(float kd) { return 0.7f * kd + 0.2f; }
    static float stopCFM(float kd) { return 0.1f - 0.099999994f * kd; }

    dJointID joint = nullptr;
    dJointFeedback feedback{};

private:
    bool swapped = false;
};

}  // namespace pelk
