#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace pelktool {

// pelk check FILE... [--json]: every finding of BlueprintChecker for each
// file, in the compiler form "file:line:column: error|warning: message"
// followed by the element path, or as one JSON array. Exit status 0 when
// clean or warnings only, 1 with errors, 2 when a file cannot be used.
class CheckCommand {
public:
    void addTo(CLI::App& app);
    bool chosen() const { return command_ != nullptr && command_->parsed(); }
    int run() const;

private:
    CLI::App* command_ = nullptr;
    std::vector<std::string> files_;
    bool json_ = false;
};

}  // namespace pelktool
