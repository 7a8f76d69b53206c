// The demo's per-frame work without drawing: advancing the simulation, every
// scene entity's update (poses to nodes, the player, fires with their stages,
// flicker and spreading) and the removal of finished entities, for the
// shipped scene and for a stress scene with 100 burning objects more; with
// the debug views off, as the demo starts, and with the physics side of all
// of them on (statistics, contact recording, debug drawing of everything).
// The entities need real engine scene nodes and particle systems, so the
// engine runs with a small real window (under Xvfb when there is no display).
#include <OGRE/Ogre.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "MediaRoot.h"
#include "app/demo/scene/FlammableEntity.h"
#include "app/demo/scene/PhysicalEntity.h"
#include "app/demo/scene/Player.h"
#include "app/demo/scene/SceneContext.h"
#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintInstance.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "pelk/blueprint/SolidEntry.h"
#include "pelk/debug/DebugDraw.h"
#include "pelk/debug/DebugDrawFlags.h"
#include "pelk/math/Matrix44.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 30;
constexpr int kTimedFrames = 600;
const pelk::Vec3 kFireOffset(-0.1f, 0.0f, -1.0f);

MediaRoot& engine() {
    static MediaRoot root(VOSTREL_MEDIA_DIR, "bench_frame_ogre.log", 64, 64);
    static const bool resources = root.initialiseResources();
    (void)resources;
    return root;
}

// The demo scene as the application builds it, minus sky, fog and overlay,
// which only matter for drawing.
class DemoScene {
public:
    DemoScene() {
        sceneManager_ = engine().root()->createSceneManager();
        camera_ = sceneManager_->createCamera("PlayerCam");
        simulator_.reset(pelk::createSimulator(pelk::Vec3(0.0f, -19.62f, 0.0f), 0.0167f));
        simulator_->setStepSize(0.01f);
        // As the demo starts: the simulator measures nothing for the views.
        simulator_->setStatisticsEnabled(false);
        SceneContext::getInstance().initialise(simulator_.get(), &entities_, sceneManager_);
        SceneContext::getInstance().requestLight(true);

        pelk::BlueprintManager& manager = pelk::BlueprintManager::getInstance();
        // The manager keeps the first blueprint of a name; one load serves
        // every scene of the run.
        static bool loaded = false;
        if (!loaded) {
            manager.loadFile(VOSTREL_DATA_DIR "/physics/vostrel.xml");
            loaded = true;
        }
        const pelk::BlueprintInstance instance =
            simulator_->instantiateBlueprint(manager.getBlueprint("vostrel"));
        auto* player = new Player(5.0f, 0.0f, 15.0f, 1.5f, simulator_.get());
        player->setCamera(camera_);
        entities_.push_back(player);
        for (const auto& [name, entry] : instance.solids) {
            addEntity(name, entry);
        }
    }

    ~DemoScene() {
        while (!entities_.empty()) {
            delete entities_.back();
            entities_.pop_back();
        }
        SceneContext::getInstance().initialise(nullptr, nullptr, nullptr);
        simulator_.reset();
        engine().root()->destroySceneManager(sceneManager_);
    }

    DemoScene(const DemoScene&) = delete;
    DemoScene& operator=(const DemoScene&) = delete;

    // count flammable crates in a square block away from the shipped scene,
    // each set on fire.
    void addBurningCrates(int count) {
        for (int i = 0; i < count; ++i) {
            const int row = i / 10;
            pelk::Matrix44 m;
            m.translate(-20.0f + static_cast<float>(i % 10) * 1.1f, 0.5f,
                        -10.0f + static_cast<float>(row) * 1.1f);
            pelk::Solid* solid = simulator_->createSolid(false, m, nullptr);
            solid->addBox(pelk::Vec3(1.0f, 1.0f, 1.0f), pelk::Matrix44(), pelk::defaultMaterial);
            pelk::SolidEntry entry;
            entry.solid = solid;
            entry.params["flammable"] = "true";
            entry.params["burning"] = "true";
            entry.params["mesh"] = "crate.mesh";
            entry.params["material"] = "Vostrel/Crate";
            addEntity("burningCrate" + std::to_string(i), entry);
        }
    }

