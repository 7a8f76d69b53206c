// The two engines under the layer side by side: the same pile of boxes and
// the shipped scene stepped through pelk on ODE and on Bullet in one loop;
// and the layer's own cost on Bullet, against the same step written straight
// on Bullet (DirectBulletWorld).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "DirectBulletWorld.h"
#include "EngineScene.h"
#include "PelkScene.h"
#include "PileLayout.h"
#include "pelk/math/Matrix44.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {

// Steps run before timing starts, so the pile is already collapsing and full
// of contacts when the timed steps begin.
constexpr int kWarmUpSteps = 60;
constexpr int kTimedSteps = 100;
// The shipped scene settles for a simulated second first.
constexpr int kSceneWarmUpSteps = 100;

// Thread CPU time in microseconds: other processes on a shared machine do
// not count, only the work of this thread.
double threadMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

// Every benchmark of the program reports the same counters (the CSV output
// needs that); those that do not apply stay 0.
struct Figures {
    double bodies = 0.0;
    double odeMicros = 0.0;
    double bulletMicros = 0.0;
    double directMicros = 0.0;
    double drift = 0.0;
};

void report(benchmark::State& state, const Figures& f) {
    state.counters["bodies"] = f.bodies;
    state.counters["ode_us"] = f.odeMicros;
    state.counters["bullet_us"] = f.bulletMicros;
    state.counters["direct_us"] = f.directMicros;
    state.counters["speedup"] = f.bulletMicros > 0.0 ? f.odeMicros / f.bulletMicros : 0.0;
    state.counters["ratio"] = f.directMicros > 0.0 ? f.bulletMicros / f.directMicros : 0.0;
    state.counters["drift"] = f.drift;
}

// The same simulators stepped alternately, each step timed on its own; which
// goes first alternates too.
void stepBoth(benchmark::State& state, pelk::Simulator& ode, pelk::Simulator& bullet, int warmUp,
              Figures& f) {
    for (int i = 0; i < warmUp; ++i) {
        ode.advance(kStepSize);
        bullet.advance(kStepSize);
    }
    bool odeFirst = true;
    for (auto _ : state) {
        pelk::Simulator& first = odeFirst ? ode : bullet;
        pelk::Simulator& second = odeFirst ? bullet : ode;
        const double t0 = threadMicros();
        first.advance(kStepSize);
        const double t1 = threadMicros();
        second.advance(kStepSize);
        const double t2 = threadMicros();
        f.odeMicros += odeFirst ? t1 - t0 : t2 - t1;
        f.bulletMicros += odeFirst ? t2 - t1 : t1 - t0;
        odeFirst = !odeFirst;
    }
    const double steps = static_cast<double>(state.iterations());
    f.odeMicros /= steps;
    f.bulletMicros /= steps;
}

// The pile through pelk on ODE and on Bullet.
void BM_EnginePile(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<BoxPose> poses = pileLayout(count);
    std::unique_ptr<pelk::Simulator> ode(buildPelkSceneOn(pelk::ENGINE_ODE, poses));
    std::unique_ptr<pelk::Simulator> bullet(buildPelkSceneOn(pelk::ENGINE_BULLET, poses));
    Figures f;
    f.bodies = count;
    stepBoth(state, *ode, *bullet, kWarmUpSteps, f);
    report(state, f);
}

// The shipped scene through pelk on ODE and on Bullet.
void BM_EngineScene(benchmark::State& state) {
    std::unique_ptr<pelk::Simulator> ode(buildShippedSceneOn(pelk::ENGINE_ODE));
    std::unique_ptr<pelk::Simulator> bullet(buildShippedSceneOn(pelk::ENGINE_BULLET));
    Figures f;
    f.bodies = static_cast<double>(ode->getNumSolids());
    stepBoth(state, *ode, *bullet, kSceneWarmUpSteps, f);
    report(state, f);
}

// The same pile through pelk on Bullet and straight on Bullet, stepped
// alternately in one loop, so both see the same machine load.
void BM_BulletOverhead(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<BoxPose> poses = pileLayout(count);
    std::unique_ptr<pelk::Simulator> simulator(buildPelkSceneOn(pelk::ENGINE_BULLET, poses));
    DirectBulletWorld world;
    world.addGroundPlane();
    for (const BoxPose& pose : poses) {
        world.addBox(pose);
    }
    for (int i = 0; i < kWarmUpSteps; ++i) {
        simulator->advance(kStepSize);
        world.step();
    }
    Figures f;
    f.bodies = count;
    // Which of the two goes first alternates, so that neither always finds
    // the caches as the other left them.
    bool pelkFirst = true;
    for (auto _ : state) {
        if (pelkFirst) {
            const double t0 = threadMicros();
            simulator->advance(kStepSize);
            const double t1 = threadMicros();
            world.step();
            f.bulletMicros += t1 - t0;
            f.directMicros += threadMicros() - t1;
        } else {
            const double t0 = threadMicros();
            world.step();
            const double t1 = threadMicros();
            simulator->advance(kStepSize);
            f.directMicros += t1 - t0;
            f.bulletMicros += threadMicros() - t1;
        }
        pelkFirst = !pelkFirst;
    }
    const double steps = static_cast<double>(state.iterations());
    f.bulletMicros /= steps;
    f.directMicros /= steps;
    // How far apart the two scenes ended: 0 when both did the same work.
    const std::vector<pelk::Solid*>& solids = simulator->getSolids();
    for (size_t i = 0; i < world.numBodies(); ++i) {
        // The layer's first solid is the ground.
        const pelk::Matrix44& m = solids[i + 1]->getTransform();
        for (int k = 12; k < 15; ++k) {
            f.drift = std::max(f.drift, static_cast<double>(std::fabs(m[k] - world.getPose(i)[k])));
        }
    }
    report(state, f);
}

}  // namespace

BENCHMARK(BM_EnginePile)
    ->Arg(125)
    ->Arg(1000)
    ->Arg(4000)
    ->Iterations(kTimedSteps)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineScene)->Iterations(kTimedSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletOverhead)
    ->Arg(125)
    ->Arg(1000)
    ->Arg(4000)
    ->Iterations(kTimedSteps)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
