#pragma once

#include <cstdint>

#include "pelk/debug/StepStatistics.h"
#include "pelk/state/SimulatorState.h"

namespace pelk {
class Simulator;
}  // namespace pelk

// What the views show of a world that stands (paused, stepped back, built
// again while paused): its contacts and counts as they are in the state on
// screen, although no step was made from it. The layer finds contacts only
// as it steps, so the state is stepped once with contact recording on and
// then put back exactly as it was: no step listener hears of that step, and
// the clock does not count it. The contacts it found are those of the state
// on screen, and stay the simulator's contacts until its next step.
//
// A joint that would break in that very step breaks (and stays broken, as a
// step back cannot bring it back): it would have broken in the next step.
class StandingWorld {
public:
    // Looks at the world if it shows another state than when last looked at
    // (another simulator, step or state version), or after forget(). With
    // `keepContacts` the contacts stay recorded for drawing; otherwise
    // contact recording is left as it was. True when it looked.
    bool update(pelk::Simulator& simulator, bool keepContacts);
    // The next update looks again, whatever the state.
    void forget() { known = false; }

    // The state's solids by state, joints, motors and contacts, as a step
    // from it counts them; no steps and no times.
    const pelk::StepStatistics& getCounts() const { return counts; }

private:
    void look(pelk::Simulator& simulator, bool keepContacts);

    pelk::SimulatorState saved;
    pelk::StepStatistics counts;
    const pelk::Simulator* seenSimulator = nullptr;
    std::uint64_t seenSteps = 0;
    std::uint64_t seenVersion = 0;
    bool known = false;
};
