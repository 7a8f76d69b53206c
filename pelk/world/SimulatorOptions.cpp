#include "pelk/world/SimulatorOptions.h"

namespace pelk {

SimulatorOptions SimulatorOptions::fromEnvironment() {
    SimulatorOptions options;
    options.engine = engineFromEnvironment();
    options.rootSpace = rootSpaceFromEnvironment();
    return options;
}

}  // namespace pelk
