// Reading a large generated blueprint (file to blueprint, copy out of the
// manager) against a bare TinyXML parse of the same file, and building the
// scene from it at several sizes.
#include <benchmark/benchmark.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "BlueprintFile.h"
#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintInstance.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "pelk/math/Vec3.h"
#include "pelk/world/Simulator.h"

namespace {

constexpr int kLargeSolids = 10000;

// Five solids per joint, as in the 10,000-solid, 2,000-joint file.
int jointsFor(int solids) {
    // This is integer division, so 1250 solids give 250 joints.
    return solids / 5;
}

// For example, 1250 gives "bench1250", used both as the file stem and as the name looked up in the
// manager.
std::string blueprintName(int solids) {
    return "bench" + std::to_string(solids);
}

// The generated file of each size, written once and loaded once into the
// manager, removed at exit.
class BlueprintFiles {
public:
    ~BlueprintFiles() {
        for (const auto& entry : paths_) {
            std::remove(entry.second.c_str());
        }
    }
    // On the first request for a size, the file is written and loaded into the manager, so later
    // benchmarks of that size find the blueprint already held. A failed write is reported, yet the
    // path is still recorded and loaded.
    const std::string& path(int solids) {
        auto found = paths_.find(solids);
        if (found != paths_.end()) {
            return found->second;
        }
        const std::string file = scratchPath(blueprintName(solids) + ".xml");
        if (!writeBlueprintFile(file, blueprintName(solids), solids, jointsFor(solids))) {
            std::cerr << "cannot write " << file << "\n";
        }
        pelk::BlueprintManager::getInstance().loadFile(file);
        // The returned reference stays valid across later emplaces because std::map nodes do not
        // move.
        return paths_.emplace(solids, file).first->second;
    }

private:
    std::map<int, std::string> paths_;
};

BlueprintFiles& files() {
    // A function-local static is destroyed at exit, after all benchmarks, which is when the files
    // are removed.
    static BlueprintFiles instance;
    return instance;
}

// Sends standard output to /dev/null while alive: loading a name the
// manager already holds prints one warning per load.
class QuietStdout {
public:
    // Both the C++ and C streams are flushed before redirecting, so earlier buffered text reaches
    // the real output rather than /dev/null.
    QuietStdout() {
        std::cout.flush();
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        std::FILE* null = std::fopen("/dev/null", "w");
        if (null != nullptr) {
            // File descriptor 1 now refers to /dev/null and stays open after the FILE is closed.
            dup2(fileno(null), STDOUT_FILENO);
            std::fclose(null);
        }
    }
    ~QuietStdout() {
        std::cout.flush();
        std::fflush(stdout);
        if (saved_ >= 0) {
            dup2(saved_, STDOUT_FILENO);
            close(saved_);
        }
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved_ = -1;
};

void setSizeCounters(benchmark::State& state, int solids) {
    state.counters["solids"] = solids;
    state.counters["joints"] = jointsFor(solids);
}

void BM_TinyXmlParse(benchmark::State& state) {
    const int solids = static_cast<int>(state.range(0));
    // Fetching the path before the loop keeps writing and the first load out of the timing.
    const std::string& file = files().path(solids);
    for (auto _ : state) {
        TiXmlDocument doc;
        doc.LoadFile(file.c_str());
        benchmark::DoNotOptimize(doc.RootElement());
    }
    setSizeCounters(state, solids);
}

void BM_LoadFile(benchmark::State& state) {
    const int solids = static_cast<int>(state.range(0));
    const std::string& file = files().path(solids);
    pelk::BlueprintManager& manager = pelk::BlueprintManager::getInstance();
    QuietStdout quiet;
    for (auto _ : state) {
        // Every load repeats a blueprint name the manager already holds, which is why standard
        // output is silenced.
        manager.loadFile(file);
    }
    setSizeCounters(state, solids);
}

void BM_GetBlueprint(benchmark::State& state) {
    const int solids = static_cast<int>(state.range(0));
    // This call is made only to have the blueprint written and loaded.
    files().path(solids);
    pelk::BlueprintManager& manager = pelk::BlueprintManager::getInstance();
    for (auto _ : state) {
        // Each iteration copies the blueprint out of the manager; reading its solid count keeps
        // the copy from being optimised away.
        pelk::Blueprint bp = manager.getBlueprint(blueprintName(solids));
        benchmark::DoNotOptimize(bp.getNumSolids());
    }
    setSizeCounters(state, solids);
}

void BM_Instantiate(benchmark::State& state) {
    const int solids = static_cast<int>(state.range(0));
    files().path(solids);
    const pelk::Blueprint bp =
        pelk::BlueprintManager::getInstance().getBlueprint(blueprintName(solids));
    for (auto _ : state) {
        // Creating and destroying the simulator is excluded from the timing, so only
        // instantiateBlueprint is measured.
        state.PauseTiming();
        std::unique_ptr<pelk::Simulator> simulator(
            pelk::createSimulator(pelk::Vec3(0.0f, -19.62f, 0.0f), 0.01f));
        state.ResumeTiming();
        pelk::BlueprintInstance instance = simulator->instantiateBlueprint(bp);
        benchmark::DoNotOptimize(instance.solids.size());
        state.PauseTiming();
        simulator.reset();
        state.ResumeTiming();
    }
    setSizeCounters(state, solids);
}

}  // namespace

// Sizes of 1250 and 10000 solids mean 250 and 2000 joints.
BENCHMARK(BM_TinyXmlParse)->Arg(1250)->Arg(kLargeSolids)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFile)->Arg(1250)->Arg(kLargeSolids)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetBlueprint)->Arg(1250)->Arg(kLargeSolids)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Instantiate)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(kLargeSolids)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
