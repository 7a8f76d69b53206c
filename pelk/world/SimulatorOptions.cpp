/*
 * Fills simulator options from PELK_ENGINE, PELK_SPACE and PELK_THREADS, with defaultThreads used
 * when no valid thread count is set.
 */
#include "pelk/world/SimulatorOptions.h"

namespace pelk {

SimulatorOptions SimulatorOptions::fromEnvironment(int defaultThreads) {
    SimulatorOptions options;
    options.engine = engineFromEnvironment();
    options.rootSpace = rootSpaceFromEnvironment();
    options.threads = threadCountFromEnvironment(defaultThreads);
    return options;
}

}  // namespace pelk
