#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "WorldOptions.h"

namespace pelktool {

// pelk run FILE: runs a blueprint without a window for a number of simulated
// seconds, records every K-th step to CSV or JSON lines, and prints a
// summary (steps, simulated and wall time, real-time factor, contacts per
// step, joints broken).
class RunCommand {
public:
    void addTo(CLI::App& app);
    bool chosen() const { return command_ != nullptr && command_->parsed(); }
    int run() const;

private:
    CLI::App* command_ = nullptr;
    WorldOptions world_;
    double seconds_ = 10.0;
    std::string out_;
    long long every_ = 1;
    bool quiet_ = false;
};

}  // namespace pelktool
