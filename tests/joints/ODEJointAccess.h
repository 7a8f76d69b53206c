#pragma once

#include <ode/ode.h>

#include "pelk/joints/Joint.h"
#include "pelk/ode/ODESolid.h"
#include "pelk/ode/joints/ODEJoint.h"
#include "pelk/world/Solid.h"

namespace pelk {

// The ODE joint behind a joint (for the ball joint, the ball itself) and the
// ODE body of a solid (null while static), for the tests of ODE's mapping.
inline dJointID idOf(Joint* joint) {
    auto* odeJoint = dynamic_cast<ODEJoint*>(joint);
    return odeJoint != nullptr ? odeJoint->getJointID() : nullptr;
}

inline dBodyID bodyOf(Solid* solid) {
    auto* odeSolid = dynamic_cast<ODESolid*>(solid);
    return odeSolid != nullptr ? odeSolid->getBodyID() : nullptr;
}

}  // namespace pelk
