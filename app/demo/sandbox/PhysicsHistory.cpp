#include "app/demo/sandbox/PhysicsHistory.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/demo/scene/SceneContext.h"
#include "pelk/world/Simulator.h"

namespace {

constexpr std::uint32_t NO_STATE = std::numeric_limits<std::uint32_t>::max();

}  // namespace

PhysicsHistory::PhysicsHistory(float seconds) : PhysicsHistory(seconds, Memory()) {}

PhysicsHistory::PhysicsHistory(float seconds, Memory memory) : seconds(seconds), memory(memory) {}

PhysicsHistory::~PhysicsHistory() {
    attach(nullptr);
}

void PhysicsHistory::attach(pelk::Simulator* newSimulator) {
    if (simulator != nullptr && simulator->getStepListener() == this) {
        simulator->setStepListener(nullptr);
    }
    simulator = newSimulator;
    oldest = 0;
    count = 0;
    cursor = 0;
    lastReport = pelk::RestoreReport();
    limitedByMemory = false;
    // States of the world before are of no use, and a 10,000-solid world's
    // hold megabytes each: this world's are made below and as steps need them.
    states.clear();
    states.shrink_to_fit();
    freeStates.clear();
    freeStates.shrink_to_fit();
    if (simulator == nullptr) {
        return;
    }
    simulator->setStepListener(this);
    const auto steps = static_cast<size_t>(std::lround(seconds / simulator->getStepSize()));
    capacity = steps + 1;
    entries.assign(capacity, Entry());
    // The present state is the first step's, and its size sets how many
    // states the budget holds. Those made now are captured too, so that their
    // storage is sized for this world and its memory is touched.
    states.emplace_back();
    simulator->captureState(states.front().state);
    states.front().version = simulator->getStateVersion();
    const size_t stateBytes = std::max<size_t>(states.front().state.getMemoryBytes(), 1);
    stateLimit = std::clamp<size_t>(memory.budget / stateBytes, 2, capacity);
    const size_t madeNow = std::clamp<size_t>(memory.madeAtAttach / stateBytes, 1, stateLimit);
    states.reserve(stateLimit);
    freeStates.reserve(stateLimit);
    for (size_t i = 1; i < madeNow; ++i) {
        states.emplace_back();
        simulator->captureState(states.back().state);
        freeStates.push_back(static_cast<std::uint32_t>(i));
    }
    addStep(0);
}

void PhysicsHistory::onStepFinished(pelk::Simulator& stepped) {
    if (&stepped != simulator) {
        return;
    }
    dropFuture();
    record();
}

void PhysicsHistory::record() {
    // Nothing but the clock changed since the newest step's state was
    // captured: this step shares it.
    const std::uint64_t version = simulator->getStateVersion();
    const bool sharing = count > 0 && states[entries[slot(count - 1)].state].version == version;
    const std::uint32_t shared = sharing ? entries[slot(count - 1)].state : NO_STATE;
    if (count == capacity) {
        dropOldest(shared);
    }
    std::uint32_t state = shared;
    if (!sharing) {
        state = takeFreeState();
        Capture& capture = states[state];
        simulator->captureState(capture.state);
        capture.version = version;
    }
    addStep(state);
}

void PhysicsHistory::addStep(std::uint32_t state) {
    Entry& entry = entries[slot(count)];
    ++count;
    entry.state = state;
    entry.clock = simulator->getClock();
    entry.burntOutFires = SceneContext::getInstance().getBurntOutFires();
    cursor = count - 1;
    lastReport = pelk::RestoreReport();
}

void PhysicsHistory::dropOldest(std::uint32_t kept) {
    const std::uint32_t dropped = entries[oldest].state;
    oldest = (oldest + 1) % capacity;
    --count;
    const bool stillUsed = (count > 0 && entries[oldest].state == dropped) || kept == dropped;
    if (!stillUsed) {
        release(dropped);
    }
}

std::uint32_t PhysicsHistory::takeFreeState() {
    if (freeStates.empty() && states.size() < stateLimit) {
        states.emplace_back();
        freeStates.push_back(static_cast<std::uint32_t>(states.size() - 1));
    }
    // Every state is in use and the budget is spent: the oldest steps go
    // until one frees its state. Each state in use belongs to a step, so
    // this ends at the latest when no step is left.
    while (freeStates.empty() && count > 0) {
        dropOldest(NO_STATE);
        limitedByMemory = true;
    }
    const std::uint32_t state = freeStates.back();
    freeStates.pop_back();
    return state;
}

void PhysicsHistory::dropFuture() {
    if (count > 0) {
        // A state goes free with the first step that used it; the steps
        // before the cut keep theirs.
        for (size_t i = count - 1; i > cursor; --i) {
            const std::uint32_t state = entries[slot(i)].state;
            if (state != entries[slot(i - 1)].state) {
                release(state);
            }
        }
        count = cursor + 1;
    }
    lastReport = pelk::RestoreReport();
}

bool PhysicsHistory::stepBack() {
    if (simulator == nullptr || count == 0 || cursor == 0) {
        return false;
    }
    return show(cursor - 1);
}

bool PhysicsHistory::stepForward() {
    if (simulator == nullptr || !isRewound()) {
        return false;
    }
    return show(cursor + 1);
}

bool PhysicsHistory::show(size_t position) {
    const Entry& entry = entries[slot(position)];
    const pelk::RestoreReport report =
        simulator->restoreState(states[entry.state].state, entry.clock);
    if (!report.restored) {
        return false;
    }
    cursor = position;
    lastReport = report;
    return true;
}

double PhysicsHistory::getRewoundSeconds() const {
    if (!isRewound()) {
        return 0.0;
    }
    return entries[slot(count - 1)].clock.simulatedTime - entries[slot(cursor)].clock.simulatedTime;
}

double PhysicsHistory::getRecordedSeconds() const {
    if (count == 0) {
        return 0.0;
    }
    return entries[slot(count - 1)].clock.simulatedTime - entries[slot(0)].clock.simulatedTime;
}

std::uint64_t PhysicsHistory::getFiresGone() const {
    if (!isRewound()) {
        return 0;
    }
    return SceneContext::getInstance().getBurntOutFires() - entries[slot(cursor)].burntOutFires;
}

size_t PhysicsHistory::getMemoryBytes() const {
    size_t bytes = sizeof(*this) + entries.capacity() * sizeof(Entry) +
                   freeStates.capacity() * sizeof(std::uint32_t) +
                   (states.capacity() - states.size()) * sizeof(Capture);
    for (const Capture& capture : states) {
        bytes += capture.state.getMemoryBytes() + sizeof(Capture) - sizeof(pelk::SimulatorState);
    }
    return bytes;
}
