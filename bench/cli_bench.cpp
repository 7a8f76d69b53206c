// The pelk program against the layer used in process, on the generated
// benchmark blueprint (bench/BlueprintFile): `pelk run --every 10` against
// the same steps in process, and `pelk check` against a bare loadFile. Each
// pair is measured side by side in one loop, so both halves see the same
// machine load, and the counters give the ratios.
//
// A program starts with a cold heap: every page of the XML reader's document
// is a fresh page of the process. So that the comparison is like for like,
// the in-process side runs in a fresh process too, bench_cli_baseline
// (cli_baseline.cpp): a program that only uses the layer. The warm
// in-process figures of the checker against loadFile are given besides, and
// pelk run recording nothing shows what the recording itself costs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BlueprintFile.h"
#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintChecker.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "pelk/log/Log.h"
#include "pelk/world/Simulator.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const pelk::Vec3 kGravity(0.0f, -19.62f, 0.0f);
constexpr float kStep = 0.01f;
constexpr int kEvery = 10;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double childrenSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The generated file of each size, written once, removed at exit.
class Files {
public:
    ~Files() {
        for (const auto& entry : paths_) {
            std::remove(entry.second.c_str());
        }
        std::remove(output().c_str());
    }
    const std::string& path(int solids) {
        auto found = paths_.find(solids);
        if (found != paths_.end()) {
            return found->second;
        }
        const std::string name = "cli" + std::to_string(solids);
        const std::string file = scratchPath(name + ".xml");
        if (!writeBlueprintFile(file, name, solids, solids / 5)) {
            std::cerr << "cannot write " << file << "\n";
        }
        return paths_.emplace(solids, file).first->second;
    }
    static std::string output() { return scratchPath("cli_run.csv"); }

private:
    std::map<int, std::string> paths_;
};

Files& files() {
    static Files instance;
    return instance;
}

