// Resident memory: what one solid of a 10,000-solid scene costs, and whether
// a long run that keeps creating and destroying objects holds its memory
// steady. Each benchmark runs once; the figures are its counters.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <vector>

#include "PelkScene.h"
#include "PileLayout.h"
#include "pelk/math/Matrix44.h"
#include "pelk/motors/SpringMotor.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {

constexpr int kCarried = 4;
constexpr int kChurnBoxes = 60;
// A fire probes its surroundings now and then; here one probe every ten steps.
constexpr int kProbeInterval = 10;
// The carried solids are let go and grabbed again this often.
constexpr int kRegrabInterval = 250;

// Every benchmark of the program reports the same counters (the CSV output
// needs that); those that do not apply stay 0.
void setCounters(benchmark::State& state, int solids, double kibPerSolid, long peakKiB, long rssKiB,
                 long growthKiB, long heapGrowthKiB) {
    state.counters["solids"] = solids;
    state.counters["KiB_per_solid"] = kibPerSolid;
    state.counters["peak_MB"] = static_cast<double>(peakKiB) / 1024.0;
    state.counters["rss_MB"] = static_cast<double>(rssKiB) / 1024.0;
    state.counters["growth_KiB"] = static_cast<double>(growthKiB);
    state.counters["heap_growth_KiB"] = static_cast<double>(heapGrowthKiB);
}

// Bytes handed out by the allocator and not yet freed, in KiB. Unlike the
// resident size it also shows a leak that reuses memory freed earlier.
long heapInUseKiB() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

void BM_MemoryPerSolid(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const long before = residentKiB();
        std::unique_ptr<pelk::Simulator> simulator(buildPelkScene(restingLayout(count)));
        for (int i = 0; i < 10; ++i) {
            simulator->advance(kStepSize);
        }
        const long peak = peakResidentKiB();
        setCounters(state, count, static_cast<double>(peak - before) / count, peak, 0, 0, 0);
    }
}

pelk::SpringMotor* grab(pelk::Simulator* simulator, pelk::Solid* solid, int index) {
    pelk::SpringMotor* motor = simulator->createSpringMotor(solid);
    motor->setTargetPosition(pelk::Point3(static_cast<float>(index) * 2.0f, 3.0f, 6.0f));
    return motor;
}

void BM_MemoryChurn(benchmark::State& state) {
    const int steps = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<pelk::Simulator> simulator(buildPelkScene(pileLayout(kChurnBoxes)));
        std::vector<pelk::Solid*> carried;
        std::vector<pelk::SpringMotor*> motors;
        for (int i = 0; i < kCarried; ++i) {
            BoxPose pose;
            pose.x = static_cast<float>(i) * 2.0f;
            pose.y = 3.0f;
            pose.z = 6.0f;
            carried.push_back(addPelkBox(simulator.get(), pose, false));
            motors.push_back(grab(simulator.get(), carried.back(), i));
        }
        std::vector<pelk::Solid*> found;
        long warm = 0;
        long warmHeap = 0;
        for (int step = 0; step < steps; ++step) {
            if (step % kProbeInterval == 0) {
                pelk::Matrix44 at;
                at.translate(0.0f, 0.5f, 0.0f);
                pelk::Solid* probe = simulator->createSolid(true, at, nullptr);
                probe->addSphere(0.6f, pelk::Matrix44(), pelk::defaultMaterial);
                found.clear();
                simulator->findTouchingSolids(probe, found);
                simulator->destroySolid(probe);
            }
            if (step % kRegrabInterval == 0) {
                for (int i = 0; i < kCarried; ++i) {
                    simulator->destroyMotor(motors[static_cast<size_t>(i)]);
                    motors[static_cast<size_t>(i)] =
                        grab(simulator.get(), carried[static_cast<size_t>(i)], i);
                }
            }
            simulator->advance(kStepSize);
            if (step == steps / 10) {
                warm = residentKiB();
                warmHeap = heapInUseKiB();
            }
        }
        const long end = residentKiB();
        setCounters(state, 0, 0.0, peakResidentKiB(), end, end - warm, heapInUseKiB() - warmHeap);
    }
}

}  // namespace

BENCHMARK(BM_MemoryPerSolid)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryChurn)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
