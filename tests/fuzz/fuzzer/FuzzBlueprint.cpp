// libFuzzer entry: the bytes are a user's blueprint file. Besides running
// the whole blueprint path, the checker must agree with what the layer
// reports for the same file (BlueprintPath.h); a disagreement stops the
// fuzzer like a crash, with the reason on standard error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BlueprintPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const vostrel_fuzz::PathOutcome outcome =
        vostrel_fuzz::runBytes(std::string(reinterpret_cast<const char*>(data), size));
    if (!outcome.checkerAgrees) {
        std::fprintf(stderr, "checker disagrees with the layer: %s\n",
                     outcome.disagreement.c_str());
        std::abort();
    }
    return 0;
}
