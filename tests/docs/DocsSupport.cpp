/*
 * Helpers for the documentation tests: they locate source files, give each test a scratch folder
 * of its own, run the pelk tool and xmllint through the shell, and build and run every blueprint
 * in a file. Shell commands are put together with `quoted` and executed by `runCommand`, which
 * reads the merged output and decodes the exit status. `loadBuildAndRun` reads a file's blueprint
 * names before handing the file to the shared `BlueprintManager` singleton. It then builds each
 * blueprint in a simulator of its own.
 */
#include "DocsSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "support/WorldRun.h"

namespace docs {

// Plain concatenation with the build-time source root; the path is not normalised or checked for
// existence.
std::string sourcePath(const std::string& relative) {
    return std::string(VOSTREL_SOURCE_DIR) + "/" + relative;
}

// A file that cannot be opened gives an empty string rather than an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ScratchDir::ScratchDir() {
    // The process id and a per-process counter keep folders apart, both between tests in one
    // process and between test processes running in parallel, e.g. vostrel_docs_1234_0 then
    // vostrel_docs_1234_1.
    static std::atomic<int> counter{0};
    const std::filesystem::path path =
        std::filesystem::path(testing::TempDir()) /
        ("vostrel_docs_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(path);
    path_ = path.string();
}

ScratchDir::~ScratchDir() {
    // The error_code overload keeps the destructor from throwing; a folder that cannot be removed
    // is left behind.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::write(const std::string& name, const std::string& content) const {
    std::string file = path_ + "/" + name;
    std::ofstream out(file, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return file;
}

namespace {

// Single quotes around a path for the shell.
std::string quoted(const std::string& text) {
    // Each inner quote closes the quoting, adds an escaped quote and reopens it, so it's becomes
    // 'it'\''s'.
    return "'" + replaceAll(text, "'", "'\\''") + "'";
}

}  // namespace

namespace {

// Everything a command prints on standard output, and its exit status.
ToolRun runCommand(const std::string& command) {
    ToolRun run;
    // popen goes through the shell and reads standard output only; callers append 2>&1 to include
    // error output.
    FILE* pipe = ::popen(command.c_str(), "r");
    // The status stays -1 here, so the failure is not mistaken for any real exit status.
    if (pipe == nullptr) {
        run.output = "could not run " + command;
        return run;
    }
    std::array<char, 4096> buffer{};
    size_t count = 0;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        run.output.append(buffer.data(), count);
    }
    const int status = ::pclose(pipe);
    // A command ended by a signal reports -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

ToolRun runPelk(const std::vector<std::string>& arguments, const std::string& folder) {
    // The cd makes relative arguments resolve inside `folder`; with && the tool does not run if
    // the cd fails.
    std::string command = "cd " + quoted(folder) + " && " + quoted(PELK_TOOL);
    for (const std::string& argument : arguments) {
        command += " " + quoted(argument);
    }
    return runCommand(command + " 2>&1");
}

SchemaVerdict checkAgainstSchema(const std::string& file) {
    SchemaVerdict verdict;
    const std::string xmllint = XMLLINT_EXECUTABLE;
    // With no xmllint configured, the status stays -1, so the verdict is neither valid() nor
    // rejected().
    if (xmllint.empty()) {
        verdict.output =
            "xmllint was not found when the build was configured; install "
            "libxml2-utils (tools/install-deps.sh) and configure again";
        return verdict;
    }
    const std::string command = quoted(xmllint) + " --noout --schema " +
                                quoted(sourcePath("data/schema/blueprint.xsd")) + " " +
                                quoted(file) + " 2>&1";
    const ToolRun run = runCommand(command);
    verdict.status = run.status;
    verdict.output = run.output;
    return verdict;
}

BuildReport loadBuildAndRun(const std::string& file, float seconds, const std::string& shownName) {
    BuildReport report;
    // Names are read from the file text up front, so every blueprint is built even when loading
    // fails.
    const std::vector<std::string> names = worldtest::blueprintNames(readFile(file));
    report.output = worldtest::captured([&] {
        pelk::BlueprintManager& manager = pelk::BlueprintManager::getInstance();
        manager.loadFile(file);
        for (const std::string& name : names) {
            // A fresh simulator per blueprint keeps one world from acting on the next.
            auto sim = worldtest::programSimulator();
            sim->instantiateBlueprint(manager.getBlueprint(name));
            ++report.blueprints;
            worldtest::runSteps(*sim, worldtest::stepsFor(seconds));
            // Once any world has a non-finite pose, finite stays false for the rest.
            report.finite = report.finite && worldtest::nonFinitePoses(*sim) == 0;
        }
    });
    // The scratch path is replaced so that the output does not depend on where the temporary
    // folder lies.
    report.output = replaceAll(report.output, file, shownName);
    return report;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // An empty `from` would be found at every position and never end the loop.
    if (from.empty()) {
        return text;
    }
    // The search resumes after the inserted text, so `to` may contain `from`: replaceAll("a", "a",
    // "aa") gives "aa", not an endless loop.
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace docs
