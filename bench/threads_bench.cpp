// A falling pile stepped on one thread and on two, side by side: the same
// pile in two simulators, stepped alternately in one loop so that both meet
// the same machine load, each step timed by the wall clock (the pool's
// threads do the work while the caller waits, so a thread's CPU time would
// not show it). The step statistics split each step into collision, solver
// and the layer's own work. The two piles must end in the same poses: drift 0.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "PelkScene.h"
#include "PileLayout.h"
#include "pelk/debug/StepStatistics.h"
#include "pelk/math/Matrix44.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {

// The pile has begun to fall and collide when the timing starts.
constexpr int kWarmUpSteps = 60;
constexpr int kTimedSteps = 100;

struct Totals {
    double wallMicros = 0.0;
    double collisionMicros = 0.0;
    double solverMicros = 0.0;
    double layerMicros = 0.0;

    void add(double wall, const pelk::StepStatistics& s) {
        wallMicros += wall;
        collisionMicros += static_cast<double>(s.collisionNanoseconds) * 1e-3;
        solverMicros += static_cast<double>(s.solverNanoseconds) * 1e-3;
        layerMicros += static_cast<double>(s.layerNanoseconds) * 1e-3;
    }
};

double timedStep(pelk::Simulator& sim) {
    const auto start = std::chrono::steady_clock::now();
    sim.step();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

double ratio(double a, double b) {
    return b > 0.0 ? a / b : 0.0;
}

void BM_ThreadsPile(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const std::vector<BoxPose> poses = pileLayout(count);
    std::unique_ptr<pelk::Simulator> alone(buildPelkScene(poses, pelk::kDefaultRootSpaceKind, 1));
    std::unique_ptr<pelk::Simulator> shared(
        buildPelkScene(poses, pelk::kDefaultRootSpaceKind, threads));
    for (int i = 0; i < kWarmUpSteps; ++i) {
        alone->step();
        shared->step();
    }
    Totals one;
    Totals many;
    bool aloneFirst = true;
    for (auto _ : state) {
        if (aloneFirst) {
            one.add(timedStep(*alone), alone->getLastStepStatistics());
            many.add(timedStep(*shared), shared->getLastStepStatistics());
        } else {
            many.add(timedStep(*shared), shared->getLastStepStatistics());
            one.add(timedStep(*alone), alone->getLastStepStatistics());
        }
        aloneFirst = !aloneFirst;
    }
    double drift = 0.0;
    const std::vector<pelk::Solid*>& a = alone->getSolids();
    const std::vector<pelk::Solid*>& b = shared->getSolids();
    for (size_t i = 0; i < a.size(); ++i) {
        for (int k = 12; k < 15; ++k) {
            drift = std::max(drift, static_cast<double>(std::fabs(a[i]->getTransform()[k] -
                                                                  b[i]->getTransform()[k])));
        }
    }
    const double steps = static_cast<double>(state.iterations());
    state.counters["bodies"] = count;
    state.counters["threads"] = threads;
    state.counters["one_us"] = one.wallMicros / steps;
    state.counters["many_us"] = many.wallMicros / steps;
    state.counters["speedup"] = ratio(one.wallMicros, many.wallMicros);
    state.counters["collision_speedup"] = ratio(one.collisionMicros, many.collisionMicros);
    state.counters["solver_speedup"] = ratio(one.solverMicros, many.solverMicros);
    state.counters["layer_speedup"] = ratio(one.layerMicros, many.layerMicros);
    state.counters["drift"] = drift;
}

}  // namespace

BENCHMARK(BM_ThreadsPile)
    ->Args({125, 2})
    ->Args({1000, 2})
    ->Args({4000, 2})
    ->Iterations(kTimedSteps)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
