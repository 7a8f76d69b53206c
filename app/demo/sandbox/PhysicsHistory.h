#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pelk/state/RestoreReport.h"
#include "pelk/state/SimulatorClock.h"
#include "pelk/state/SimulatorState.h"
#include "pelk/world/StepListener.h"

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
// Memory: a small world's states (the shipped scene's take 13 MB for ten
// seconds) are all made when attached, so that recording allocates nothing.
// A large world's would take gigabytes and seconds to make: only as many as
// fit in a first share are made then, the others as steps need them, up to a
// budget. A large world that keeps moving needs more than the budget for all
// the seconds asked for: its history then keeps as many of the newest steps
// as the budget holds.
//
// Only physics is recorded: objects destroyed since a recorded step (broken
// joints, destroyed solids) do not come back, nor do burnt-out fires; the
// history counts them for the step shown.
class PhysicsHistory : public pelk::StepListener {
public:
    static constexpr float DEFAULT_SECONDS = 10.0F;

    // Bytes the captured states may take: at least two states are kept
    // whatever their size.
    struct Memory {
        size_t budget = size_t{512} << 20U;
        // Of the budget, what is made when attached.
        size_t madeAtAttach = size_t{16} << 20U;
    };

    explicit PhysicsHistory(float seconds = DEFAULT_SECONDS);
    PhysicsHistory(float seconds, Memory memory);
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

    // How many steps can be kept: the seconds asked for, in steps of the
    // simulator's step size, plus the present one.
    size_t getCapacity() const { return capacity; }
    // How many states the memory budget holds for this world (at most one
    // per step), from the size of the state captured when attached.
    size_t getStateLimit() const { return stateLimit; }
    // Whether older steps were forgotten before the seconds asked for because
    // the budget was spent; until the next attach.
    bool isLimitedByMemory() const { return limitedByMemory; }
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
    // one per step), and how many have been made so far.
    size_t getStatesInUse() const { return states.size() - freeStates.size(); }
    size_t getStatesMade() const { return states.size(); }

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
    // Makes the simulator's present clock the newest step, with that state.
    void addStep(std::uint32_t state);
    // Forgets the oldest recorded step; its state goes free unless a newer
    // step, or the state `kept`, still uses it.
    void dropOldest(std::uint32_t kept);
    // A state to capture the new step into: a free one, a new one while the
    // budget allows, or else the one the oldest steps free.
    std::uint32_t takeFreeState();
    bool show(size_t position);
    // Gives a state no recorded step uses any more back to the free ones.
    void release(std::uint32_t state) { freeStates.push_back(state); }

    pelk::Simulator* simulator = nullptr;
    float seconds;
    Memory memory;
    size_t capacity = 0;
    size_t stateLimit = 0;
    bool limitedByMemory = false;
    std::vector<Entry> entries;
    // At most one state per step, the first share made when attached, the
    // others when a step first needs them; the steps use those that are not
    // free. A state stays in use while any step shares it, however old the
    // step that captured it. Once the history is full, or the budget spent,
    // recording allocates nothing more.
    std::vector<Capture> states;
    std::vector<std::uint32_t> freeStates;
    size_t oldest = 0;
    size_t count = 0;
    size_t cursor = 0;  // the step shown, counted from the oldest
    pelk::RestoreReport lastReport;
};
