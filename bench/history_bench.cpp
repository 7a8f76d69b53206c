// What stepping back costs: recording every step of the shipped scene (the
// same scene stepped with and without the history, alternately in one loop,
// so both see the same machine load), and of a falling pile in which every
// step moves something, taking and putting back the state of a 10,000-solid
// scene, and the memory that ten seconds of history of the shipped scene
// hold.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "BlueprintFile.h"
#include "PelkScene.h"
#include "PileLayout.h"
#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "pelk/state/SimulatorState.h"
#include "pelk/state/StateRecorder.h"
#include "pelk/world/CompactHeap.h"
#include "pelk/world/Material.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
// Enough frames to fill the history (ten seconds) before timing starts, so
// that every timed capture reuses a full ring's storage.
constexpr int kWarmUpFrames = 620;
constexpr int kTimedFrames = 600;
// As in the demo frame benchmark: half a second, then ten seconds timed.
constexpr int kDemoWarmUpFrames = 30;
// The shipped scene comes to rest within about a second.
constexpr int kFirstSecondFrames = 60;
// As in the layer benchmark: the pile is collapsing and full of contacts
// when timing starts, and still is a second later.
constexpr int kPileWarmUpSteps = 60;
constexpr int kPileTimedSteps = 100;

// Every benchmark of the program reports the same counters (the CSV output
// needs that); those that do not apply stay 0.
void setCounters(benchmark::State& state, double plainMicros, double recordedMicros,
                 double captureMicros, double restoreMicros, double historyMiB, double solids,
                 double drift, double states = 0.0, double attachedMiB = 0.0) {
    state.counters["plain_us"] = plainMicros;
    state.counters["recorded_us"] = recordedMicros;
    state.counters["ratio"] = plainMicros > 0.0 ? recordedMicros / plainMicros : 0.0;
    state.counters["capture_us"] = captureMicros;
    state.counters["restore_us"] = restoreMicros;
    state.counters["history_MiB"] = historyMiB;
    state.counters["solids"] = solids;
    state.counters["drift"] = drift;
    state.counters["states"] = states;
    state.counters["attached_MiB"] = attachedMiB;
}

// Thread CPU time in microseconds: only the work of this thread counts.
double threadMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

const pelk::Blueprint& shippedBlueprint() {
    static const pelk::Blueprint blueprint = [] {
        pelk::BlueprintManager::getInstance().loadFile(VOSTREL_DATA_DIR "/physics/vostrel.xml");
        return pelk::BlueprintManager::getInstance().getBlueprint("vostrel");
    }();
    return blueprint;
}

// The shipped scene's physics as the programs make it: the demo's world,
// the blueprint, and the player's body of two spheres at its start.
std::unique_ptr<pelk::Simulator> shippedScene() {
    std::unique_ptr<pelk::Simulator> simulator(
        pelk::createSimulator(pelk::Vec3(0.0f, -19.62f, 0.0f), 0.0167f));
    simulator->setStepSize(0.01f);
    simulator->instantiateBlueprint(shippedBlueprint());
    pelk::Matrix44 eye;
    eye.translate(5.0f, 1.5f, 15.0f);
    pelk::Solid* body = simulator->createSolid(false, eye);
    body->addSphere(0.375f, pelk::Matrix44(), pelk::defaultMaterial);
    pelk::Matrix44 lower;
    lower.translate(0.0f, -1.125f, 0.0f);
    body->addSphere(0.375f, lower, pelk::defaultMaterial);
    return simulator;
}

double largestDrift(const pelk::Simulator& a, const pelk::Simulator& b) {
    double drift = 0.0;
    for (size_t i = 0; i < a.getSolids().size(); ++i) {
        const float* m = static_cast<const pelk::Solid*>(a.getSolids()[i])->getTransform().data();
        const float* n = static_cast<const pelk::Solid*>(b.getSolids()[i])->getTransform().data();
        for (int k = 0; k < 16; ++k) {
            drift = std::max(drift, static_cast<double>(std::fabs(m[k] - n[k])));
        }
    }
    return drift;
}

