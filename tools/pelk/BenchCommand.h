#pragma once

#include <CLI/CLI.hpp>

#include "WorldOptions.h"

namespace pelktool {

// pelk bench FILE: steps a blueprint's world R times for N steps each, from
// a fresh instantiation every time, and prints steps per second, the time of
// one step (median, minimum, maximum) and the real-time factor.
class BenchCommand {
public:
    void addTo(CLI::App& app);
    bool chosen() const { return command_ != nullptr && command_->parsed(); }
    int run() const;

private:
    CLI::App* command_ = nullptr;
    WorldOptions world_;
    long long steps_ = 1000;
    long long repeat_ = 3;
};

}  // namespace pelktool
