#pragma once

#include <cstdint>

// How many fires have burnt out since the process started: the scene counts
// each one it removes, and whoever compares two moments of the scene (the
// rewind history) reads the count.
class FireTally {
public:
    void countOne() { ++count; }
    std::uint64_t getCount() const { return count; }

private:
    std::uint64_t count = 0;
};
