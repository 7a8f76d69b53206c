#pragma once

#include "pelk/world/PhysicsEngine.h"
#include "pelk/world/RootSpace.h"
#include "pelk/world/ThreadCount.h"

namespace pelk {

// How a new simulator is built (see makeSimulator).
struct SimulatorOptions {
    PhysicsEngine engine = ENGINE_ODE;
    RootSpace rootSpace = RootSpace::HASH;
    // Threads a step may use (1 to kMaxThreads). The results are the same,
    // bit for bit, at every count. ODE solves each island on all of them;
    // Bullet, built here without a task scheduler, always steps on one. One
    // is the default everywhere: on a machine of two cores, two threads make
    // a falling pile's step slower, not faster (bench_threads).
    int threads = 1;

    // The options the environment names: the engine from PELK_ENGINE, the
    // root space from PELK_SPACE and the threads from PELK_THREADS, each with
    // its default when unset (`defaultThreads` for the threads).
    static SimulatorOptions fromEnvironment(int defaultThreads = 1);
};

}  // namespace pelk
