/*
 * Registers and runs the "check" subcommand. Each file goes through BlueprintChecker::checkFile,
 * which returns its findings and solid and joint totals. The findings are printed as
 * compiler-style lines or gathered into one JSON array printed at the end. The exit status is the
 * worst status over all files.
 */
#include "CheckCommand.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "pelk/blueprint/BlueprintChecker.h"
#include "pelk/blueprint/Diagnostic.h"

namespace pelktool {

namespace {

// Fatal findings give 2 and errors give 1. Otherwise, with warningsAreErrors, any remaining
// finding (only warnings are left) gives 1.
int statusOf(const std::vector<pelk::Diagnostic>& findings, bool warningsAreErrors) {
    if (pelk::BlueprintChecker::has(findings, pelk::DIAGNOSTIC_FATAL)) {
        return 2;
    }
    if (pelk::BlueprintChecker::has(findings, pelk::DIAGNOSTIC_ERROR)) {
        return 1;
    }
    return warningsAreErrors && !findings.empty() ? 1 : 0;
}

// Gives "1 solid" for one and "0 solids" or "3 solids" otherwise.
std::string counted(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The line that tells a file without a finding from one not checked at all.
std::string cleanLine(const std::string& file, const pelk::BlueprintChecker::Totals& totals) {
    return file + ": " + counted(totals.solids, "solid", "solids") + ", " +
           counted(totals.joints, "joint", "joints") + ", no problems\n";
}

nlohmann::json toJson(const pelk::Diagnostic& d) {
    // Only warnings are written as "warning". Errors and fatal findings are both written as
    // "error", told apart by the "fatal" flag.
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
    // required() makes at least one file mandatory.
    command_->add_option("FILE", files_, "Blueprint files to check")->required();
    command_->add_flag("--json", json_,
                       "Print the findings of all files as one JSON array of objects with file, "
                       "line, column, severity, fatal, message and element");
    command_->add_flag("--werror", werror_,
                       "Count warnings as errors: exit with status 1 when any file has a finding");
    command_->add_flag("--quiet", quiet_,
                       "Print nothing for a file without findings (by default one line: FILE: N "
                       "solids, M joints, no problems)");
    command_->footer(
        "Each finding is printed as FILE:LINE:COLUMN: error|warning: MESSAGE, with its element\n"
        "path (such as PelkBlueprint[vostrel]/Solid[crate1]/Shape) on the next line. It\n"
        "points at the attribute it is about where there is one. Columns count characters, a\n"
        "tab as one. Each mistake is one finding, which says what follows from it.\n"
        "An error is what instantiation would skip or refuse (a joint naming an absent solid);\n"
        "a warning is what the reader or the engine ignores or replaces (an unknown\n"
        "attribute, a number that is not finite).\n"
        "A file without findings prints FILE: N solids, M joints, no problems (nothing with\n"
        "--quiet or --json).\n"
        "Exit status: 0 clean or warnings only, 1 errors (or warnings, with --werror), 2 a file\n"
        "cannot be read or used.");
}

int CheckCommand::run() const {
    int status = 0;
    nlohmann::json all = nlohmann::json::array();
    // Every file is checked even after a fatal one. std::max keeps the worst status, so 2 beats 1.
    for (const std::string& file : files_) {
        pelk::BlueprintChecker::Totals totals;
        const std::vector<pelk::Diagnostic> findings =
            pelk::BlueprintChecker::checkFile(file, &totals);
        status = std::max(status, statusOf(findings, werror_));
        // The clean line appears only in plain, non-quiet output. A file with findings gets no
        // summary line.
        if (findings.empty() && !json_ && !quiet_) {
            std::fputs(cleanLine(file, totals).c_str(), stdout);
        }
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
        // The array is printed once, after all files, and is "[]" when nothing was found. Indent
        // 2, non-ASCII kept as is, and invalid UTF-8 replaced with U+FFFD instead of throwing.
        const std::string text =
            all.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        std::fputs(text.c_str(), stdout);
    }
    std::fflush(stdout);
    return status;
}

}  // namespace pelktool
