// The in-process side of bench_cli's pairs, as a program of its own that
// does nothing but use the layer, as any program embedding it would:
//   bench_cli_baseline steps FILE N   load, build, then N timed steps
//   bench_cli_baseline load FILE      one bare loadFile
// "steps" prints the wall and CPU time of the steps in the form of pelk
// run's summary. It is kept apart from the benchmark program because what a
// process allocated before (the benchmark library registers its benchmarks
// at start-up) changes the engine's per-step allocations enough to change
// the step time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "pelk/world/CompactHeap.h"
#include "pelk/world/Simulator.h"

namespace {

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

int steps(const std::string& file, int count) {
    const std::vector<pelk::Blueprint> read = pelk::BlueprintManager::getInstance().readFile(file);
    if (read.empty()) {
        return 2;
    }
    std::unique_ptr<pelk::Simulator> sim(
        pelk::createSimulator(pelk::Vec3(0.0f, -19.62f, 0.0f), 0.01f));
    sim->instantiateBlueprint(read.front());
    const double cpu = processSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        sim->advance(0.01f);
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("wall time      %.3f s\ncpu time       %.3f s\n", wall, processSeconds() - cpu);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // As the tool does, which this program is compared with.
    pelk::useCompactHeap();
    if (argc == 4 && std::string(argv[1]) == "steps") {
        return steps(argv[2], std::atoi(argv[3]));
    }
    if (argc == 3 && std::string(argv[1]) == "load") {
        pelk::BlueprintManager::getInstance().loadFile(argv[2]);
        return 0;
    }
    std::fprintf(stderr, "usage: bench_cli_baseline steps FILE N | load FILE\n");
    return 2;
}
