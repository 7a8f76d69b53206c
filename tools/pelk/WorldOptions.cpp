/*
 * Registers the shared options of the run commands, turns them into simulator options and picks
 * one blueprint from a file. The simulator options are worked out on the first call to
 * simulatorOptions and kept from then on. load first rejects paths that are not regular files,
 * then reads the file and takes the first non-empty blueprint, or the one with the requested name.
 */
#include "WorldOptions.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "NumberOption.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "pelk/world/ThreadCount.h"

namespace pelktool {

void WorldOptions::addTo(CLI::App& command) {
    command.add_option("FILE", file, "The blueprint file")->required();
    command.add_option("--blueprint", blueprint,
                       "Which blueprint of the file (its name); default: the first one with a "
                       "solid or a joint");
    command.add_option("--step", step, "Length of one fixed step in seconds")
        ->check(finiteNumber(kMinStep, kMaxStep))
        ->capture_default_str();
    command
        .add_option("--gravity", gravity,
                    "Gravity as x,y,z in m/s^2 (by default the programs' own, twice Earth's)")
        ->check(vectorOfThree(1e6))
        ->capture_default_str();
    command
        .add_option("--space", space,
                    "The root space's kind on ODE: hash (the default), sap (sweep and prune) or "
                    "quadtree; default: as PELK_SPACE says, else hash")
        ->check(CLI::IsMember({"hash", "sap", "quadtree"}, CLI::ignore_case));
    command
        .add_option("--threads", threads,
                    "Threads a step may use on ODE (the results are the same at any count); "
                    "default: as PELK_THREADS says, else 1")
        ->check(wholeNumber(1, pelk::kMaxThreads));
}

pelk::SimulatorOptions WorldOptions::simulatorOptions() const {
    // Later calls return this cached copy, so changes to space or threads made after the first
    // call have no effect.
    if (chosen_) {
        return *chosen_;
    }
    pelk::SimulatorOptions options = pelk::SimulatorOptions::fromEnvironment();
    if (!space.empty()) {
        // The value was already limited to hash, sap or quadtree by the check in addTo.
        pelk::rootSpaceFromName(space, options.rootSpace);
    }
    // 0, the default, keeps what the environment gave.
    if (threads > 0) {
        options.threads = threads;
    }
    chosen_ = options;
    return options;
}

pelk::Vec3 WorldOptions::gravityVector() const {
    return readVector(gravity);
}

std::string fileProblem(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code error;
    // The overload that takes an error code does not throw; a missing file still reports not_found
    // with no error, while other failures report none or unknown and set the error.
    const fs::file_status status = fs::status(file, error);
    switch (status.type()) {
        case fs::file_type::regular:
            return std::string();
        case fs::file_type::not_found:
            return "no such file";
        case fs::file_type::directory:
            return "is a directory, not a blueprint file";
        case fs::file_type::none:
        case fs::file_type::unknown:
            return "cannot be read: " + error.message();
        // Covers the remaining kinds, such as block or character devices, pipes and sockets.
        default:
            return "not a regular file (a device, pipe or socket is not read)";
    }
}

bool WorldOptions::load(pelk::Blueprint& chosen, std::string& problem) const {
    problem = fileProblem(file);
    if (!problem.empty()) {
        problem = file + ": " + problem;
        return false;
    }
    std::vector<pelk::Blueprint> read = pelk::BlueprintManager::getInstance().readFile(file);
    std::string usable;
    for (pelk::Blueprint& bp : read) {
        // The store keeps the first blueprint of a name, and none that is empty.
        if (bp.getNumSolids() == 0 && bp.getNumJoints() == 0) {
            continue;
        }
        // An empty --blueprint takes the first blueprint that reaches this test.
        if (blueprint.empty() || bp.getName() == blueprint) {
            // Moved, not copied: freeing a copy's source here, just before
            // the world is built, would scatter the engine's bodies over the
            // freed holes, and a step over 10,000 scattered bodies takes up
            // to twice as long.
            chosen = std::move(bp);
            return true;
        }
        // Collects the names of usable blueprints that were passed over, so the error can list
        // them.
        usable += (usable.empty() ? "" : ", ") + bp.getName();
    }
    // A file with no blueprints at all also leaves usable empty, so both cases get the same
    // message.
    if (read.empty() || usable.empty()) {
        problem = file + ": no blueprint with a solid or a joint in it";
    } else {
        problem = file + ": no blueprint named '" + blueprint + "'; it holds " + usable;
    }
    return false;
}

}  // namespace pelktool
