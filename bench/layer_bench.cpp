// Cost of one simulation step through pelk against the same step written
// directly on ODE, and how the step cost grows with the number of boxes,
// in a collapsing pile, in a scene whose boxes all rest asleep on the
// ground, and in a pile that has come to rest and sleeps.
#include <benchmark/benchmark.h>

#include <ode/ode.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "DirectOdeWorld.h"
#include "PelkScene.h"
#include "PileLayout.h"
#include "pelk/math/Matrix44.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {

// Steps run before timing starts, so the pile is already collapsing and
// full of contacts when the timed steps begin.
constexpr int kWarmUpSteps = 60;
constexpr int kTimedSteps = 100;
// A resting scene gets this many steps to fall asleep before timing.
constexpr int kMaxSettleSteps = 400;
constexpr int kTimedAsleepSteps = 1000;
// A pile has collapsed after a second and a half; its last jittering boxes
// would keep the whole heap awake for long, so it is then put to sleep.
constexpr int kPileSettleSteps = 150;

// Every benchmark of a program reports the same counters (the CSV output
// needs that); those that do not apply stay 0.
void setCounters(benchmark::State& state, int count, double asleep, double pelkMicros,
                 double odeMicros, double drift) {
    state.counters["bodies"] = count;
    state.counters["asleep"] = asleep;
    state.counters["pelk_us"] = pelkMicros;
    state.counters["ode_us"] = odeMicros;
    state.counters["ratio"] = odeMicros > 0.0 ? pelkMicros / odeMicros : 0.0;
    state.counters["drift"] = drift;
}

void reportScene(benchmark::State& state, int asleep, int count) {
    setCounters(state, count, static_cast<double>(asleep) / count, 0.0, 0.0, 0.0);
}

void BM_PilePelk(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::unique_ptr<pelk::Simulator> simulator(buildPelkScene(pileLayout(count)));
    for (int i = 0; i < kWarmUpSteps; ++i) {
        simulator->advance(kStepSize);
    }
    for (auto _ : state) {
        simulator->advance(kStepSize);
    }
    reportScene(state, countAsleep(simulator.get()), count);
}

// Thread CPU time in microseconds: other processes on a shared machine do
// not count, only the work of this thread.
double threadMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

// ODE's quick step draws from one random generator for the whole process;
// each scene keeps its own sequence so that both move exactly alike.
class RandomSeed {
public:
    void enter() { dRandSetSeed(seed_); }
    void leave() { seed_ = dRandGetSeed(); }

private:
    unsigned long seed_ = 0;
};

// The same pile through pelk and directly on ODE, stepped alternately in one
// loop, so both see the same machine load from step to step.
void BM_Overhead(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<BoxPose> poses = pileLayout(count);
    RandomSeed pelkSeed;
    RandomSeed odeSeed;
    std::unique_ptr<pelk::Simulator> simulator(buildPelkScene(poses));
    DirectOdeWorld world;
    world.addGroundPlane();
    for (const BoxPose& pose : poses) {
        world.addBox(pose);
    }
    for (int i = 0; i < kWarmUpSteps; ++i) {
        pelkSeed.enter();
        simulator->advance(kStepSize);
        pelkSeed.leave();
        odeSeed.enter();
        world.step();
        odeSeed.leave();
    }
    double pelkMicros = 0.0;
    double odeMicros = 0.0;
    for (auto _ : state) {
        pelkSeed.enter();
        const double t0 = threadMicros();
        simulator->advance(kStepSize);
        const double t1 = threadMicros();
        pelkSeed.leave();
        odeSeed.enter();
        const double t2 = threadMicros();
        world.step();
        const double t3 = threadMicros();
        odeSeed.leave();
        pelkMicros += t1 - t0;
        odeMicros += t3 - t2;
    }
    const double steps = static_cast<double>(state.iterations());
    // How far apart the two scenes ended: 0 when both did the same work.
    double drift = 0.0;
    const std::vector<pelk::Solid*>& solids = simulator->getSolids();
    for (size_t i = 0; i < world.numBodies(); ++i) {
        // The layer's first solid is the ground.
        const pelk::Matrix44& m = solids[i + 1]->getTransform();
        for (int k = 12; k < 15; ++k) {
            drift = std::max(drift, static_cast<double>(std::fabs(m[k] - world.getPose(i)[k])));
        }
    }
    setCounters(state, count, static_cast<double>(countAsleep(simulator.get())) / count,
                pelkMicros / steps, odeMicros / steps, drift);
}

void BM_AsleepPelk(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::unique_ptr<pelk::Simulator> simulator(buildPelkScene(restingLayout(count)));
    for (int i = 0; i < kMaxSettleSteps && countAsleep(simulator.get()) < count; ++i) {
        simulator->advance(kStepSize);
    }
    for (auto _ : state) {
        simulator->advance(kStepSize);
    }
    reportScene(state, countAsleep(simulator.get()), count);
}

void BM_SettledPilePelk(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::unique_ptr<pelk::Simulator> simulator(buildPelkScene(pileLayout(count)));
    for (int i = 0; i < kPileSettleSteps; ++i) {
        simulator->advance(kStepSize);
    }
    for (pelk::Solid* s : simulator->getSolids()) {
        s->setAsleep(true);
    }
    for (auto _ : state) {
        simulator->advance(kStepSize);
    }
    reportScene(state, countAsleep(simulator.get()), count);
}

void BM_AsleepOde(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    DirectOdeWorld world;
    world.addGroundPlane();
    for (const BoxPose& pose : restingLayout(count)) {
        world.addBox(pose);
    }
    for (int i = 0; i < kMaxSettleSteps && world.countAsleep() < count; ++i) {
        world.step();
    }
    for (auto _ : state) {
        world.step();
    }
    reportScene(state, world.countAsleep(), count);
}

}  // namespace

// Scaling of a pile through pelk.
BENCHMARK(BM_PilePelk)
    ->Arg(125)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Iterations(kTimedSteps)
    ->Unit(benchmark::kMicrosecond);
// Layer overhead: the same pile both ways, side by side.
BENCHMARK(BM_Overhead)
    ->Arg(125)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Iterations(kTimedSteps)
    ->Unit(benchmark::kMicrosecond);
// Scaling of a resting scene whose boxes have all fallen asleep.
BENCHMARK(BM_AsleepPelk)
    ->Arg(125)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Iterations(kTimedAsleepSteps)
    ->Unit(benchmark::kMicrosecond);
// The same piles as above once they rest asleep.
BENCHMARK(BM_SettledPilePelk)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Iterations(kTimedAsleepSteps)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AsleepOde)
    ->Arg(125)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Iterations(kTimedAsleepSteps)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
