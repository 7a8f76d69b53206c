#pragma once

#include <string>

// How fast simulated time runs against real time: a power of two from 1/16
// (slow motion) to 4, halved and doubled by keys.
class TimeScale {
public:
    static constexpr int SLOWEST_EXPONENT = -4;
    static constexpr int FASTEST_EXPONENT = 2;

    // Halve and double; at either end nothing changes. True when it changed.
    bool slower();
    bool faster();
    void reset() { exponent = 0; }

    float getFactor() const;
    bool isNormal() const { return exponent == 0; }
    // "×1/4", "×1", "×2".
    std::string toText() const;

private:
    int exponent = 0;
};
