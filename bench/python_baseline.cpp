// The C++ side of bench/python_bench.py: the same world the Python module
// builds (the demo's gravity and step, solids by name), stepped by the same
// calls, taking orders on standard input so that the script can time the two
// sides in alternation, each in a process of its own:
//   bench_python_baseline FILE ENGINE    then lines of:
//   step N    N steps; prints the thread's CPU and the wall nanoseconds
//   sum       prints the sum of every solid's x, y and z, solids by name
//   quit
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "pelk/pelk.h"

namespace {

long long threadNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_python_baseline FILE ode|bullet\n");
        return 2;
    }
    // As the Python module does when it is imported.
    pelk::useCompactHeap();
    std::vector<pelk::Blueprint> read = pelk::BlueprintManager::getInstance().readFile(argv[1]);
    if (read.empty()) {
        return 2;
    }
    const pelk::PhysicsEngine engine =
        std::string(argv[2]) == "bullet" ? pelk::ENGINE_BULLET : pelk::ENGINE_ODE;
    std::unique_ptr<pelk::Simulator> simulator(
        pelk::createSimulator(pelk::Vec3(0.0f, -19.62f, 0.0f), 0.01f, engine));
    const pelk::BlueprintInstance instance = simulator->instantiateBlueprint(read.front());
    read.clear();
    std::printf("ready %zu\n", instance.solids.size());
    std::fflush(stdout);

    std::string command;
    while (std::cin >> command && command != "quit") {
        if (command == "step") {
            long long count = 0;
            std::cin >> count;
            const long long cpu = threadNanoseconds();
            const auto start = std::chrono::steady_clock::now();
            for (long long i = 0; i < count; ++i) {
                simulator->step();
            }
            const auto wall = std::chrono::steady_clock::now() - start;
            std::printf("%lld %lld\n", threadNanoseconds() - cpu,
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count()));
        } else if (command == "sum") {
            double sum = 0.0;
            for (const auto& entry : instance.solids) {
                const pelk::Point3 p = entry.second.solid->getPosition();
                sum += p.x;
                sum += p.y;
                sum += p.z;
            }
            std::printf("%.17g\n", sum);
        }
        std::fflush(stdout);
    }
    return 0;
}
