// Saving a world back into its blueprint file: a generated world of
// boxes whose every pose changed since the last save (each save rewrites
// them all), and taking one more placed solid into a world of that size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "BlueprintFile.h"
#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintInstance.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "pelk/blueprint/BlueprintSaver.h"
#include "pelk/math/Vec3.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {

// A generated file of `solids` boxes (a fifth as many hinges), the world
// built from it and its saver. The file is removed at the end.
class SavedWorld {
public:
    explicit SavedWorld(int solids) : file_(scratchPath("save" + std::to_string(solids) + ".xml")) {
        const std::string name = "save" + std::to_string(solids);
        if (!writeBlueprintFile(file_, name, solids, solids / 5)) {
            std::cerr << "cannot write " << file_ << "\n";
        }
        for (const pelk::Blueprint& bp : pelk::BlueprintManager::getInstance().readFile(file_)) {
            bp_ = bp;
        }
        sim_ = pelk::makeSimulator(pelk::Vec3(0, -9.81f, 0), 0.01f);
        instance_ = sim_->instantiateBlueprint(bp_);
        saver_ = std::make_unique<pelk::BlueprintSaver>(bp_, instance_);
    }
    ~SavedWorld() {
        std::remove(file_.c_str());
        std::remove((file_ + ".bak").c_str());
    }
    SavedWorld(const SavedWorld&) = delete;
    SavedWorld& operator=(const SavedWorld&) = delete;

    pelk::Simulator& sim() { return *sim_; }
    pelk::BlueprintSaver& saver() { return *saver_; }

    // Moves every solid a little, so that the next save rewrites every pose.
    void nudgeAll(float dx) {
        for (pelk::Solid* s : sim_->getSolids()) {
            pelk::Matrix44 m = s->getTransform();
            m[12] += dx;
            s->setTransform(m);
        }
    }

private:
    std::string file_;
    pelk::Blueprint bp_;
    std::unique_ptr<pelk::Simulator> sim_;
    pelk::BlueprintInstance instance_;
    std::unique_ptr<pelk::BlueprintSaver> saver_;
};

void BM_SaveWorld(benchmark::State& state) {
    SavedWorld world(static_cast<int>(state.range(0)));
    float dx = 0.25f;
    for (auto _ : state) {
        state.PauseTiming();
        world.nudgeAll(dx);
        dx = -dx;
        state.ResumeTiming();
        const pelk::SaveReport report = world.saver().save(world.sim());
        if (!report.saved || report.changed != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError(report.message.c_str());
            break;
        }
    }
}
BENCHMARK(BM_SaveWorld)->Arg(1250)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_AddPlacedSolid(benchmark::State& state) {
    SavedWorld world(static_cast<int>(state.range(0)));
    pelk::SolidData crate;
    crate.params = {{"mesh", "crate.mesh"}};
    pelk::ShapeData box;
    box.dimensions = pelk::Vec3(1, 1, 1);
    crate.shapes.push_back(box);
    pelk::Matrix44 pose;
    pose.translate(0.0f, 50.0f, 0.0f);
    for (auto _ : state) {
        pelk::Solid* s = world.sim().createSolid(false, pose);
        s->addBox(box.dimensions, box.offset, box.material);
        benchmark::DoNotOptimize(world.saver().addSolid("crate", crate, s));
    }
}
BENCHMARK(BM_AddPlacedSolid)->Arg(1250)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
