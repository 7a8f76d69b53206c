#pragma once

#include <cstddef>
#include <cstdint>

namespace pelk {

// What one step of the simulator cost and what it worked on (see
// Simulator::getLastStepStatistics), or the steps of one call to advance
// (Simulator::getAdvanceStatistics): their times summed, their number, and
// the counts after the last of them.
//
// Times are nanoseconds of std::chrono::steady_clock. The engine reports the
// time of its collision detection and of its solver; everything else in a
// step is the layer's own work (motors, queued forces, joint breaking,
// damping, velocity limits, reading poses back). The three parts add up to
// the total exactly.
struct StepStatistics {
    std::int64_t collisionNanoseconds = 0;
    std::int64_t solverNanoseconds = 0;
    std::int64_t layerNanoseconds = 0;
    std::int64_t totalNanoseconds = 0;

    // Steps the record covers: 1 for a step, any number for an advance.
    std::size_t steps = 0;

    // Solids after the step, by state.
    std::size_t awakeSolids = 0;
    std::size_t sleepingSolids = 0;
    std::size_t staticSolids = 0;
    // Contacts the engine made in the step, and contacts of resting solids
    // kept from an earlier step (see Simulator::getContacts).
    std::size_t contacts = 0;
    std::size_t restingContacts = 0;
    std::size_t joints = 0;
    std::size_t motors = 0;
};

}  // namespace pelk
