// What the step statistics cost, and what recording the step's contacts
// costs: two identical scenes, one with the feature and one without, stepped
// alternately in one loop so that both see the same machine load. Neither
// feature may change the motion (drift 0); the statistics should cost at
// most 1 % of a step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "PelkScene.h"
#include "PileLayout.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "pelk/math/Matrix44.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {

constexpr int kWarmUpSteps = 60;
constexpr int kTimedBatches = 400;

// Steps timed together: a step of the small shipped scene takes a few
// microseconds, too close to the cost of reading the thread's clock.
int batchOf(int size) {
    return size > 0 ? 1 : 20;
}

double threadMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

// The shipped blueprint with the demo's settings (size 0), or a collapsing
// pile of `size` boxes.
pelk::Simulator* buildScene(int size) {
    if (size > 0) {
        return buildPelkScene(pileLayout(size));
    }
    static const bool loaded = [] {
        pelk::BlueprintManager::getInstance().loadFile(VOSTREL_DATA_DIR "/physics/vostrel.xml");
        return true;
    }();
    (void)loaded;
    pelk::Simulator* simulator =
        pelk::createSimulator(pelk::Vec3(0.0f, kGravityY, 0.0f), kStepSize);
    simulator->instantiateBlueprint(pelk::BlueprintManager::getInstance().getBlueprint("vostrel"));
    return simulator;
}

// Which feature the two scenes differ in; both have the other one off.
enum Feature { STATISTICS, CONTACTS };

void switchFeatures(pelk::Simulator& simulator, Feature feature, bool on) {
    simulator.setStatisticsEnabled(feature == STATISTICS && on);
    simulator.setContactRecording(feature == CONTACTS && on);
}

void measure(benchmark::State& state, Feature feature) {
    const int size = static_cast<int>(state.range(0));
    std::unique_ptr<pelk::Simulator> on(buildScene(size));
    std::unique_ptr<pelk::Simulator> off(buildScene(size));
    switchFeatures(*on, feature, true);
    switchFeatures(*off, feature, false);
    for (int i = 0; i < kWarmUpSteps; ++i) {
        on->advance(kStepSize);
        off->advance(kStepSize);
    }
    double onMicros = 0.0;
    double offMicros = 0.0;
    // Which of the two goes first alternates, so neither always meets the
    // caches the other has just warmed.
    bool onFirst = true;
    const int batch = batchOf(size);
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool recording = (turn == 0) == onFirst;
            pelk::Simulator* simulator = recording ? on.get() : off.get();
            const double t0 = threadMicros();
            for (int i = 0; i < batch; ++i) {
                simulator->advance(kStepSize);
            }
            const double t1 = threadMicros();
            (recording ? onMicros : offMicros) += t1 - t0;
        }
        onFirst = !onFirst;
    }
    double drift = 0.0;
    const std::vector<pelk::Solid*>& a = on->getSolids();
    const std::vector<pelk::Solid*>& b = off->getSolids();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        for (int k = 12; k < 15; ++k) {
            drift = std::max(drift, static_cast<double>(std::fabs(a[i]->getTransform()[k] -
                                                                  b[i]->getTransform()[k])));
        }
    }
    const double steps = static_cast<double>(state.iterations()) * batch;
    state.counters["solids"] = static_cast<double>(a.size());
    state.counters["contacts"] =
        static_cast<double>(on->getContacts().size() + on->getLastStepStatistics().contacts);
    state.counters["on_us"] = onMicros / steps;
    state.counters["off_us"] = offMicros / steps;
    state.counters["ratio"] = offMicros > 0.0 ? onMicros / offMicros : 0.0;
    state.counters["drift"] = drift;
}

void BM_StatisticsCost(benchmark::State& state) {
    measure(state, STATISTICS);
}

void BM_ContactRecordingCost(benchmark::State& state) {
    measure(state, CONTACTS);
}

}  // namespace

// 0: the shipped scene; otherwise a pile of that many boxes.
BENCHMARK(BM_StatisticsCost)
    ->Arg(0)
    ->Arg(125)
    ->Arg(1000)
    ->Iterations(kTimedBatches)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ContactRecordingCost)
    ->Arg(0)
    ->Arg(125)
    ->Arg(1000)
    ->Iterations(kTimedBatches)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
