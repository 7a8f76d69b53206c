#include "CheckCommand.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "pelk/blueprint/BlueprintChecker.h"
#include "pelk/blueprint/Diagnostic.h"

namespace pelktool {

namespace {

int statusOf(const std::vector<pelk::Diagnostic>& findings) {
    if (pelk::BlueprintChecker::has(findings, pelk::DIAGNOSTIC_FATAL)) {
        return 2;
    }
    return pelk::BlueprintChecker::has(findings, pelk::DIAGNOSTIC_ERROR) ? 1 : 0;
}

nlohmann::json toJson(const pelk::Diagnostic& d) {
    return nlohmann::json{
        {"file", d.file},
        {"line", d.line},
        {"column", d.column},
        {"severity", d.severity == pelk::DIAGNOSTIC_WARNING ? "warning" : "error"},
        {"fatal", d.severity == pelk::DIAGNOSTIC_FATAL},
        {"message", d.message},
        {"element", d.elementPath}};
}

}  // namespace

void CheckCommand::addTo(CLI::App& app) {
    command_ = app.add_subcommand("check",
                                  "Check blueprint files fully, as instantiation would meet them");
    command_->add_option("FILE", files_, "Blueprint files to check")->required();
    command_->add_flag("--json", json_,
                       "Print the findings of all files as one JSON array of objects with file, "
                       "line, column, severity, fatal, message and element");
    command_->footer(
        "Each finding is printed as FILE:LINE:COLUMN: error|warning: MESSAGE, with its element\n"
        "path (such as PelkBlueprint[vostrel]/Solid[crate1]/Shape) on the next line. Columns\n"
        "count characters, a tab as one.\n"
        "An error is what instantiation would skip or refuse (a joint naming an absent solid);\n"
        "a warning is what the reader or the engine ignores or replaces (an unknown\n"
        "attribute, a number that is not finite).\n"
        "Exit status: 0 clean or warnings only, 1 errors, 2 a file cannot be read or used.");
}

int CheckCommand::run() const {
    int status = 0;
    nlohmann::json all = nlohmann::json::array();
    for (const std::string& file : files_) {
        const std::vector<pelk::Diagnostic> findings = pelk::BlueprintChecker::checkFile(file);
        status = std::max(status, statusOf(findings));
        for (const pelk::Diagnostic& d : findings) {
            if (json_) {
                all.push_back(toJson(d));
                continue;
            }
            std::string text = pelk::formatDiagnostic(d) + "\n";
            if (!d.elementPath.empty()) {
                text += "  " + d.elementPath + "\n";
            }
            std::fputs(text.c_str(), stdout);
        }
    }
    if (json_) {
        const std::string text =
            all.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        std::fputs(text.c_str(), stdout);
    }
    std::fflush(stdout);
    return status;
}

}  // namespace pelktool
