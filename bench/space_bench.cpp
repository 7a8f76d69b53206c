// Cost of one step with each kind of ODE root space (hash, sweep and prune,
// quadtree), on the benchmark scenes and on the shipped scene: a pile of
// boxes falling, the same pile at rest and asleep, a grid of boxes resting
// asleep, and the playground's blueprint. The kind
// changes only the collision pass; every kind finds the same touching pairs
// (tests/query checks that).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "PelkScene.h"
#include "PileLayout.h"
#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "pelk/ode/ODESimulator.h"
#include "pelk/ode/ODESpaceKind.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {

enum Scene : int { PILE = 0, SETTLED_PILE = 1, RESTING_GRID = 2, SHIPPED = 3 };

constexpr int kWarmUpSteps = 60;
constexpr int kMaxSettleSteps = 400;
// As in layer_bench: a pile has collapsed after 1.5 s, and is then put to
// sleep, as its last jittering boxes would keep the whole heap awake long.
constexpr int kPileSettleSteps = 150;

const char* const kShippedBlueprint = "vostrel";

pelk::Simulator* buildShippedScene(pelk::ODESpaceKind kind) {
    // The manager keeps the first blueprint of a name: one load serves all.
    static const bool loaded = [] {
        pelk::BlueprintManager::getInstance().loadFile(VOSTREL_DATA_DIR "/physics/vostrel.xml");
        return true;
    }();
    (void)loaded;
    auto* simulator = new pelk::ODESimulator(pelk::Vec3(0.0f, kGravityY, 0.0f), kStepSize, kind);
    simulator->instantiateBlueprint(
        pelk::BlueprintManager::getInstance().getBlueprint(kShippedBlueprint));
    return simulator;
}

// Steps until every box sleeps, or the cap.
void settle(pelk::Simulator* simulator, int count) {
    for (int i = 0; i < kMaxSettleSteps && countAsleep(simulator) < count; ++i) {
        simulator->advance(kStepSize);
    }
}

pelk::Simulator* buildScene(pelk::ODESpaceKind kind, Scene scene, int count) {
    switch (scene) {
        case PILE: {
            pelk::Simulator* simulator = buildPelkScene(pileLayout(count), kind);
            for (int i = 0; i < kWarmUpSteps; ++i) {
                simulator->advance(kStepSize);
            }
            return simulator;
        }
        case SETTLED_PILE: {
            pelk::Simulator* simulator = buildPelkScene(pileLayout(count), kind);
            for (int i = 0; i < kPileSettleSteps; ++i) {
                simulator->advance(kStepSize);
            }
            for (pelk::Solid* s : simulator->getSolids()) {
                s->setAsleep(true);
            }
            return simulator;
        }
        case RESTING_GRID: {
            pelk::Simulator* simulator = buildPelkScene(restingLayout(count), kind);
            settle(simulator, count);
            return simulator;
        }
        case SHIPPED:
            break;
    }
    pelk::Simulator* simulator = buildShippedScene(kind);
    for (int i = 0; i < kWarmUpSteps; ++i) {
        simulator->advance(kStepSize);
    }
    return simulator;
}

void BM_SpaceKind(benchmark::State& state) {
    const auto kind = static_cast<pelk::ODESpaceKind>(state.range(0));
    const auto scene = static_cast<Scene>(state.range(1));
    const int count = static_cast<int>(state.range(2));
    std::unique_ptr<pelk::Simulator> simulator(buildScene(kind, scene, count));
    for (auto _ : state) {
        simulator->advance(kStepSize);
    }
    const int dynamic = count > 0 ? count : static_cast<int>(simulator->getNumSolids());
    state.counters["asleep"] = static_cast<double>(countAsleep(simulator.get())) / dynamic;
    state.SetLabel(pelk::spaceKindName(kind));
}

void spaceKindArguments(benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind < 3; ++kind) {
        for (int count : {500, 2000}) {
            b->Args({kind, PILE, count});
            b->Args({kind, SETTLED_PILE, count});
            b->Args({kind, RESTING_GRID, count});
        }
        b->Args({kind, SHIPPED, 0});
    }
}

}  // namespace

BENCHMARK(BM_SpaceKind)->Apply(spaceKindArguments)->Iterations(200)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