// Times the same frames of two copies of one world, the second recorded
// step by step, alternately.
void timeRecording(benchmark::State& state, pelk::Simulator& plain, pelk::Simulator& recorded,
                   const pelk::StateRecorder& history, float frameTime) {
    double plainMicros = 0.0;
    double recordedMicros = 0.0;
    const std::uint64_t stepsBefore = recorded.getStepCount();
    for (auto _ : state) {
        const double t0 = threadMicros();
        plain.advance(frameTime);
        const double t1 = threadMicros();
        recorded.advance(frameTime);
        const double t2 = threadMicros();
        plainMicros += t1 - t0;
        recordedMicros += t2 - t1;
    }
    const double frames = static_cast<double>(state.iterations());
    const double steps = static_cast<double>(recorded.getStepCount() - stepsBefore);
    setCounters(state, plainMicros / frames, recordedMicros / frames,
                steps > 0.0 ? (recordedMicros - plainMicros) / steps : 0.0, 0.0,
                static_cast<double>(history.getMemoryBytes()) / (1024.0 * 1024.0),
                static_cast<double>(recorded.getNumSolids()), largestDrift(plain, recorded),
                static_cast<double>(history.getStatesInUse()));
}

// The shipped scene frame by frame (1/60 s), once without and once with
// every step recorded, alternately: from its first frame (its first second
// timed, while everything falls, swings and settles), from as many frames as
// the demo frame benchmark lets pass (half a second, then ten seconds
// timed), or once the scene has come to rest after ten seconds. `states`:
// how many captured states the recorded steps share.
void BM_HistoryRecording(benchmark::State& state) {
    const int warmUpFrames = static_cast<int>(state.range(0));
    std::unique_ptr<pelk::Simulator> plain = shippedScene();
    std::unique_ptr<pelk::Simulator> recorded = shippedScene();
    pelk::StateRecorder history;
    history.attach(recorded.get());
    for (int i = 0; i < warmUpFrames; ++i) {
        plain->advance(kFrameTime);
        recorded->advance(kFrameTime);
    }
    timeRecording(state, *plain, *recorded, history, kFrameTime);
}

// A pile of 1,000 boxes while it collapses: every step moves something, so
// every step takes a state of its own. One second of history (101 states of
// 1,000 solids; ten seconds would hold some 300 MB).
void BM_HistoryRecordingPile(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::unique_ptr<pelk::Simulator> plain(buildPelkScene(pileLayout(count)));
    std::unique_ptr<pelk::Simulator> recorded(buildPelkScene(pileLayout(count)));
    pelk::StateRecorder history(1.0f);
    history.attach(recorded.get());
    for (int i = 0; i < kPileWarmUpSteps; ++i) {
        plain->advance(kStepSize);
        recorded->advance(kStepSize);
    }
    timeRecording(state, *plain, *recorded, history, kStepSize);
}

// The scene of the blueprint benchmark with this many solids (and a fifth
// as many joints), stepped 20 times; none when the file cannot be written.
std::unique_ptr<pelk::Simulator> largeScene(int solids) {
    const std::string path = scratchPath("history_bench.xml");
    if (!writeBlueprintFile(path, "history", solids, solids / 5)) {
        return nullptr;
    }
    pelk::BlueprintManager& manager = pelk::BlueprintManager::getInstance();
    manager.removeBlueprint("history");
    manager.loadFile(path);
    std::unique_ptr<pelk::Simulator> simulator(
        pelk::createSimulator(pelk::Vec3(0.0f, -19.62f, 0.0f), 0.01f));
    simulator->instantiateBlueprint(manager.getBlueprint("history"));
    std::remove(path.c_str());
    for (int i = 0; i < 20; ++i) {
        simulator->step();
    }
    return simulator;
}

