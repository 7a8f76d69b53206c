#pragma once

#include <ode/ode.h>

#include "pelk/joints/FixedJoint.h"
#include "pelk/ode/joints/ODEJoint.h"

namespace pelk {

// A fixed joint on ODE: it keeps the relative pose the solids have when it is
// built. It has no stops or drives, so kd, ks and limits are only recorded.
class ODEFixedJoint : public ODEJoint, public FixedJoint {
public:
    ODEFixedJoint(dWorldID world, Solid* s1, Solid* s2);
    ~ODEFixedJoint() override = default;

    void updateBreakState() override;
};

}  // namespace pelk
