#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pelk/state/RestoreReport.h"
#include "pelk/state/SimulatorClock.h"
#include "pelk/state/SimulatorState.h"
#include "pelk/world/StepListener.h"

namespace pelk {

class RecorderPart;
class Simulator;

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
// Memory: a small world's states (the demo's scene takes 13 MB for ten
// seconds) are all made when attached, so that recording allocates nothing.
// A large world's would take gigabytes and seconds to make: only as many as
// fit in a first share are made then, the others as steps need them, up to a
// budget. A large world that keeps moving needs more than the budget for all
// the seconds asked for: the recorder then keeps as many of the newest steps
// as the budget holds.
//
// Only physics is recorded: objects destroyed since a recorded step (broken
// joints, destroyed solids) do not come back; the recorder counts them for
// the step shown. What else a program wants to keep of each step, it keeps
// in parts of its own (RecorderPart) added to the recorder.
class StateRecorder : public StepListener {
public:
    static constexpr float kDefaultSeconds = 10.0f;

    // Bytes the captured states may take: at least two states are kept
    // whatever their size.
    struct Memory {
        size_t budget = size_t{512} << 20U;
        // Of the budget, what is made when attached.
        size_t madeAtAttach = size_t{16} << 20U;
    };

    explicit StateRecorder(float seconds = kDefaultSeconds);
    StateRecorder(float seconds, Memory memory);
    ~StateRecorder() override;
    StateRecorder(const StateRecorder&) = delete;
    StateRecorder& operator=(const StateRecorder&) = delete;

    // Records the steps of this simulator from now on, starting with its
    // present state (none: records nothing); what was recorded is forgotten.
    void attach(Simulator* simulator);
    Simulator* getSimulator() const { return simulator_; }

    // Records the step just made. A step made while a recorded step is shown
    // forgets the steps after that one first.
    void onStepFinished(Simulator& simulator) override;

    // Puts the simulator one recorded step back or forward; false (and
    // nothing changes) at the oldest or the newest recorded step.
    bool stepBack();
    bool stepForward();
    // Forgets the recorded steps after the one shown: the simulation goes on
    // from it.
    void dropFuture();

    // How many steps can be kept: the seconds asked for, in steps of the
    // simulator's step size, plus the present one.
    size_t getCapacity() const { return capacity_; }
    // How many states the memory budget holds for this world (at most one
    // per step), from the size of the state captured when attached.
    size_t getStateLimit() const { return stateLimit_; }
    // Whether older steps were forgotten before the seconds asked for because
    // the budget was spent; until the next attach.
    bool isLimitedByMemory() const { return limitedByMemory_; }
    size_t getSize() const { return count_; }
    bool isRewound() const { return count_ > 0 && cursor_ + 1 < count_; }
    // Simulated seconds between the shown step and the newest one.
    double getRewoundSeconds() const;
    // Simulated seconds between the oldest and the newest recorded step.
    double getRecordedSeconds() const;
    // Of what existed at the shown step, the objects destroyed since: both 0
    // when not rewound.
    size_t getJointsGone() const { return isRewound() ? lastReport_.jointsGone : 0; }
    size_t getSolidsGone() const { return isRewound() ? lastReport_.solidsGone : 0; }

    // Bytes held by all recorded steps and states, and by the parts.
    size_t getMemoryBytes() const;
    // How many captured states the recorded steps share among them (at most
    // one per step), and how many have been made so far.
    size_t getStatesInUse() const { return states_.size() - freeStates_.size(); }
    size_t getStatesMade() const { return states_.size(); }

    // The part records its own of every step from the next attach on (added
    // while recording: from the next step on, its slots of the steps before
    // hold nothing of theirs). It stays the recorder's until removed, and
    // must not go before.
    void addPart(RecorderPart& part);
    void removePart(RecorderPart& part);
    // The slot of the step shown (the newest unless rewound), in which the
    // parts recorded their own of it; only while a step is recorded.
    size_t getShownSlot() const;

private:
    // One recorded step: its clock, and the state it shares with the steps
    // next to it that changed nothing but the clock.
    struct Entry {
        SimulatorClock clock;
        std::uint32_t state = 0;  // position in `states_`
    };
    // A captured state, and the simulator's state version at the capture.
    struct Capture {
        SimulatorState state;
        std::uint64_t version = 0;
    };

    // Position in `entries_` of the i-th recorded step, oldest first.
    size_t slot(size_t i) const { return (oldest_ + i) % capacity_; }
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
    void release(std::uint32_t state) { freeStates_.push_back(state); }
    void stopListening();

    Simulator* simulator_ = nullptr;
    float seconds_;
    Memory memory_;
    size_t capacity_ = 0;
    size_t stateLimit_ = 0;
    bool limitedByMemory_ = false;
    std::vector<Entry> entries_;
    // At most one state per step, the first share made when attached, the
    // others when a step first needs them; the steps use those that are not
    // free. A state stays in use while any step shares it, however old the
    // step that captured it. Once the recorder is full, or the budget spent,
    // recording allocates nothing more.
    std::vector<Capture> states_;
    std::vector<std::uint32_t> freeStates_;
    std::vector<RecorderPart*> parts_;
    size_t oldest_ = 0;
    size_t count_ = 0;
    size_t cursor_ = 0;  // the step shown, counted from the oldest
    RestoreReport lastReport_;
};

}  // namespace pelk
