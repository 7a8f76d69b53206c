#include "app/demo/PhysicsHistory.h"

#include <cmath>

#include "app/demo/SceneContext.h"
#include "pelk/Simulator.h"

PhysicsHistory::PhysicsHistory(float seconds) : seconds(seconds) {}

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
    if (simulator == nullptr) {
        return;
    }
    simulator->setStepListener(this);
    const auto steps = static_cast<size_t>(std::lround(seconds / simulator->getStepSize()));
    if (steps + 1 != capacity) {
        capacity = steps + 1;
        entries.clear();
        entries.shrink_to_fit();
        states.clear();
        states.shrink_to_fit();
        freeStates.clear();
        freeStates.shrink_to_fit();
    }
    // Every state's storage is made now, sized for this world, one for each
    // step in case every step moves something: recording then allocates
    // nothing, and the history holds the same memory from its first step to
    // its last.
    entries.resize(capacity);
    states.resize(capacity);
    freeStates.reserve(capacity);
    freeStates.clear();
    for (size_t i = capacity; i > 0; --i) {
        simulator->captureState(states[i - 1].state);
        freeStates.push_back(static_cast<std::uint32_t>(i - 1));
    }
    record();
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
    const std::uint32_t shared = sharing ? entries[slot(count - 1)].state : 0;
    if (count == capacity) {
        // Full: the oldest step makes room. Its state goes free unless the
        // steps after it (or this one) still share it.
        const std::uint32_t dropped = entries[oldest].state;
        oldest = (oldest + 1) % capacity;
        --count;
        const bool stillShared =
            (count > 0 && entries[oldest].state == dropped) || (sharing && shared == dropped);
        if (!stillShared) {
            release(dropped);
        }
    }
    Entry& entry = entries[slot(count)];
    ++count;
    if (sharing) {
        entry.state = shared;
    } else {
        // Never empty here: the other steps use at most one state each.
        entry.state = freeStates.back();
        freeStates.pop_back();
        Capture& capture = states[entry.state];
        simulator->captureState(capture.state);
        capture.version = version;
    }
    entry.clock = simulator->getClock();
    entry.burntOutFires = SceneContext::getInstance().getBurntOutFires();
    cursor = count - 1;
    lastReport = pelk::RestoreReport();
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
