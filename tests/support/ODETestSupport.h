#pragma once

#include <ode/ode.h>

#include "pelk/ode/ODESolid.h"
#include "pelk/world/Solid.h"

namespace pelktest {

// The ODE body of a solid (null while static), for the tests of ODE's own
// mapping.
inline dBodyID bodyOf(pelk::Solid* s) {
    return static_cast<pelk::ODESolid*>(s)->getBodyID();
}

inline double massOf(pelk::Solid* s) {
    dMass m;
    dMassSetZero(&m);
    dBodyGetMass(bodyOf(s), &m);
    return m.mass;
}

}  // namespace pelktest