// The 10,000-solid, 2,000-joint scene of the blueprint benchmark, its state
// taken and put back: each iteration one capture and one restore.
void BM_CaptureRestore(benchmark::State& state) {
    std::unique_ptr<pelk::Simulator> simulator = largeScene(static_cast<int>(state.range(0)));
    if (simulator == nullptr) {
        state.SkipWithError("cannot write the blueprint file");
        return;
    }
    pelk::SimulatorState snapshot;
    simulator->captureState(snapshot);
    double captureMicros = 0.0;
    double restoreMicros = 0.0;
    for (auto _ : state) {
        const double t0 = threadMicros();
        simulator->captureState(snapshot);
        const double t1 = threadMicros();
        simulator->restoreState(snapshot);
        const double t2 = threadMicros();
        captureMicros += t1 - t0;
        restoreMicros += t2 - t1;
    }
    const double iterations = static_cast<double>(state.iterations());
    setCounters(state, 0.0, 0.0, captureMicros / iterations, restoreMicros / iterations,
                static_cast<double>(snapshot.getMemoryBytes()) / (1024.0 * 1024.0),
                static_cast<double>(simulator->getNumSolids()), 0.0);
}

// Starting the history on a large scene, as every reset and reload does
// (capture_us: the time to attach), and the memory it holds then and after
// a second of steps in which everything falls. `states`: states made.
void BM_HistoryAttach(benchmark::State& state) {
    std::unique_ptr<pelk::Simulator> simulator = largeScene(static_cast<int>(state.range(0)));
    if (simulator == nullptr) {
        state.SkipWithError("cannot write the blueprint file");
        return;
    }
    pelk::StateRecorder history;
    double attachMicros = 0.0;
    for (auto _ : state) {
        const double t0 = threadMicros();
        history.attach(simulator.get());
        attachMicros += threadMicros() - t0;
    }
    const double attachedMiB = static_cast<double>(history.getMemoryBytes()) / (1024.0 * 1024.0);
    for (int i = 0; i < 100; ++i) {
        simulator->step();
    }
    setCounters(state, 0.0, 0.0, attachMicros / static_cast<double>(state.iterations()), 0.0,
                static_cast<double>(history.getMemoryBytes()) / (1024.0 * 1024.0),
                static_cast<double>(simulator->getNumSolids()), 0.0,
                static_cast<double>(history.getStatesMade()), attachedMiB);
    history.attach(nullptr);
}

// One capture of the shipped scene into a state that held the step before
// (as the history does), after the scene has settled.
void BM_CaptureShippedScene(benchmark::State& state) {
    std::unique_ptr<pelk::Simulator> simulator = shippedScene();
    for (int i = 0; i < kWarmUpFrames; ++i) {
        simulator->advance(kFrameTime);
    }
    pelk::SimulatorState snapshot;
    simulator->captureState(snapshot);
    for (auto _ : state) {
        simulator->captureState(snapshot);
        benchmark::DoNotOptimize(snapshot.solids.data());
    }
    setCounters(state, 0.0, 0.0, 0.0, 0.0,
                static_cast<double>(snapshot.getMemoryBytes()) / (1024.0 * 1024.0),
                static_cast<double>(simulator->getNumSolids()), 0.0);
}

// Ten simulated seconds of the shipped scene's history: 1,001 steps, and
// `states`: how many states they made (the scene is at rest after a second).
void BM_HistoryMemory(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<pelk::Simulator> simulator = shippedScene();
        pelk::StateRecorder history;
        history.attach(simulator.get());
        while (history.getSize() < history.getCapacity()) {
            simulator->advance(kFrameTime);
        }
        setCounters(state, 0.0, 0.0, 0.0, 0.0,
                    static_cast<double>(history.getMemoryBytes()) / (1024.0 * 1024.0),
                    static_cast<double>(simulator->getNumSolids()), 0.0,
                    static_cast<double>(history.getStatesMade()));
        history.attach(nullptr);
    }
}

}  // namespace

BENCHMARK(BM_HistoryRecording)
    ->Arg(kDemoWarmUpFrames)
    ->Arg(kWarmUpFrames)
    ->Iterations(kTimedFrames)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistoryRecording)
    ->Arg(0)
    ->Iterations(kFirstSecondFrames)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistoryRecordingPile)
    ->Arg(1000)
    ->Iterations(kPileTimedSteps)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CaptureShippedScene)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CaptureRestore)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryAttach)->Arg(10000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// As the programs do, whose history this measures.
int main(int argc, char** argv) {
    pelk::useCompactHeap();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
