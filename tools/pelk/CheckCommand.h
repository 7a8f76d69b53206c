#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace pelktool {

// pelk check FILE... [--json] [--werror] [--quiet]: every finding of
// BlueprintChecker for each file, in the compiler form
// "file:line:column: error|warning: message" followed by the element path,
// or as one JSON array; a file without a finding gets one line that says so.
// Exit status 0 when clean or warnings only (1 with --werror), 1 with
// errors, 2 when a file cannot be used.
class CheckCommand {
public:
    void addTo(CLI::App& app);
    bool chosen() const { return command_ != nullptr && command_->parsed(); }
    int run() const;

private:
    CLI::App* command_ = nullptr;
    std::vector<std::string> files_;
    bool json_ = false;
    bool werror_ = false;
    bool quiet_ = false;
};

}  // namespace pelktool
