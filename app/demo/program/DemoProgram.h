#pragma once

#include "app/demo/program/DemoOptions.h"

// The body of both demo programs: reads the command line (which may name the
// world to open, or ask for help), seeds the random generator, runs one
// DemoApplication and returns the process exit code (2 for a command line
// that cannot be used).
int runDemoProgram(int argc, char** argv, const DemoOptions& options);
