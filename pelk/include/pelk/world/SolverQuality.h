#pragma once

namespace pelk {

// How hard the engine works on constraints each step, from cheapest to most
// accurate. The int base makes any int a valid value, so any value can be
// handed in; unknown values are recorded but select nothing.
enum SolverQuality : int {
    QUALITY_LOWEST = 0,
    QUALITY_LOW = 1,
    QUALITY_MEDIUM = 2,
    QUALITY_HIGH = 3,
    QUALITY_EXACT = 4
};

}  // namespace pelk
