#pragma once

#include "app/demo/DemoOptions.h"

// The body of both demo programs: seeds the random generator, runs one
// DemoApplication with the given options and returns the process exit code.
int runDemoProgram(int argc, char** argv, const DemoOptions& options);
