#include "pelk/ode/ODEThreadPool.h"

namespace pelk {

ODEThreadPool::ODEThreadPool(int threads) {
    if (threads <= 1) {
        return;
    }
    implementation = dThreadingAllocateMultiThreadedImplementation();
    if (implementation == nullptr) {
        return;
    }
    // The caller's thread waits while the pool's threads do the work, so the
    // pool holds them all. Each gets ODE's data for a thread, as the
    // caller's has.
    pool =
        dThreadingAllocateThreadPool(static_cast<unsigned>(threads), 0, dAllocateMaskAll, nullptr);
    if (pool == nullptr) {
        dThreadingFreeImplementation(implementation);
        implementation = nullptr;
        return;
    }
    dThreadingThreadPoolServeMultiThreadedImplementation(pool, implementation);
    this->threads = threads;
}

ODEThreadPool::~ODEThreadPool() {
    if (implementation == nullptr) {
        return;
    }
    dThreadingImplementationShutdownProcessing(implementation);
    dThreadingFreeThreadPool(pool);
    dThreadingFreeImplementation(implementation);
}

void ODEThreadPool::serve(dWorldID world) const {
    if (implementation == nullptr) {
        return;
    }
    dWorldSetStepThreadingImplementation(
        world, dThreadingImplementationGetFunctions(implementation), implementation);
    dWorldSetStepIslandsProcessingMaxThreadCount(world, 1);
}

void ODEThreadPool::release(dWorldID world) const {
    if (implementation != nullptr) {
        dWorldSetStepThreadingImplementation(world, nullptr, nullptr);
    }
}

}  // namespace pelk
