// libFuzzer entry: the bytes are a user's blueprint file. Each blueprint it
// holds is built, edited at random (the seed comes from the bytes), saved
// back into the file and built again; a world that comes back other than it
// was saved stops the fuzzer like a crash, with the difference and the edits
// on standard error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "SaveRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const vostrel_fuzz::SaveOutcome outcome =
        vostrel_fuzz::runSaveBytes(std::string(reinterpret_cast<const char*>(data), size));
    if (!outcome.sameWorld) {
        std::fprintf(stderr, "the saved world differs: %s\n", outcome.difference.c_str());
        std::abort();
    }
    return 0;
}
