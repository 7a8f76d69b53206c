/*
 * Registers the "bench" subcommand and runs it. Each repetition builds a fresh World from the
 * loaded blueprint, outside the timed region, then times each step() alone with a steady clock.
 * Per-step times from every repetition go into one vector, and the simulator's collision, solver
 * and layer nanoseconds are summed alongside. From these come the mean (steps per second and
 * real-time factor), the median, the minimum and the maximum, printed in one block to standard
 * output.
 */
#include "BenchCommand.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "LayerMessages.h"
#include "NumberOption.h"
#include "World.h"
#include "pelk/debug/StepStatistics.h"
#include "pelk/world/Simulator.h"

namespace pelktool {

namespace {

// Step times kept at most; each is a float.
constexpr long long kMaxSamples = 20000000;

// Four significant digits: 0.123456 prints as "0.1235". Very large or very small values switch to
// exponent form.
std::string milliseconds(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", ms);
    return text;
}

}  // namespace

// Each option has its own range, but run() also rejects a product above kMaxSamples: 100000 steps
// × 300 repeats is refused.
void BenchCommand::addTo(CLI::App& app) {
    command_ = app.add_subcommand("bench", "Measure how fast a blueprint's world steps");
    world_.addTo(*command_);
    command_->add_option("--steps", steps_, "Steps per repetition")
        ->check(wholeNumber(1, 100000000))
        ->capture_default_str();
    command_
        ->add_option("--repeat", repeat_,
                     "Repetitions, each from a fresh instantiation of the blueprint")
        ->check(wholeNumber(1, 1000))
        ->capture_default_str();
    command_->footer(
        "Prints steps per second, the wall time of one step in milliseconds (median, minimum\n"
        "and maximum over every step of every repetition), the engine's split of the step time\n"
        "into collision detection, solver and the layer's own work, and the real-time factor\n"
        "(simulated seconds per wall-clock second). Building the world is not timed. The layer's\n"
        "messages go to standard error.\n"
        "Exit status: 0 measured, 1 measured but the layer reported errors, 2 nothing to run.");
}

int BenchCommand::run() const {
    const LayerMessages messages;
    // Checked before any memory is reserved. The largest allowed product, 2e7 floats, is about 80
    // MB, and 1e8 × 1000 still fits in a long long.
    if (steps_ * repeat_ > kMaxSamples) {
        std::fprintf(stderr, "pelk bench: %lld steps x %lld repeats are more than %lld steps\n",
                     steps_, repeat_, kMaxSamples);
        return 2;
    }
    pelk::Blueprint bp;
    std::string problem;
    if (!world_.load(bp, problem)) {
        std::fprintf(stderr, "pelk bench: %s\n", problem.c_str());
        return 2;
    }

    using Clock = std::chrono::steady_clock;
    std::vector<float> ms;
    ms.reserve(static_cast<size_t>(steps_ * repeat_));
    size_t solids = 0;
    int joints = 0;
    // The engine's own split of every step, summed.
    double collisionNs = 0.0;
    double solverNs = 0.0;
    double layerNs = 0.0;
    for (long long r = 0; r < repeat_; ++r) {
        // The same blueprint is built each time, so the counts taken from the last repetition hold
        // for all of them.
        World world(bp, world_.gravityVector(), world_.stepSize(), world_.simulatorOptions());
        // Statistics are switched on before the first step, so the split read after each step
        // below has been recorded.
        world.simulator().setStatisticsEnabled(true);
        solids = world.bodies().size();
        joints = world.jointsBuilt();
        for (long long s = 0; s < steps_; ++s) {
            const Clock::time_point before = Clock::now();
            world.step();
            // Only the step call is inside the timed interval. Reading statistics and storing the
            // sample stay outside it.
            ms.push_back(std::chrono::duration<float, std::milli>(Clock::now() - before).count());
            const pelk::StepStatistics& split = world.simulator().getAdvanceStatistics();
            collisionNs += static_cast<double>(split.collisionNanoseconds);
            solverNs += static_cast<double>(split.solverNanoseconds);
            layerNs += static_cast<double>(split.layerNanoseconds);
        }
    }

    const double total = std::accumulate(ms.begin(), ms.end(), 0.0);
    // ms is never empty, because both steps and repeat are at least 1.
    const double mean = total / static_cast<double>(ms.size());
    const auto [low, high] = std::minmax_element(ms.begin(), ms.end());
    // The extremes are copied before nth_element reorders the vector, since the iterators would
    // then point at other values.
    const double minimum = *low;
    const double maximum = *high;
    // The element at index size/2 is put in place. For an even count that is the upper of the two
    // middle values: 6 samples give index 3, the fourth smallest.
    std::nth_element(ms.begin(), ms.begin() + static_cast<long>(ms.size() / 2), ms.end());
    const double median = ms[ms.size() / 2];
    const double step = world_.stepSize();

    std::string text = "blueprint      " + bp.getName() + " (" + world_.file +
                       "): " + std::to_string(solids) + " solids, " + std::to_string(joints) +
                       " joints\n";
    text += "steps          " + std::to_string(repeat_) + " x " + std::to_string(steps_) + " of " +
            milliseconds(step * 1000.0) + " ms\n";
    char line[160];
    // A mean of 0.5 ms gives 2000 steps/s. With a 1/60 s step, the real-time factor below is 16.67
    // / 0.5 ≈ 33.3x.
    std::snprintf(line, sizeof line, "steps/s        %.1f\n", mean > 0.0 ? 1000.0 / mean : 0.0);
    text += line;
    text += "ms per step    median " + milliseconds(median) + "  min " + milliseconds(minimum) +
            "  max " + milliseconds(maximum) + "\n";
    const double measured = collisionNs + solverNs + layerNs;
    // The split line is left out when the engine reported no time at all.
    if (measured > 0.0) {
        std::snprintf(line, sizeof line,
                      "split          collision %.1f %%  solver %.1f %%  layer %.1f %%\n",
                      100.0 * collisionNs / measured, 100.0 * solverNs / measured,
                      100.0 * layerNs / measured);
        text += line;
    }
    std::snprintf(line, sizeof line, "real-time      %.1fx\n",
                  mean > 0.0 ? step * 1000.0 / mean : 0.0);
    text += line;
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    // Status 1 when the layer logged errors at any time while building or stepping, even though
    // the timing was still printed.
    return messages.errors() > 0 ? 1 : 0;
}

}  // namespace pelktool
