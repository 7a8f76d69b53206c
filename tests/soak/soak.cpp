// The long soak of the demo scene: bash tools/soak.sh runs it under Xvfb.
//   vostrel_soak [--minutes M | --seconds S] [--render-every N] [--report S]
//                [--blueprint FILE] [--sandbox on|off]
// Prints the figures; the exit status is 0 when every check held.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SoakRun.h"

int main(int argc, char** argv) {
    SoakOptions options;
    options.blueprintFile = VOSTREL_BLUEPRINT_FILE;
    options.simulatedSeconds = 30.0F * 60.0F;
    options.reportEvery = 60.0F;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--minutes") {
            options.simulatedSeconds = 60.0F * static_cast<float>(std::atof(value));
        } else if (flag == "--seconds") {
            options.simulatedSeconds = static_cast<float>(std::atof(value));
        } else if (flag == "--render-every") {
            options.renderEvery = std::max(1, std::atoi(value));
        } else if (flag == "--report") {
            options.reportEvery = static_cast<float>(std::atof(value));
        } else if (flag == "--sandbox") {
            options.sandbox = std::strcmp(value, "on") == 0;
        } else if (flag == "--blueprint") {
            options.blueprintFile = value;
        } else {
            std::fprintf(stderr, "vostrel_soak: unknown option %s\n", flag.c_str());
            return 2;
        }
    }
    const SoakResult result = runSoak(options);
    std::printf("%s", describe(result).c_str());
    return result.failure.empty() ? 0 : 1;
}
