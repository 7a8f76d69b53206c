#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "pelk/blueprint/Blueprint.h"
#include "pelk/math/Vec3.h"
#include "pelk/world/SimulatorOptions.h"

namespace pelktool {

// What the commands that run a blueprint share: the file, which blueprint of
// it, the step and the gravity. The defaults are the programs' world (their
// gravity is twice Earth's), so that a headless run moves as the window does.
struct WorldOptions {
    std::string file;
    std::string blueprint;  // empty: the first usable one in the file
    double step = 0.01;
    std::string gravity = "0,-19.62,0";
    // The root space kind (hash, sap, quadtree); empty: as PELK_SPACE says.
    std::string space;
    // Threads a step may use; 0: as PELK_THREADS says, else 1.
    int threads = 0;

    static constexpr double kMinStep = 1e-5;
    static constexpr double kMaxStep = 1.0;

    void addTo(CLI::App& command);

    float stepSize() const { return static_cast<float>(step); }
    pelk::Vec3 gravityVector() const;
    // The engine, root space and threads the world is built with: the
    // environment's (PELK_ENGINE, PELK_SPACE, PELK_THREADS), with --space and
    // --threads in place of the last two.
    // The environment is read once, so a bad value is reported once however
    // many worlds a command builds.
    pelk::SimulatorOptions simulatorOptions() const;

    // Reads the file and picks the blueprint, the layer's messages about it
    // going wherever the log handler sends them. False, with the reason in
    // `problem`, when there is nothing to run.
    bool load(pelk::Blueprint& chosen, std::string& problem) const;

private:
    mutable std::optional<pelk::SimulatorOptions> chosen_;
};

// Why `file` cannot be read as a blueprint file before trying: missing, a
// directory, a device. Empty when it is a regular file.
std::string fileProblem(const std::string& file);

}  // namespace pelktool
