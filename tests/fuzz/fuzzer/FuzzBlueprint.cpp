// libFuzzer entry: the bytes are a user's blueprint file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "BlueprintPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vostrel_fuzz::runBytes(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
