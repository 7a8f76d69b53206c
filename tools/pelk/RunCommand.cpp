/*
 * Implements "pelk run": it loads a blueprint, steps the world a fixed number of times and hands
 * pose snapshots to a TrajectoryWriter, which writes them on its own thread. The step count comes
 * from the simulated seconds and the step size, and the run time is measured around both stepping
 * and recording. At the end it prints a summary and derives the exit status from the errors the
 * layer logged while the LayerMessages object was alive.
 */
#include "RunCommand.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "FloatText.h"
#include "LayerMessages.h"
#include "NumberOption.h"
#include "ProgressBar.h"
#include "TrajectoryWriter.h"
#include "World.h"
#include "WorldOptions.h"
#include "pelk/world/PhysicsEngine.h"
#include "pelk/world/Solid.h"

namespace pelktool {

namespace {

// More steps than any run finishes in a day: a longer request is a mistake.
constexpr double kMaxSteps = 1e9;
// Upper bound for --seconds.
constexpr double kMaxSeconds = 1e6;

// Takes a recycled buffer by value and appends one state per body in world.bodies() order. This is
// the same order as the names given to the writer, and the writer pairs states with names by
// index.
std::vector<SolidState> statesOf(const World& world, std::vector<SolidState> states) {
    states.reserve(world.bodies().size());
    for (const World::Body& body : world.bodies()) {
        const pelk::Solid& s = *body.solid;
        const pelk::Point3 p = s.getPosition();
        const pelk::Quaternion q = s.getOrientation();
        const pelk::Vec3 v = s.getWorldLinearVelocity();
        states.push_back(
            SolidState{{p.x, p.y, p.z}, {q.w, q.x, q.y, q.z}, {v.x, v.y, v.z}, s.isAsleep()});
    }
    return states;
}

// CPU time of the whole process, the writer thread included.
double processSeconds() {
    timespec t{};
    // CLOCK_PROCESS_CPUTIME_ID adds up the CPU time of every thread in the process.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string seconds(double value) {
    char text[32];
    // For example 1.5 becomes "1.500 s".
    std::snprintf(text, sizeof text, "%.3f s", value);
    return text;
}

// The gravity as the summary names it; the programs' own is twice Earth's,
// which surprises anyone who times a fall.
std::string gravityText(const pelk::Vec3& g) {
    std::string text =
        "(" + floatText(g.x) + ", " + floatText(g.y) + ", " + floatText(g.z) + ") m/s^2";
    // The default gravity is parsed from the same default text as the option, so an unchanged
    // option matches bit for bit and exact float comparison is enough.
    const pelk::Vec3 programs = readVector(WorldOptions().gravity);
    if (g.x == programs.x && g.y == programs.y && g.z == programs.z) {
        text += ", twice Earth's, as in the programs";
    }
    return text;
}

// The engine, on ODE the kind of its root space, which orders the pairs of
// touching shapes and so shapes the motion, and the threads it stepped on.
std::string engineText(pelk::PhysicsEngine engine, const WorldOptions& world) {
    std::string text = pelk::engineName(engine);
    if (engine != pelk::ENGINE_ODE) {
        return text + ", 1 thread (this Bullet has no task scheduler)";
    }
    const pelk::SimulatorOptions options = world.simulatorOptions();
    // The root space and thread count come from the options rather than the running simulator.
    return text + ", " + pelk::rootSpaceName(options.rootSpace) + " root space, " +
           std::to_string(options.threads) + (options.threads == 1 ? " thread" : " threads");
}

}  // namespace

void RunCommand::addTo(CLI::App& app) {
    command_ = app.add_subcommand("run", "Run a blueprint without a window and record it");
    world_.addTo(*command_);
    // The lower bound keeps the step count positive and out of a division by zero.
    command_->add_option("--seconds", seconds_, "Simulated time to run, in seconds")
        ->check(finiteNumber(1e-6, kMaxSeconds))
        ->capture_default_str();
    command_->add_option("--out", out_,
                         "Record to this file: FILE.csv (a header row, then one row per solid "
                         "and recorded step) or FILE.jsonl (one JSON object per solid and "
                         "recorded step)");
    command_->add_option("--every", every_, "Record every K-th step (and the start)")
        ->check(wholeNumber(1, 1000000000))
        ->capture_default_str();
    command_->add_flag("--quiet", quiet_, "Print neither the summary nor a progress bar");
    command_->footer(
        "The world is stepped with the given step, one fixed step per call of advance, with\n"
        "the programs' gravity, (0, -19.62, 0): twice Earth's, unless --gravity says otherwise.\n"
        "The engine is ODE, or Bullet with PELK_ENGINE=bullet in the environment; ODE's root\n"
        "space is a hash space unless --space or PELK_SPACE names another kind. ODE steps on\n"
        "one thread unless --threads or PELK_THREADS asks for more; the results are the same,\n"
        "bit for bit, at any count. Bullet always steps on one thread.\n"
        "Each record holds: step, time (step x DT), solid name, position x y z, orientation\n"
        "as a quaternion qw qx qy qz, linear velocity vx vy vz, and whether the solid is\n"
        "asleep (CSV 0/1, JSON false/true). JSON objects: step, time, solid, position [3],\n"
        "orientation [4], velocity [3], asleep. Floats are written in the shortest form that\n"
        "reads back (strtof) as exactly the same float; JSON writes NaN and infinity as null.\n"
        "The summary gives the engine, the gravity, steps and their size, simulated time, wall\n"
        "and CPU time of the steps (recording included), the real-time factor, contact points\n"
        "made per step and joints broken. A progress bar appears on standard error\n"
        "when it is a terminal and the run takes longer than a second. The layer's messages\n"
        "go to standard error.\n"
        "Exit status: 0 ran, 1 ran but the layer reported errors (the world is not all the\n"
        "file describes), 2 nothing to run or the output could not be written.");
}

int RunCommand::run() const {
    const LayerMessages messages;
    // Rounding absorbs inexact division: 10 s in steps of 0.01 s gives 1000, not 999. The check
    // comes before the blueprint is loaded, so an oversized request fails fast.
    const double wanted = std::llround(seconds_ / world_.step);
    if (wanted > kMaxSteps) {
        std::fprintf(stderr, "pelk run: %g s in steps of %g s are more than %g steps\n", seconds_,
                     world_.step, kMaxSteps);
        return 2;
    }
    // A request shorter than half a step still runs one step: 1e-6 s at 0.01 s rounds to 0 and
    // becomes 1.
    const long long steps = wanted < 1 ? 1 : static_cast<long long>(wanted);

    pelk::Blueprint bp;
    std::string problem;
    if (!world_.load(bp, problem)) {
        std::fprintf(stderr, "pelk run: %s\n", problem.c_str());
        return 2;
    }
    // The world must exist before the writer is opened, because the CSV or JSON names come from
    // its bodies.
    World world(bp, world_.gravityVector(), world_.stepSize(), world_.simulatorOptions());

    TrajectoryWriter writer;
    if (!out_.empty()) {
        std::vector<std::string> names;
        for (const World::Body& body : world.bodies()) {
            names.push_back(body.name);
        }
        if (!writer.open(out_, names, problem)) {
            std::fprintf(stderr, "pelk run: %s\n", problem.c_str());
            return 2;
        }
    }
    auto timeAt = [&world](long long step) {
        // Multiplied in double and then narrowed, so step 3 at 0.01 s gives the nearest float to
        // 0.03 instead of a sum with accumulated error.
        return static_cast<float>(static_cast<double>(step) * world.stepSize());
    };

    ProgressBar progress(steps, !quiet_);
    // Both clocks start before the step-0 snapshot, so recording is part of the measured time.
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processSeconds();
    if (!out_.empty()) {
        // Step 0 is always recorded, whatever --every says.
        writer.record(0, 0.0f, statesOf(world, writer.takeBuffer()));
    }
    for (long long step = 1; step <= steps; ++step) {
        world.step();
        // With --every 10 and 25 steps, steps 10 and 20 are recorded, three snapshots counting the
        // start.
        if (!out_.empty() && step % every_ == 0) {
            writer.record(step, timeAt(step), statesOf(world, writer.takeBuffer()));
        }
        progress.update(step);
    }
    // close waits for the writer thread to drain the queue, so the measured times include the
    // final writes. Without an output file it returns true at once.
    const bool written = writer.close(problem);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = processSeconds() - cpuStart;
    // Clears the bar before the summary or an error is printed, so neither lands on the bar's
    // line.
    progress.finish();
    if (!written) {
        std::fprintf(stderr, "pelk run: %s\n", problem.c_str());
        return 2;
    }

    if (!quiet_) {
        const double simulated = static_cast<double>(steps) * world.stepSize();
        std::string text = "blueprint      " + bp.getName() + " (" + world_.file + ")\n";
        text += "engine         " + engineText(world.simulator().getEngine(), world_) + "\n";
        text += "gravity        " + gravityText(world_.gravityVector()) + "\n";
        text += "steps          " + std::to_string(steps) + " of " + floatText(world.stepSize()) +
                " s\n";
        text += "simulated      " + seconds(simulated) + "\n";
        text += "wall time      " + seconds(wall) + "\n";
        text += "cpu time       " + seconds(cpu) + "\n";
        char factor[64];
        // A wall time of zero prints 0.0x instead of dividing by zero.
        std::snprintf(factor, sizeof factor, "%.1fx", wall > 0.0 ? simulated / wall : 0.0);
        text += "real-time      " + std::string(factor) + "\n";
        char contacts[64];
        std::snprintf(contacts, sizeof contacts, "%.1f",
                      static_cast<double>(world.contacts()) / static_cast<double>(steps));
        text += "contacts       " + std::string(contacts) + " per step\n";
        text += "joints broken  " + std::to_string(world.jointsBroken()) + " of " +
                std::to_string(world.jointsBuilt()) + "\n";
        if (!out_.empty()) {
            text += "recorded       " + std::to_string(writer.steps()) + " steps of " +
                    std::to_string(world.bodies().size()) + " solids to " + out_ + "\n";
        }
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
    }
    // Status 1 means the world ran but the layer logged errors, including those raised while
    // loading the blueprint.
    return messages.errors() > 0 ? 1 : 0;
}

}  // namespace pelktool
