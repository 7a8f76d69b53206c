#pragma once

#include <string>

#include "app/demo/program/DemoOptions.h"

// The demo programs' command line: `vostrel [FILE [BLUEPRINT]]` and --help.
// With no arguments the shipped world opens; with a file alone, the file's
// only blueprint.
class DemoArguments {
public:
    enum Outcome {
        RUN,         // open the window with the options read
        EXIT_OK,     // the help was asked for and printed
        EXIT_USAGE,  // the arguments were wrong; the message says why
    };
    // The exit status of a command line that could not be used.
    static constexpr int USAGE_STATUS = 2;

    // Reads argv (argv[0] names the program) into `options`. What to print
    // goes to `out` for the help and to `err` for mistakes.
    static Outcome parse(int argc, const char* const* argv, DemoOptions& options, std::string& out,
                         std::string& err);

    // The help: usage, arguments and every key.
    static std::string helpText(const std::string& program);
};
