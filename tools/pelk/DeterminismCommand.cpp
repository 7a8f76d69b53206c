/*
 * Registers the "determinism" subcommand and its hidden child subcommand. run steps the blueprint
 * once and records one whole-world pose hash per step, step 0 included. A second in-process run
 * and then a child process (this program run with determinism-child) are compared with it hash by
 * hash. At the first mismatch, a fresh replay to that step is compared solid by solid with the
 * other run's per-solid hashes to name the solid. PELK_DETERMINISM_PERTURB can plant a nudge in
 * the second or the child run.
 */
#include "DeterminismCommand.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ChildProcess.h"
#include "LayerMessages.h"
#include "NumberOption.h"
#include "World.h"
#include "pelk/log/Log.h"
#include "pelk/world/Solid.h"

namespace pelktool {

namespace {

const char* const kChildCommand = "determinism-child";

// The second run and the child's run repeat the first one's messages; only
// the first run's are shown.
class Silence {
public:
    // Installs a handler that drops every log record and keeps the old handler, which the
    // destructor puts back.
    Silence() : previous_(pelk::setLogHandler([](const pelk::LogRecord&) {})) {}
    ~Silence() { pelk::setLogHandler(std::move(previous_)); }
    Silence(const Silence&) = delete;
    Silence& operator=(const Silence&) = delete;

private:
    pelk::LogHandler previous_;
};

// The planted divergence of the tests: which run ("second" or "child") and
// before which step; step 0 when none is asked for this run.
long long perturbedStep(const char* run) {
    // The value has the form "run:N": with PELK_DETERMINISM_PERTURB=child:25 this gives 25 for
    // "child" and 0 for "second". A value that is not a number also gives 0.
    const char* asked = std::getenv("PELK_DETERMINISM_PERTURB");
    if (asked == nullptr) {
        return 0;
    }
    const std::string text = asked;
    const std::string prefix = std::string(run) + ":";
    if (text.compare(0, prefix.size(), prefix) != 0) {
        return 0;
    }
    return std::atoll(text.c_str() + prefix.size());
}

// Moves the first non-static solid 1e-3 along x. A world without one is left unchanged.
void perturb(World& world) {
    for (const World::Body& body : world.bodies()) {
        if (!body.solid->isStatic()) {
            const pelk::Point3 p = body.solid->getPosition();
            body.solid->setPosition(p.x + 1e-3f, p.y, p.z);
            return;
        }
    }
}

// Steps the world to `step`, perturbing it on the way when asked.
void stepTo(World& world, long long step, long long perturbAt) {
    while (world.steps() < step) {
        // The nudge comes just before the step that reaches perturbAt. With perturbAt 25 the world
        // is moved at step 24, so hashes differ from step 25 on. perturbAt 0 never matches,
        // because steps() + 1 is at least 1.
        if (world.steps() + 1 == perturbAt) {
            perturb(world);
        }
        world.step();
    }
}

std::string hex(std::uint64_t value) {
    char text[24];
    // Zero-padded to 16 digits, so the child's lines compare equal as text with hex() of the first
    // run's hashes.
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

std::string numberText(double value) {
    char text[40];
    // %.17g is enough digits for the child to parse back exactly the same double step size.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

}  // namespace

void DeterminismCommand::addTo(CLI::App& app) {
    command_ = app.add_subcommand(
        "determinism",
        "Run a blueprint twice in this process and once in a child process and compare");
    world_.addTo(*command_);
    command_->add_option("--steps", steps_, "Steps of each run")
        ->check(wholeNumber(1, 10000000))
        ->capture_default_str();
    command_->footer(
        "After every step (and before the first) a hash of every solid's pose, all bits of\n"
        "its transform, is compared between the first run and the other two. Prints\n"
        "\"identical\", or the first step and solid that differ and which run.\n"
        "Exit status: 0 identical, 1 a run differs, 2 nothing to run or the child failed.");

    // The child process's side; not for people.
    child_ = app.add_subcommand(kChildCommand, "");
    // An empty group hides the child subcommand from help output.
    child_->group("");
    world_.addTo(*child_);
    child_->add_option("--steps", steps_, "")->check(wholeNumber(1, 10000000));
    // runChild treats a negative solidsAt_ as "not given" and then prints the per-step world
    // hashes.
    child_->add_option("--solids-at", solidsAt_, "")->check(wholeNumber(0, 10000000));
}

// Passes on every option that shapes the world, so the child builds the same one. The child
// subcommand registered the same world options.
std::vector<std::string> DeterminismCommand::childArguments() const {
    std::vector<std::string> arguments = {
        kChildCommand, world_.file,    "--step",  numberText(world_.step),
        "--gravity",   world_.gravity, "--steps", std::to_string(steps_)};
    if (!world_.blueprint.empty()) {
        arguments.push_back("--blueprint");
        arguments.push_back(world_.blueprint);
    }
    if (!world_.space.empty()) {
        arguments.push_back("--space");
        arguments.push_back(world_.space);
    }
    if (world_.threads > 0) {
        arguments.push_back("--threads");
        arguments.push_back(std::to_string(world_.threads));
    }
    return arguments;
}

// In --solids-at mode, prints one hash per solid, in body order, at that step. Otherwise prints
// steps_ + 1 world hashes, step 0 first. A failed flush gives status 2, so compareChildRun notices
// truncated output.
int DeterminismCommand::runChild() const {
    const Silence silence;
    pelk::Blueprint bp;
    std::string problem;
    if (!world_.load(bp, problem)) {
        std::fprintf(stderr, "pelk %s: %s\n", kChildCommand, problem.c_str());
        return 2;
    }
    World world(bp, world_.gravityVector(), world_.stepSize(), world_.simulatorOptions());
    const long long perturbAt = perturbedStep("child");
    if (solidsAt_ >= 0) {
        stepTo(world, solidsAt_, perturbAt);
        for (const World::Body& body : world.bodies()) {
            std::printf("%s\n", hex(World::poseHash(*body.solid)).c_str());
        }
        return 0;
    }
    std::printf("%s\n", hex(world.poseHash()).c_str());
    for (long long step = 1; step <= steps_; ++step) {
        stepTo(world, step, perturbAt);
        std::printf("%s\n", hex(world.poseHash()).c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 2;
}

// The replay is built fresh and never perturbed. Its bodies are compared in order with `other`; a
// body past the end of `other` counts as differing. Returns an empty name when all match, which
// report prints as "(none found again)".
std::string DeterminismCommand::firstSolidDiffering(const pelk::Blueprint& bp, long long step,
                                                    const std::vector<std::uint64_t>& other) const {
    const Silence silence;
    World again(bp, world_.gravityVector(), world_.stepSize(), world_.simulatorOptions());
    stepTo(again, step, 0);
    const std::vector<World::Body>& bodies = again.bodies();
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (i >= other.size() || World::poseHash(*bodies[i].solid) != other[i]) {
            return bodies[i].name;
        }
    }
    return std::string();
}

DeterminismCommand::Divergence DeterminismCommand::compareSecondRun(
    const pelk::Blueprint& bp, const std::vector<std::uint64_t>& first) const {
    const Silence silence;
    World second(bp, world_.gravityVector(), world_.stepSize(), world_.simulatorOptions());
    const long long perturbAt = perturbedStep("second");
    // first holds steps_ + 1 hashes, so index `step` runs from 0 (before any step) to steps_.
    for (long long step = 0; step <= steps_; ++step) {
        stepTo(second, step, perturbAt);
        if (second.poseHash() != first[static_cast<size_t>(step)]) {
            std::vector<std::uint64_t> solids;
            for (const World::Body& body : second.bodies()) {
                solids.push_back(World::poseHash(*body.solid));
            }
            return Divergence{step, firstSolidDiffering(bp, step, solids)};
        }
    }
    return Divergence{-1, std::string()};
}

bool DeterminismCommand::compareChildRun(const pelk::Blueprint& bp,
                                         const std::vector<std::uint64_t>& first,
                                         Divergence& divergence, std::string& problem) const {
    divergence = Divergence{-1, std::string()};
    long long differs = -1;
    {
        ChildProcess child;
        if (!child.start(childArguments(), problem)) {
            return false;
        }
        std::string line;
        long long step = 0;
        // At most steps_ + 1 lines are read. A complete run leaves step at steps_ + 1: with 100
        // steps, 101 hashes.
        for (; step <= steps_ && child.readLine(line); ++step) {
            if (line != hex(first[static_cast<size_t>(step)])) {
                differs = step;
                break;
            }
        }
        if (differs < 0) {
            const int status = child.finish();
            // With no mismatch, the child must have delivered every hash and exited with status 0.
            // Fewer lines or another status is reported as a problem rather than as a divergence.
            if (step <= steps_ || status != 0) {
                problem = "the child process ended after " + std::to_string(step) + " of " +
                          std::to_string(steps_ + 1) + " hashes (exit status " +
                          std::to_string(status) + ")";
                return false;
            }
            return true;
        }
    }
    // Which solid: the child tells every solid's hash at that step.
    std::vector<std::string> arguments = childArguments();
    arguments.push_back("--solids-at");
    arguments.push_back(std::to_string(differs));
    ChildProcess child;
    if (!child.start(arguments, problem)) {
        return false;
    }
    std::vector<std::uint64_t> solids;
    for (std::string line; child.readLine(line);) {
        // Each line is parsed back from base 16 into the per-solid hashes the child printed.
        solids.push_back(std::strtoull(line.c_str(), nullptr, 16));
    }
    // Its exit status is not used here. Missing lines simply make firstSolidDiffering blame the
    // first solid without a hash.
    child.finish();
    divergence = Divergence{differs, firstSolidDiffering(bp, differs, solids)};
    return true;
}

// The first run is not silenced, so its layer messages are the ones shown. The child is started
// only when the second in-process run matched.
int DeterminismCommand::run() const {
    const LayerMessages messages;
    pelk::Blueprint bp;
    std::string problem;
    if (!world_.load(bp, problem)) {
        std::fprintf(stderr, "pelk determinism: %s\n", problem.c_str());
        return 2;
    }
    std::vector<std::uint64_t> first;
    first.reserve(static_cast<size_t>(steps_ + 1));
    size_t solids = 0;
    {
        World world(bp, world_.gravityVector(), world_.stepSize(), world_.simulatorOptions());
        solids = world.bodies().size();
        first.push_back(world.poseHash());
        for (long long step = 1; step <= steps_; ++step) {
            world.step();
            first.push_back(world.poseHash());
        }
    }

    auto report = [](const Divergence& d, const char* run) {
        std::printf("differs at step %lld, solid %s: %s\n", d.step,
                    d.solid.empty() ? "(none found again)" : d.solid.c_str(), run);
        std::fflush(stdout);
        // report's return value becomes the exit status 1 for a divergence.
        return 1;
    };
    const Divergence second = compareSecondRun(bp, first);
    if (second.step >= 0) {
        return report(second, "the second run in this process");
    }
    Divergence child;
    if (!compareChildRun(bp, first, child, problem)) {
        std::fprintf(stderr, "pelk determinism: %s\n", problem.c_str());
        return 2;
    }
    if (child.step >= 0) {
        return report(child, "the run in a child process");
    }
    std::printf(
        "identical: %lld steps of %zu solids, two runs in this process and one in a "
        "child process\n",
        steps_, solids);
    std::fflush(stdout);
    return 0;
}

}  // namespace pelktool
