// The two world queries in scenes of many far-away solids: which solids
// touch a small probe sphere, and what a 3-unit ray hits. The same query
// asked of ODE's root space alone (what the layer did before it kept an
// index of its own) shows what the index saves.
#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <memory>
#include <vector>

#include "PelkScene.h"
#include "PileLayout.h"
#include "pelk/math/Matrix44.h"
#include "pelk/ode/ODESimulator.h"
#include "pelk/ode/ODESolid.h"
#include "pelk/world/RayHit.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {

constexpr float kProbeRadius = 0.25f;
constexpr float kRayLength = 3.0f;

// count boxes standing apart on a grid; the queries all happen next to the
// first box, at (x, 0.5, z) of restingLayout's first pose.
struct QueryScene {
    explicit QueryScene(int count) : simulator(pelk::createSimulator(pelk::Vec3(), kStepSize)) {
        poses = restingLayout(count);
        for (const BoxPose& pose : poses) {
            addPelkBox(simulator.get(), pose, true);
        }
    }
    pelk::Matrix44 probePose() const {
        pelk::Matrix44 m;
        // Just touching the +x face of the first box.
        m.translate(poses[0].x + 0.5f * kBoxSide + 0.2f, poses[0].y, poses[0].z);
        return m;
    }
    pelk::Solid* createProbe() {
        pelk::Solid* probe = simulator->createSolid(true, probePose(), nullptr);
        probe->addSphere(kProbeRadius, pelk::Matrix44(), pelk::defaultMaterial);
        return probe;
    }
    std::unique_ptr<pelk::Simulator> simulator;
    std::vector<BoxPose> poses;
};

void setCounters(benchmark::State& state, size_t found) {
    state.counters["solids"] = static_cast<double>(state.range(0));
    state.counters["found"] = static_cast<double>(found);
}

void BM_TouchingPelk(benchmark::State& state) {
    QueryScene scene(static_cast<int>(state.range(0)));
    pelk::Solid* probe = scene.createProbe();
    std::vector<pelk::Solid*> found;
    for (auto _ : state) {
        found.clear();
        scene.simulator->findTouchingSolids(probe, found);
        benchmark::DoNotOptimize(found.data());
    }
    setCounters(state, found.size());
}

// What a fire does each time it spreads: a probe solid made, asked about,
// and destroyed again.
void BM_FireProbePelk(benchmark::State& state) {
    QueryScene scene(static_cast<int>(state.range(0)));
    std::vector<pelk::Solid*> found;
    for (auto _ : state) {
        found.clear();
        pelk::Solid* probe = scene.createProbe();
        scene.simulator->findTouchingSolids(probe, found);
        scene.simulator->destroySolid(probe);
        benchmark::DoNotOptimize(found.data());
    }
    setCounters(state, found.size());
}

struct TouchCount {
    int touching = 0;
};

void countTouching(void* data, dGeomID o1, dGeomID o2) {
    dContactGeom contact;
    if (dCollide(o1, o2, 1, &contact, sizeof(dContactGeom)) != 0) {
        ++static_cast<TouchCount*>(data)->touching;
    }
}

// The probe's geom against ODE's root space, nothing else.
void BM_TouchingOde(benchmark::State& state) {
    QueryScene scene(static_cast<int>(state.range(0)));
    auto* probe = static_cast<pelk::ODESolid*>(scene.createProbe());
    auto* ode = static_cast<pelk::ODESimulator*>(scene.simulator.get());
    dGeomID geom = probe->getShapes().front()->placedGeom();
    TouchCount count;
    for (auto _ : state) {
        count.touching = 0;
        dSpaceCollide2(geom, reinterpret_cast<dGeomID>(ode->getRootSpaceID()), &count,
                       &countTouching);
    }
    setCounters(state, static_cast<size_t>(count.touching));
}

void BM_RayPelk(benchmark::State& state) {
    QueryScene scene(static_cast<int>(state.range(0)));
    const BoxPose& first = scene.poses[0];
    const pelk::Point3 origin(first.x + 2.0f, first.y, first.z);
    const pelk::Vec3 direction(-1.0f, 0.0f, 0.0f);
    pelk::RayHit hit;
    for (auto _ : state) {
        scene.simulator->castRay(origin, direction, kRayLength, hit);
        benchmark::DoNotOptimize(hit.solid);
    }
    setCounters(state, hit.solid != nullptr ? 1 : 0);
}

}  // namespace

// 1,000 and 10,000 for the table, the others for the chart.
void worldSizes(benchmark::internal::Benchmark* b) {
    for (int count : {1000, 3000, 10000, 30000}) {
        b->Arg(count);
    }
}

BENCHMARK(BM_TouchingPelk)->Apply(worldSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TouchingOde)->Apply(worldSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FireProbePelk)->Apply(worldSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RayPelk)->Apply(worldSizes)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
