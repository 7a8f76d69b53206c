// Piles that come to rest: a block of tilted unit boxes dropped on the
// ground, so that it topples as a user's pile does, stepped for 20 simulated
// seconds on each engine at the programs' settings. Reports how much of the
// pile sleeps at the end, how fast the rest still moves, and what a step of
// the settled pile costs against a step of the falling one. With
// REST_SERIES_DIR set, writes the cost of each step over simulated time to
// REST_SERIES_DIR/rest_<engine>_<count>.csv for the chart.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EngineScene.h"
#include "PelkScene.h"
#include "PileLayout.h"
#include "pelk/math/Vec3.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {

constexpr int kSteps = 2000;  // 20 simulated seconds
// The falling pile: the steps between its first contacts and its collapse.
constexpr int kFallingFrom = 20;
constexpr int kFallingTo = 80;
// The settled pile: the last simulated second.
constexpr int kSettledFrom = kSteps - 100;

double threadMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

double meanOf(const std::vector<double>& values, int from, int to) {
    double sum = 0.0;
    for (int i = from; i < to; ++i) {
        sum += values[static_cast<size_t>(i)];
    }
    return sum / static_cast<double>(to - from);
}

void BM_PileRest(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto engine = static_cast<pelk::PhysicsEngine>(state.range(1));
    const char* engineName = engine == pelk::ENGINE_ODE ? "ode" : "bullet";
    double asleepShare = 0.0;
    double meanSpeed = 0.0;
    double falling = 0.0;
    double settled = 0.0;
    for (auto _ : state) {
        std::unique_ptr<pelk::Simulator> sim(buildPelkSceneOn(engine, pileLayout(count)));
        std::vector<double> costs(kSteps);
        for (int i = 0; i < kSteps; ++i) {
            const double t0 = threadMicros();
            sim->step();
            costs[static_cast<size_t>(i)] = threadMicros() - t0;
        }
        int asleep = 0;
        double speeds = 0.0;
        for (const pelk::Solid* s : sim->getSolids()) {
            if (s->isStatic()) {
                continue;
            }
            asleep += s->isAsleep() ? 1 : 0;
            const pelk::Vec3 v = s->getWorldLinearVelocity();
            speeds += std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        }
        asleepShare = 100.0 * asleep / count;
        meanSpeed = speeds / count;
        falling = meanOf(costs, kFallingFrom, kFallingTo);
        settled = meanOf(costs, kSettledFrom, kSteps);
        if (const char* dir = std::getenv("REST_SERIES_DIR")) {
            std::ofstream out(std::string(dir) + "/rest_" + engineName + "_" +
                              std::to_string(count) + ".csv");
            out << "time,step_us\n";
            for (int i = 0; i < kSteps; ++i) {
                out << (i + 1) * kStepSize << ',' << costs[static_cast<size_t>(i)] << '\n';
            }
        }
    }
    state.counters["bodies"] = count;
    state.counters["asleep_pct"] = asleepShare;
    state.counters["mean_speed"] = meanSpeed;
    state.counters["falling_us"] = falling;
    state.counters["settled_us"] = settled;
    state.counters["settled_ratio"] = falling > 0.0 ? settled / falling : 0.0;
}

}  // namespace

BENCHMARK(BM_PileRest)
    ->Args({1000, pelk::ENGINE_ODE})
    ->Args({1000, pelk::ENGINE_BULLET})
    ->Args({2000, pelk::ENGINE_ODE})
    ->Args({2000, pelk::ENGINE_BULLET})
    ->Args({8000, pelk::ENGINE_ODE})
    ->Args({8000, pelk::ENGINE_BULLET})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
