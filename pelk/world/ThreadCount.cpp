/*
 * Works out the simulator's thread count. The machine's count is capped at kMaxThreads.
 * PELK_THREADS is parsed strictly as a plain decimal from 1 to kMaxThreads, and the fallback is
 * used otherwise.
 */
#include "pelk/world/ThreadCount.h"

#include <cstdlib>
#include <thread>

#include "pelk/log/Log.h"

namespace pelk {

int machineThreadCount() {
    const unsigned int cores = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when the count is unknown, and one thread is used then.
    if (cores == 0) {
        return 1;
    }
    return cores > static_cast<unsigned int>(kMaxThreads) ? kMaxThreads : static_cast<int>(cores);
}

bool threadCountFromText(const std::string& text, int& count) {
    // The three-digit limit keeps value * 10 from overflowing and also refuses signs and spaces.
    // Leading zeros pass, so "008" reads as 8.
    if (text.empty() || text.size() > 3) {
        return false;
    }
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > kMaxThreads) {
        return false;
    }
    // count is left untouched on any failure.
    count = value;
    return true;
}

int threadCountFromEnvironment(int fallback) {
    const char* value = std::getenv("PELK_THREADS");
    int count = fallback;
    // An unset or empty variable returns the fallback without a warning.
    if (value == nullptr || value[0] == '\0' || threadCountFromText(value, count)) {
        return count;
    }
    logWarning("pelk::threadCountFromEnvironment",
               "Unknown thread count \"" + std::string(value) + "\" in PELK_THREADS; using " +
                   std::to_string(fallback) + " (accepted: a whole number from 1 to " +
                   std::to_string(kMaxThreads) + ")");
    return fallback;
}

}  // namespace pelk
