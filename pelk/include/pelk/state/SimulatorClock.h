#pragma once

#include <cstdint>

namespace pelk {

// Where a simulator stands in time: the steps it has made, the simulated
// time they make up, and the elapsed time that advance holds and has not
// simulated yet. A state captured at one step serves every later step with
// the same state version (Simulator::getStateVersion) together with that
// step's clock.
struct SimulatorClock {
    std::uint64_t stepCount = 0;
    double simulatedTime = 0.0;
    float accumulatedTime = 0.0f;
};

}  // namespace pelk
