// pelk: the command-line tool for blueprint files. Checks them with file,
// line and column, runs them without a window, measures them and tests
// them for determinism.
#include <cstdio>
#include <exception>
#include <string>

#include <CLI/CLI.hpp>

#include "BenchCommand.h"
#include "CheckCommand.h"
#include "DeterminismCommand.h"
#include "RunCommand.h"
#include "pelk/world/CompactHeap.h"

namespace {

// Usage errors (unknown options, missing or bad values) end with status 2,
// as unusable input does.
constexpr int kUsageStatus = 2;

int run(int argc, char** argv) {
    CLI::App app("pelk: check, run, measure and compare physics blueprint files", "pelk");
    app.set_version_flag("--version", "pelk " PELK_TOOL_VERSION);
    app.require_subcommand(1);
    app.footer(
        "Run 'pelk COMMAND --help' for the options of one command.\n"
        "Exit status: 0 success, 1 problems found (errors in a file, or warnings with\n"
        "check --werror; a run that differs), 2 input that cannot be used (missing or\n"
        "unreadable file, bad option).");

    pelktool::CheckCommand check;
    pelktool::RunCommand run;
    pelktool::BenchCommand bench;
    pelktool::DeterminismCommand determinism;
    check.addTo(app);
    run.addTo(app);
    bench.addTo(app);
    determinism.addTo(app);

    // CLI11 would only say that a command is required.
    if (argc > 1 && argv[1][0] != '-' &&
        app.get_subcommands([&argv](const CLI::App* c) { return c->get_name() == argv[1]; })
            .empty()) {
        std::fprintf(stderr,
                     "pelk: unknown command '%s'; the commands are check, run, bench and "
                     "determinism\nRun with --help for more information.\n",
                     argv[1]);
        return kUsageStatus;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? 0 : kUsageStatus;
    }
    if (check.chosen()) {
        return check.run();
    }
    if (run.chosen()) {
        return run.run();
    }
    if (bench.chosen()) {
        return bench.run();
    }
    if (determinism.childChosen()) {
        return determinism.runChild();
    }
    return determinism.run();
}

}  // namespace

int main(int argc, char** argv) {
    // Before any blueprint is read: a large world then lies compact in memory.
    pelk::useCompactHeap();
    // Nothing of our own throws; what the standard library or CLI11 might
    // (memory running out) still ends with a message and status 2.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pelk: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "pelk: stopped by an unexpected error\n");
    }
    return kUsageStatus;
}
