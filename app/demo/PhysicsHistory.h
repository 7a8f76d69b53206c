#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pelk/RestoreReport.h"
#include "pelk/SimulatorClock.h"
#include "pelk/SimulatorState.h"
#include "pelk/StepListener.h"

namespace pelk {
class Simulator;
}  // namespace pelk

// The last seconds of a simulation, one captured state per physics step,
// to step back through and forward again. Stepping back puts the simulator
// into a recorded state; stepping forward puts the next one back, so the
// recorded poses come back exactly. Going on from a step back (a new step)
// forgets the steps after it.
//
// A step that changed nothing but the clock (the simulator's state version
// is that of the step before: a world at rest) takes no state of its own: it
// shares the state of the step before and keeps only its clock, so that
// recording a world at rest costs next to nothing.
//
// Only physics is recorded: objects destroyed since a recorded step (broken
// joints, destroyed solids) do not come back, nor do burnt-out fires; the
// history counts them for the step shown.
class PhysicsHistory : public pelk::StepListener {
public:
    static constexpr float DEFAULT_SECONDS = 10.0F;

    explicit PhysicsHistory(float seconds = DEFAULT_SECONDS);
    ~PhysicsHistory() override;
    PhysicsHistory(const PhysicsHistory&) = delete;
    PhysicsHistory& operator=(const PhysicsHistory&) = delete;

    // Records the steps of this simulator from now on, starting with its
    // present state (none: records nothing); what was recorded is forgotten.
    void attach(pelk::Simulator* simulator);
    pelk::Simulator* getSimulator() const { return simulator; }

    // Records the step just made. A step made while a recorded step is shown
    // forgets the steps after that one first.
    void onStepFinished(pelk::Simulator& simulator) override;

    // Puts the simulator one recorded step back or forward; false (and
    // nothing changes) at the oldest or the newest recorded step.
    bool stepBack();
    bool stepForward();
    // Forgets the recorded steps after the one shown: the simulation goes on
    // from it.
    void dropFuture();

    // How many states can be kept: the seconds asked for, in steps of the
    // simulator's step size, plus the present one.
    size_t getCapacity() const { return capacity; }
    size_t getSize() const { return count; }
    bool isRewound() const { return count > 0 && cursor + 1 < count; }
    // Simulated seconds between the shown step and the newest one.
    double getRewoundSeconds() const;
    // Simulated seconds between the oldest and the newest recorded step.
    double getRecordedSeconds() const;
    // Of what existed at the shown step: objects destroyed since (joints and
    // solids), and fires that have burnt out since. Both 0 when not rewound.
    size_t getJointsGone() const { return isRewound() ? lastReport.jointsGone : 0; }
    size_t getSolidsGone() const { return isRewound() ? lastReport.solidsGone : 0; }
    std::uint64_t getFiresGone() const;

    // Bytes held by all recorded steps and states.
    size_t getMemoryBytes() const;
    // How many captured states the recorded steps share among them (at most
    // one per step).
    size_t getStatesInUse() const { return states.size() - freeStates.size(); }

private:
    // One recorded step: its clock, and the state it shares with the steps
    // next to it that changed nothing but the clock.
    struct Entry {
        pelk::SimulatorClock clock;
        std::uint64_t burntOutFires = 0;
        std::uint32_t state = 0;  // position in `states`
    };
    // A captured state, and the simulator's state version at the capture.
    struct Capture {
        pelk::SimulatorState state;
        std::uint64_t version = 0;
    };

    // Position in `entries` of the i-th recorded step, oldest first.
    size_t slot(size_t i) const { return (oldest + i) % capacity; }
    void record();
    bool show(size_t position);
    // Gives a state no recorded step uses any more back to the free ones.
    void release(std::uint32_t state) { freeStates.push_back(state); }

    pelk::Simulator* simulator = nullptr;
    float seconds;
    size_t capacity = 0;
    std::vector<Entry> entries;
    // As many states as steps, made when attached; the steps use those that
    // are not free. A state stays in use while any step shares it, however
    // old the step that captured it.
    std::vector<Capture> states;
    std::vector<std::uint32_t> freeStates;
    size_t oldest = 0;
    size_t count = 0;
    size_t cursor = 0;  // the step shown, counted from the oldest
    pelk::RestoreReport lastReport;
};
