// Cost of one simulation step through pelk against the same step written
// directly on ODE, and how the step cost grows with the number of boxes.
#include <benchmark/benchmark.h>

#include <memory>

#include "DirectOdeWorld.h"
#include "PelkScene.h"
#include "PileLayout.h"
#include "pelk/Simulator.h"

namespace {

// Steps run before timing starts, so the pile is already collapsing and
// full of contacts when the timed steps begin.
constexpr int kWarmUpSteps = 60;
constexpr int kTimedSteps = 100;
// A resting scene gets this many steps to fall asleep before timing.
constexpr int kMaxSettleSteps = 400;
constexpr int kTimedAsleepSteps = 200;

void reportScene(benchmark::State& state, int asleep, int count) {
    state.counters["bodies"] = count;
    state.counters["asleep"] = static_cast<double>(asleep) / count;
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

void BM_PileOde(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    DirectOdeWorld world;
    world.addGroundPlane();
    for (const BoxPose& pose : pileLayout(count)) {
        world.addBox(pose);
    }
    for (int i = 0; i < kWarmUpSteps; ++i) {
        world.step();
    }
    for (auto _ : state) {
        world.step();
    }
    reportScene(state, world.countAsleep(), count);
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

// Layer overhead: the same pile both ways, side by side.
BENCHMARK(BM_PilePelk)
    ->Arg(125)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Iterations(kTimedSteps)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PileOde)
    ->Arg(125)
    ->Arg(1000)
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
BENCHMARK(BM_AsleepOde)
    ->Arg(125)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Iterations(kTimedAsleepSteps)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
