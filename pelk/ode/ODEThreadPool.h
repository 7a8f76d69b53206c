#pragma once

#include <ode/ode.h>

namespace pelk {

// The threads an ODE world steps on: ODE's own threading implementation
// served by a pool of its own threads. With more than one, the world step
// runs the stages of each island's solver on all of them; islands are still
// taken one at a time, because quick step reorders constraints with the one
// random generator of the process, and islands solved side by side would
// draw from it in an order that changes from run to run. One island at a
// time, the draws and the sums come in the same order at every count, so the
// results are the same bit for bit.
class ODEThreadPool {
public:
    // No pool and no threads when `threads` is 1 or less: the world steps on
    // the caller's thread as it does by default.
    explicit ODEThreadPool(int threads);
    ~ODEThreadPool();
    ODEThreadPool(const ODEThreadPool&) = delete;
    ODEThreadPool& operator=(const ODEThreadPool&) = delete;

    // The world's steps use the pool from now on (nothing when it has none).
    void serve(dWorldID world) const;
    // The world steps on its caller's thread again; needed before the world
    // or the pool is destroyed.
    void release(dWorldID world) const;

    int getThreads() const { return threads; }

private:
    int threads = 1;
    dThreadingImplementationID implementation = nullptr;
    dThreadingThreadPoolID pool = nullptr;
};

}  // namespace pelk