// Runs `program` and returns its standard output; its CPU time (all threads)
// is added to `cpu`.
std::string runProgram(const char* program, const std::vector<std::string>& arguments,
                       double& cpu) {
    const std::string outPath = scratchPath("cli_stdout.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const double before = childrenSeconds();
    pid_t pid = -1;
    if (posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    cpu += childrenSeconds() - before;
    std::ifstream in(outPath);
    std::ostringstream text;
    text << in.rdbuf();
    std::remove(outPath.c_str());
    return text.str();
}

std::string runPelk(const std::vector<std::string>& arguments, double& cpu) {
    return runProgram(PELK_TOOL, arguments, cpu);
}

std::string runBaseline(const std::vector<std::string>& arguments, double& cpu) {
    return runProgram(BASELINE_PROGRAM, arguments, cpu);
}

// "wall time      1.234 s" -> 1.234
double summarySeconds(const std::string& summary, const std::string& key) {
    const size_t at = summary.find("\n" + key);
    return at == std::string::npos ? 0.0 : std::atof(summary.c_str() + at + 1 + key.size());
}

// Sends standard output to /dev/null while alive: loading a file the manager
// already holds prints one warning per blueprint.
class QuietStdout {
public:
    QuietStdout() {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            close(null);
        }
    }
    ~QuietStdout() {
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

// Every benchmark of the program reports the same counters (the CSV output
// needs that); those that do not apply stay 0.
const char* const kCounters[] = {"solids",    "inproc_ms",         "pelk_ms",          "wall_ratio",
                                 "cpu_ratio", "record_wall_ratio", "record_cpu_ratio", "findings",
                                 "load_ms",   "pelk_check_ms",     "warm_cpu_ratio"};

void zeroCounters(benchmark::State& state) {
    for (const char* name : kCounters) {
        state.counters[name] = 0.0;
    }
}

// `pelk run --every 10 --out FILE.csv` against the same steps in a fresh
// process, and against `pelk run` recording nothing. The wall and CPU times
// are those of the steps (recording included), as the programs report them;
// loading and building are left out on every side.
void BM_RunEvery10(benchmark::State& state) {
    const int solids = static_cast<int>(state.range(0));
    const int steps = static_cast<int>(state.range(1));
    const std::string& file = files().path(solids);
    char secondsText[32];
    std::snprintf(secondsText, sizeof secondsText, "%g", steps * 0.01);
    const std::vector<std::string> recording = {"run",       file,           "--seconds",
                                                secondsText, "--every",      std::to_string(kEvery),
                                                "--out",     Files::output()};
    const std::vector<std::string> plain = {"run", file, "--seconds", secondsText};
    const std::vector<std::string> baseline = {"steps", file, std::to_string(steps)};
    double inWall = 0.0;
    double inCpu = 0.0;
    double toolWall = 0.0;
    double toolCpu = 0.0;
    double plainWall = 0.0;
    double plainCpu = 0.0;
    double ignored = 0.0;
    bool toolFirst = false;
    for (auto _ : state) {
        // Who goes first changes from pair to pair.
        toolFirst = !toolFirst;
        std::string tool;
        if (toolFirst) {
            tool = runPelk(recording, ignored);
        }
        const std::string own = runBaseline(baseline, ignored);
        if (!toolFirst) {
            tool = runPelk(recording, ignored);
        }
        const std::string bare = runPelk(plain, ignored);
        const double wall = summarySeconds("\n" + own, "wall time");
        inWall += wall;
        inCpu += summarySeconds("\n" + own, "cpu time");
        toolWall += summarySeconds(tool, "wall time");
        toolCpu += summarySeconds(tool, "cpu time");
        plainWall += summarySeconds(bare, "wall time");
        plainCpu += summarySeconds(bare, "cpu time");
        state.SetIterationTime(wall);
    }
    const double perStep = 1000.0 / (static_cast<double>(state.iterations()) * steps);
    zeroCounters(state);
    state.counters["solids"] = solids;
    state.counters["inproc_ms"] = inWall * perStep;
    state.counters["pelk_ms"] = toolWall * perStep;
    state.counters["wall_ratio"] = inWall > 0.0 ? toolWall / inWall : 0.0;
    state.counters["cpu_ratio"] = inCpu > 0.0 ? toolCpu / inCpu : 0.0;
    state.counters["record_wall_ratio"] = plainWall > 0.0 ? toolWall / plainWall : 0.0;
    state.counters["record_cpu_ratio"] = plainCpu > 0.0 ? toolCpu / plainCpu : 0.0;
}

// `pelk check` against a bare loadFile, each a fresh process; and the
// checker against loadFile in this (warm) process.
void BM_CheckVsLoadFile(benchmark::State& state) {
    const int solids = static_cast<int>(state.range(0));
    const std::string& file = files().path(solids);
    pelk::BlueprintManager& manager = pelk::BlueprintManager::getInstance();
    double loadWall = 0.0;
    double loadCpu = 0.0;
    double toolWall = 0.0;
    double toolCpu = 0.0;
    double warmLoadCpu = 0.0;
    double warmCheckCpu = 0.0;
    size_t findings = 0;
    bool toolFirst = false;
    for (auto _ : state) {
        toolFirst = !toolFirst;
        for (int turn = 0; turn < 2; ++turn) {
            const bool tool = (turn == 0) == toolFirst;
            const Clock::time_point start = Clock::now();
            if (tool) {
                runPelk({"check", file}, toolCpu);
                toolWall += seconds(Clock::now() - start);
            } else {
                runBaseline({"load", file}, loadCpu);
                const double wall = seconds(Clock::now() - start);
                loadWall += wall;
                state.SetIterationTime(wall);
            }
        }
        {
            const QuietStdout quiet;
            const double cpuStart = threadSeconds();
            manager.loadFile(file);
            warmLoadCpu += threadSeconds() - cpuStart;
        }
        const double cpuStart = threadSeconds();
        findings += pelk::BlueprintChecker::checkFile(file).size();
        warmCheckCpu += threadSeconds() - cpuStart;
    }
    const double n = static_cast<double>(state.iterations());
    zeroCounters(state);
    state.counters["solids"] = solids;
    state.counters["findings"] = static_cast<double>(findings) / n;
    state.counters["load_ms"] = loadWall * 1000.0 / n;
    state.counters["pelk_check_ms"] = toolWall * 1000.0 / n;
    state.counters["wall_ratio"] = loadWall > 0.0 ? toolWall / loadWall : 0.0;
    state.counters["cpu_ratio"] = loadCpu > 0.0 ? toolCpu / loadCpu : 0.0;
    state.counters["warm_cpu_ratio"] = warmLoadCpu > 0.0 ? warmCheckCpu / warmLoadCpu : 0.0;
}

}  // namespace

BENCHMARK(BM_RunEvery10)
    ->Args({1250, 20})
    ->Args({10000, 100})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckVsLoadFile)
    ->Arg(1250)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
