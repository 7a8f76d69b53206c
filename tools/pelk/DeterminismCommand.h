#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "WorldOptions.h"

namespace pelktool {

class World;

// pelk determinism FILE: runs a blueprint's world twice in this process and
// once in a child process and compares a hash of all poses after every step.
// Prints "identical", or the first step and solid that differ (exit status 1).
//
// For the tests only: PELK_DETERMINISM_PERTURB=second:STEP or child:STEP in
// the environment moves one solid a little just before that step in the
// second run or the child's run, so that a divergence is planted where it
// must be found. It is not meant for anything else and not documented as an
// option.
class DeterminismCommand {
public:
    void addTo(CLI::App& app);
    bool chosen() const { return command_ != nullptr && command_->parsed(); }
    bool childChosen() const { return child_ != nullptr && child_->parsed(); }
    int run() const;
    // The child's side: the pose hash after every step on standard output.
    int runChild() const;

private:
    // How one run differs from the first: 0 when it does not.
    struct Divergence {
        long long step = 0;
        std::string solid;
    };

    std::vector<std::string> childArguments() const;
    Divergence compareSecondRun(const pelk::Blueprint& bp,
                                const std::vector<std::uint64_t>& first) const;
    bool compareChildRun(const pelk::Blueprint& bp, const std::vector<std::uint64_t>& first,
                         Divergence& divergence, std::string& problem) const;
    std::string firstSolidDiffering(const pelk::Blueprint& bp, long long step,
                                    const std::vector<std::uint64_t>& other) const;

    CLI::App* command_ = nullptr;
    CLI::App* child_ = nullptr;
    WorldOptions world_;
    long long steps_ = 500;
    long long solidsAt_ = -1;  // the child: one hash per solid at this step instead
};

}  // namespace pelktool
