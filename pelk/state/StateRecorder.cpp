#include "pelk/state/StateRecorder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pelk/state/RecorderPart.h"
#include "pelk/world/Simulator.h"

namespace pelk {

namespace {

constexpr std::uint32_t kNoState = std::numeric_limits<std::uint32_t>::max();

}  // namespace

StateRecorder::StateRecorder(float seconds) : StateRecorder(seconds, Memory()) {}

StateRecorder::StateRecorder(float seconds, Memory memory) : seconds_(seconds), memory_(memory) {}

StateRecorder::~StateRecorder() {
    // The parts may be gone already (members of a class derived from this
    // one): only the simulator is told.
    stopListening();
}

void StateRecorder::stopListening() {
    if (simulator_ != nullptr && simulator_->getStepListener() == this) {
        simulator_->setStepListener(nullptr);
    }
}

void StateRecorder::attach(Simulator* newSimulator) {
    stopListening();
    simulator_ = newSimulator;
    oldest_ = 0;
    count_ = 0;
    cursor_ = 0;
    lastReport_ = RestoreReport();
    limitedByMemory_ = false;
    // States of the world before are of no use, and a 10,000-solid world's
    // hold megabytes each: this world's are made below and as steps need them.
    states_.clear();
    states_.shrink_to_fit();
    freeStates_.clear();
    freeStates_.shrink_to_fit();
    if (simulator_ == nullptr) {
        for (RecorderPart* part : parts_) {
            part->resizeSlots(0);
        }
        return;
    }
    simulator_->setStepListener(this);
    const auto steps = static_cast<size_t>(std::lround(seconds_ / simulator_->getStepSize()));
    capacity_ = steps + 1;
    entries_.assign(capacity_, Entry());
    for (RecorderPart* part : parts_) {
        part->resizeSlots(capacity_);
    }
    // The present state is the first step's, and its size sets how many
    // states the budget holds. Those made now are captured too, so that their
    // storage is sized for this world and its memory is touched.
    states_.emplace_back();
    simulator_->captureState(states_.front().state);
    states_.front().version = simulator_->getStateVersion();
    const size_t stateBytes = std::max<size_t>(states_.front().state.getMemoryBytes(), 1);
    stateLimit_ = std::clamp<size_t>(memory_.budget / stateBytes, 2, capacity_);
    const size_t madeNow = std::clamp<size_t>(memory_.madeAtAttach / stateBytes, 1, stateLimit_);
    states_.reserve(stateLimit_);
    freeStates_.reserve(stateLimit_);
    for (size_t i = 1; i < madeNow; ++i) {
        states_.emplace_back();
        simulator_->captureState(states_.back().state);
        freeStates_.push_back(static_cast<std::uint32_t>(i));
    }
    addStep(0);
}

void StateRecorder::onStepFinished(Simulator& stepped) {
    if (&stepped != simulator_) {
        return;
    }
    dropFuture();
    record();
}

void StateRecorder::record() {
    // Nothing but the clock changed since the newest step's state was
    // captured: this step shares it.
    const std::uint64_t version = simulator_->getStateVersion();
    const bool sharing = count_ > 0 && states_[entries_[slot(count_ - 1)].state].version == version;
    const std::uint32_t shared = sharing ? entries_[slot(count_ - 1)].state : kNoState;
    if (count_ == capacity_) {
        dropOldest(shared);
    }
    std::uint32_t state = shared;
    if (!sharing) {
        state = takeFreeState();
        Capture& capture = states_[state];
        simulator_->captureState(capture.state);
        capture.version = version;
    }
    addStep(state);
}

void StateRecorder::addStep(std::uint32_t state) {
    const size_t newest = slot(count_);
    Entry& entry = entries_[newest];
    ++count_;
    entry.state = state;
    entry.clock = simulator_->getClock();
    for (RecorderPart* part : parts_) {
        part->recordSlot(newest);
    }
    cursor_ = count_ - 1;
    lastReport_ = RestoreReport();
}

void StateRecorder::dropOldest(std::uint32_t kept) {
    const std::uint32_t dropped = entries_[oldest_].state;
    oldest_ = (oldest_ + 1) % capacity_;
    --count_;
    const bool stillUsed = (count_ > 0 && entries_[oldest_].state == dropped) || kept == dropped;
    if (!stillUsed) {
        release(dropped);
    }
}

std::uint32_t StateRecorder::takeFreeState() {
    if (freeStates_.empty() && states_.size() < stateLimit_) {
        states_.emplace_back();
        freeStates_.push_back(static_cast<std::uint32_t>(states_.size() - 1));
    }
    // Every state is in use and the budget is spent: the oldest steps go
    // until one frees its state. Each state in use belongs to a step, so
    // this ends at the latest when no step is left.
    while (freeStates_.empty() && count_ > 0) {
        dropOldest(kNoState);
        limitedByMemory_ = true;
    }
    const std::uint32_t state = freeStates_.back();
    freeStates_.pop_back();
    return state;
}

void StateRecorder::dropFuture() {
    if (count_ > 0) {
        // A state goes free with the first step that used it; the steps
        // before the cut keep theirs.
        for (size_t i = count_ - 1; i > cursor_; --i) {
            const std::uint32_t state = entries_[slot(i)].state;
            if (state != entries_[slot(i - 1)].state) {
                release(state);
            }
        }
        count_ = cursor_ + 1;
    }
    lastReport_ = RestoreReport();
}

bool StateRecorder::stepBack() {
    if (simulator_ == nullptr || count_ == 0 || cursor_ == 0) {
        return false;
    }
    return show(cursor_ - 1);
}

bool StateRecorder::stepForward() {
    if (simulator_ == nullptr || !isRewound()) {
        return false;
    }
    return show(cursor_ + 1);
}

bool StateRecorder::show(size_t position) {
    const Entry& entry = entries_[slot(position)];
    const RestoreReport report = simulator_->restoreState(states_[entry.state].state, entry.clock);
    if (!report.restored) {
        return false;
    }
    cursor_ = position;
    lastReport_ = report;
    return true;
}

double StateRecorder::getRewoundSeconds() const {
    if (!isRewound()) {
        return 0.0;
    }
    return entries_[slot(count_ - 1)].clock.simulatedTime -
           entries_[slot(cursor_)].clock.simulatedTime;
}

double StateRecorder::getRecordedSeconds() const {
    if (count_ == 0) {
        return 0.0;
    }
    return entries_[slot(count_ - 1)].clock.simulatedTime - entries_[slot(0)].clock.simulatedTime;
}

size_t StateRecorder::getShownSlot() const {
    return capacity_ > 0 ? slot(cursor_) : 0;
}

void StateRecorder::addPart(RecorderPart& part) {
    parts_.push_back(&part);
    if (simulator_ != nullptr) {
        part.resizeSlots(capacity_);
    }
}

void StateRecorder::removePart(RecorderPart& part) {
    parts_.erase(std::remove(parts_.begin(), parts_.end(), &part), parts_.end());
}

size_t StateRecorder::getMemoryBytes() const {
    size_t bytes = sizeof(*this) + entries_.capacity() * sizeof(Entry) +
                   freeStates_.capacity() * sizeof(std::uint32_t) +
                   parts_.capacity() * sizeof(void*) +
                   (states_.capacity() - states_.size()) * sizeof(Capture);
    for (const Capture& capture : states_) {
        bytes += capture.state.getMemoryBytes() + sizeof(Capture) - sizeof(SimulatorState);
    }
    for (const RecorderPart* part : parts_) {
        bytes += part->getMemoryBytes();
    }
    return bytes;
}

}  // namespace pelk
