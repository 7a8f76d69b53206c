/*
 * Builds an ODE fixed joint that locks the solids' current relative pose, and reports its load for
 * breaking.
 */
#include "pelk/ode/joints/ODEFixedJoint.h"

namespace pelk {

ODEFixedJoint::ODEFixedJoint(dWorldID world, Solid* s1, Solid* s2) : FixedJoint(s1, s2) {
    attach(dJointCreateFixed(world, nullptr), s1, s2);
    dJointSetFixed(joint);
    watchFeedback();
}

void ODEFixedJoint::updateBreakState() {
    reportLoad(measureLoad(getBreakMode()));
}

}  // namespace pelk
