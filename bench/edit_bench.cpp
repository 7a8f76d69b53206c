// What building the world from inside the program costs: placing one crate
// with the world editor (its description, a name of its own for the saver,
// the solid made in the world, the entity that shows it) in a world that
// already holds 10,000 crates, against the goal of a millisecond; and the
// memory the editor's undo history holds, which stops growing at its limit
// however many edits are made. The entities draw nothing here (no engine
// window): the mesh the program would load for them is not part of the cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "PileLayout.h"
#include "app/demo/editing/EditHost.h"
#include "app/demo/editing/WorldEditor.h"
#include "app/demo/scene/PhysicalEntity.h"
#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintInstance.h"
#include "pelk/blueprint/SolidEntry.h"
#include "pelk/world/Simulator.h"

namespace {

const std::string kFile = "placed.xml";

// A world of `count` crates resting apart, built from a blueprint as the
// programs build theirs, whose entities show nothing.
class BenchWorld : public EditHost {
public:
    explicit BenchWorld(int count)
        : simulator(pelk::createSimulator(pelk::Vec3(0.0f, kGravityY, 0.0f), kStepSize)) {
        blueprint.setName("bench");
        blueprint.setSource(kFile, pelk::SourceLocation());
        int n = 0;
        for (const BoxPose& p : restingLayout(count)) {
            pelk::SolidData d;
            d.name = "box" + std::to_string(++n);
            d.transform.translate(p.x, p.y, p.z);
            pelk::ShapeData box;
            box.dimensions = pelk::Vec3(kBoxSide, kBoxSide, kBoxSide);
            d.shapes.push_back(box);
            blueprint.addSolid(d);
        }
        instance = simulator->instantiateBlueprint(blueprint);
    }
    ~BenchWorld() override {
        delete simulator;
        for (PhysicalEntity* e : entities) {
            delete e;
        }
    }
    BenchWorld(const BenchWorld&) = delete;
    BenchWorld& operator=(const BenchWorld&) = delete;

    pelk::Simulator* getSimulator() const override { return simulator; }
    Player* getPlayer() const override { return nullptr; }
    std::uint64_t getBuildNumber() const override { return 0; }
    const pelk::Blueprint& getLoadedBlueprint() const override { return blueprint; }
    const pelk::BlueprintInstance& getBuiltInstance() const override { return instance; }
    const std::string& getBlueprintFile() const override { return kFile; }
    PhysicalEntity* showSolid(const std::string& name, const pelk::SolidEntry& entry) override {
        auto* entity = new PhysicalEntity(nullptr, simulator);
        entity->setSolid(entry.solid);
        entity->setName(name);
        entities.push_back(entity);
        return entity;
    }
    void adoptSavedFile() override {}

private:
    pelk::Simulator* simulator;
    pelk::Blueprint blueprint;
    pelk::BlueprintInstance instance;
    std::vector<PhysicalEntity*> entities;
};

// Where the placed crates go: a row above the resting ones, apart.
pelk::Matrix44 placeOf(int i) {
    pelk::Matrix44 pose;
    pose.translate(static_cast<float>(i % 100) * 2.0f, 5.0f, static_cast<float>(i / 100) * 2.0f);
    return pose;
}

void BM_PlaceACrate(benchmark::State& state) {
    const int solids = static_cast<int>(state.range(0));
    BenchWorld world(solids);
    WorldEditor editor(world);
    int placed = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PhysicalEntity* crate = editor.placeAt(Edit::PLACE, placeOf(placed++), pelk::Vec3());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(crate);
    }
    state.counters["solids"] = solids;
    state.counters["place_us"] = placed > 0 ? seconds / placed * 1e6 : 0.0;
    state.counters["history_KiB"] =
        static_cast<double>(editor.getHistory().getMemoryBytes()) / 1024.0;
}
BENCHMARK(BM_PlaceACrate)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The history's bytes after `edits` placements: it grows up to its limit
// of edits and no further.
void BM_UndoHistoryMemory(benchmark::State& state) {
    const int edits = static_cast<int>(state.range(0));
    double bytes = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        BenchWorld world(100);
        WorldEditor editor(world);
        state.ResumeTiming();
        for (int i = 0; i < edits; ++i) {
            editor.placeAt(Edit::PLACE, placeOf(i), pelk::Vec3());
        }
        bytes = static_cast<double>(editor.getHistory().getMemoryBytes());
        state.counters["kept_edits"] = static_cast<double>(editor.getHistory().getSize());
    }
    state.counters["history_KiB"] = bytes / 1024.0;
    state.counters["edits"] = edits;
}
BENCHMARK(BM_UndoHistoryMemory)
    ->Arg(50)
    ->Arg(static_cast<int>(EditHistory::LIMIT))
    ->Arg(2000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
