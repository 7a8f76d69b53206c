/*
 * Steps the exponent by one between its two bounds, refusing at either end, and turns it into a
 * factor of two to that power and a label.
 */
#include "app/demo/sandbox/TimeScale.h"

#include <cmath>

namespace {
constexpr const char* TIMES_SIGN = "\xC3\x97";  // U+00D7, in the panels' font
}  // namespace

bool TimeScale::slower() {
    if (exponent <= SLOWEST_EXPONENT) {
        return false;
    }
    --exponent;
    return true;
}

bool TimeScale::faster() {
    if (exponent >= FASTEST_EXPONENT) {
        return false;
    }
    ++exponent;
    return true;
}

float TimeScale::getFactor() const {
    return std::ldexp(1.0F, exponent);
}

std::string TimeScale::toText() const {
    if (exponent < 0) {
        // A negative exponent shows as a fraction: -2 gives 1/4.
        return std::string(TIMES_SIGN) + "1/" + std::to_string(1 << -exponent);
    }
    return std::string(TIMES_SIGN) + std::to_string(1 << exponent);
}
