/*
 * Runs one demo: turns on the compact heap, lets the command line amend a copy of the given
 * options or end early with help or a usage error, seeds std::rand from the clock, then returns
 * the DemoApplication's exit code.
 */
#include "app/demo/program/DemoProgram.h"

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

#include "app/demo/program/DemoApplication.h"
#include "app/demo/program/DemoArguments.h"
#include "pelk/world/CompactHeap.h"

int runDemoProgram(int argc, char** argv, const DemoOptions& options) {
    // Before any blueprint is read: a large world then lies compact in memory.
    pelk::useCompactHeap();
    DemoOptions chosen = options;
    std::string out;
    std::string err;
    // The parser puts help text in out and complaints in err; only RUN goes on to build the
    // application.
    switch (DemoArguments::parse(argc, argv, chosen, out, err)) {
        case DemoArguments::EXIT_OK:
            std::cout << out << std::flush;
            return 0;
        case DemoArguments::EXIT_USAGE:
            std::cerr << err << std::flush;
            return DemoArguments::USAGE_STATUS;
        case DemoArguments::RUN:
            break;
    }
    std::srand(static_cast<unsigned int>(std::time(nullptr)));
    DemoApplication application(chosen);
    return application.run();
}
