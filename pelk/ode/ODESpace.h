#pragma once

#include <ode/ode.h>

#include "pelk/world/Space.h"

namespace pelk {

// A simple ODE space nested in a parent space. The ODE space is not destroyed
// here: it goes with the root space when the simulator releases its world.
class ODESpace : public Space {
public:
    explicit ODESpace(dSpaceID parent);

    dSpaceID getSpaceID() const { return spaceID_; }

private:
    dSpaceID spaceID_;
};

}  // namespace pelk
