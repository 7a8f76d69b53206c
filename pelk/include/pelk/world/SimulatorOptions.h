#pragma once

#include "pelk/world/PhysicsEngine.h"
#include "pelk/world/RootSpace.h"

namespace pelk {

// How a new simulator is built (see makeSimulator).
struct SimulatorOptions {
    PhysicsEngine engine = ENGINE_ODE;
    RootSpace rootSpace = RootSpace::HASH;

    // The options the environment names: the engine from PELK_ENGINE and the
    // root space from PELK_SPACE, each with its default when unset.
    static SimulatorOptions fromEnvironment();
};

}  // namespace pelk