    // One frame of the demo listener's work after the input.
    void frame(float dt) {
        simulator_->advance(dt);
        const size_t count = entities_.size();
        for (size_t i = 0; i < count; ++i) {
            entities_[i]->update(dt);
        }
        SceneContext::getInstance().removeFinished();
    }

    pelk::Simulator& simulator() { return *simulator_; }
    size_t numEntities() const { return entities_.size(); }
    size_t numSolids() const { return simulator_->getNumSolids(); }

private:
    void addEntity(const std::string& name, const pelk::SolidEntry& entry) {
        Ogre::SceneNode* node = sceneManager_->getRootSceneNode()->createChildSceneNode();
        PhysicalEntity* entity = nullptr;
        if (entry.getParam("flammable") == "true") {
            auto* flammable = new FlammableEntity(node, simulator_.get());
            if (entry.getParam("burning") == "true") {
                SceneContext::getInstance().ignite(flammable, kFireOffset);
                flammable->setBurning(true);
            }
            entity = flammable;
        } else {
            entity = new PhysicalEntity(node, simulator_.get());
        }
        entity->setSolid(entry.solid);
        const std::string mesh = entry.getParam("mesh");
        if (!mesh.empty()) {
            Ogre::Entity* shown = sceneManager_->createEntity(name, mesh);
            node->attachObject(shown);
        }
        entities_.push_back(entity);
    }

    Ogre::SceneManager* sceneManager_ = nullptr;
    Ogre::Camera* camera_ = nullptr;
    std::unique_ptr<pelk::Simulator> simulator_;
    std::vector<PhysicalEntity*> entities_;
};

// Counts what the debug drawing gives, as a renderer's sink would take it.
class CountingDraw : public pelk::DebugDraw {
public:
    void drawLine(const pelk::Point3&, const pelk::Point3&, const pelk::DebugColour&) override {
        ++lines;
    }
    bool wantsText() const override { return true; }
    void drawText(const pelk::Point3&, const std::string&, const pelk::DebugColour&) override {
        ++labels;
    }
    size_t lines = 0;
    size_t labels = 0;
};

// The same frame with the physics side of every view on.
void BM_DemoFrameViews(benchmark::State& state) {
    if (!engine().ok()) {
        state.SkipWithError(("engine start failed: " + engine().error()).c_str());
        return;
    }
    std::srand(1);
    DemoScene scene;
    scene.addBurningCrates(static_cast<int>(state.range(0)));
    scene.simulator().setStatisticsEnabled(true);
    scene.simulator().setContactRecording(true);
    CountingDraw draw;
    for (int i = 0; i < kWarmUpFrames; ++i) {
        scene.frame(kFrameTime);
    }
    for (auto _ : state) {
        scene.frame(kFrameTime);
        draw.lines = 0;
        draw.labels = 0;
        scene.simulator().debugDraw(draw, pelk::DRAW_ALL);
        benchmark::DoNotOptimize(scene.simulator().getAdvanceStatistics().totalNanoseconds);
    }
    state.counters["burning_added"] = static_cast<double>(state.range(0));
    state.counters["entities"] = static_cast<double>(scene.numEntities());
    state.counters["solids"] = static_cast<double>(scene.numSolids());
    state.counters["lines"] = static_cast<double>(draw.lines);
}

void BM_DemoFrame(benchmark::State& state) {
    if (!engine().ok()) {
        state.SkipWithError(("engine start failed: " + engine().error()).c_str());
        return;
    }
    std::srand(1);
    DemoScene scene;
    scene.addBurningCrates(static_cast<int>(state.range(0)));
    for (int i = 0; i < kWarmUpFrames; ++i) {
        scene.frame(kFrameTime);
    }
    for (auto _ : state) {
        scene.frame(kFrameTime);
    }
    state.counters["burning_added"] = static_cast<double>(state.range(0));
    state.counters["entities"] = static_cast<double>(scene.numEntities());
    state.counters["solids"] = static_cast<double>(scene.numSolids());
}

}  // namespace

BENCHMARK(BM_DemoFrame)->Arg(0)->Arg(100)->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoFrameViews)
    ->Arg(0)
    ->Arg(100)
    ->Iterations(kTimedFrames)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
