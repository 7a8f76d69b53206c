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
    }
    // Every state's storage is made now, sized for this world: recording
    // then allocates nothing, and the history holds the same memory from
    // its first step to its last.
    entries.resize(capacity);
    for (Entry& entry : entries) {
        simulator->captureState(entry.state);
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
    size_t position = 0;
    if (count < capacity) {
        position = slot(count);
        ++count;
    } else {
        // Full: the oldest step makes room, its storage is reused.
        position = oldest;
        oldest = (oldest + 1) % capacity;
    }
    Entry& entry = entries[position];
    simulator->captureState(entry.state);
    entry.burntOutFires = SceneContext::getInstance().getBurntOutFires();
    cursor = count - 1;
    lastReport = pelk::RestoreReport();
}

void PhysicsHistory::dropFuture() {
    if (count > 0) {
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
    const pelk::RestoreReport report = simulator->restoreState(entries[slot(position)].state);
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
    return entries[slot(count - 1)].state.simulatedTime - entries[slot(cursor)].state.simulatedTime;
}

double PhysicsHistory::getRecordedSeconds() const {
    if (count == 0) {
        return 0.0;
    }
    return entries[slot(count - 1)].state.simulatedTime - entries[slot(0)].state.simulatedTime;
}

std::uint64_t PhysicsHistory::getFiresGone() const {
    if (!isRewound()) {
        return 0;
    }
    return SceneContext::getInstance().getBurntOutFires() - entries[slot(cursor)].burntOutFires;
}

size_t PhysicsHistory::getMemoryBytes() const {
    size_t bytes = sizeof(*this) + (entries.capacity() - entries.size()) * sizeof(Entry);
    for (const Entry& entry : entries) {
        bytes += entry.state.getMemoryBytes() + sizeof(Entry) - sizeof(pelk::SimulatorState);
    }
    return bytes;
}
