/*
 * Seeds the C random generator from the wall clock, then runs one demo application built from the
 * options and returns its exit code.
 */
#include "app/demo/DemoProgram.h"

#include <cstdlib>
#include <ctime>

#include "app/demo/DemoApplication.h"

int runDemoProgram(int /*argc*/, char** /*argv*/, const DemoOptions& options) {
    std::srand(static_cast<unsigned int>(std::time(nullptr)));
    DemoApplication application(options);
    return application.run();
}
