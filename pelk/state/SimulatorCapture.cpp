// Simulator::captureState and restoreState: a simulator's moment taken and
// put back, the layer's own values here and the engine's through its hooks.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "pelk/joints/Joint.h"
#include "pelk/log/Log.h"
#include "pelk/motors/Motor.h"
#include "pelk/state/SimulatorState.h"
#include "pelk/world/EngineSimulator.h"
#include "pelk/world/EngineSolid.h"

namespace pelk {

namespace {

const char* const kRestoreState = "pelk::Simulator::restoreState";

// Finds the object each record belongs to, by serial number: `out[i]` is the
// object of records[i], or null when it is gone. Returns how many were found.
template <typename T, typename Record>
size_t matchRecords(const std::vector<T*>& current, const std::vector<Record>& records,
                    std::vector<T*>& out) {
    // Every entry starts null, so a record whose object no longer exists stays null for the
    // restore loops to skip.
    out.assign(records.size(), nullptr);
    // Nothing made or destroyed since the capture leaves the lists in the
    // same order: the common case needs no lookup.
    bool sameOrder = current.size() == records.size();
    for (size_t i = 0; sameOrder && i < records.size(); ++i) {
        sameOrder = current[i]->getSerial() == records[i].serial;
    }
    // On the fast path, records and objects pair by index. For example, solids with serials 4, 7
    // and 9 were captured, and nothing has been made or destroyed since.
    if (sameOrder) {
        out = current;
        return current.size();
    }
    // Otherwise the lookup uses a map keyed by serial. A record with no matching serial leaves
    // out[i] null. An object with no record is never chosen.
    std::unordered_map<std::uint64_t, T*> bySerial;
    bySerial.reserve(current.size());
    for (T* object : current) {
        bySerial.emplace(object->getSerial(), object);
    }
    size_t found = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto it = bySerial.find(records[i].serial);
        if (it != bySerial.end()) {
            out[i] = it->second;
            ++found;
        }
    }
    return found;
}

}  // namespace

// Fills in the layer's half of the state. The engine hook runs last because captureEngineState
// writes into the solid records sized here.
void EngineSimulator::captureState(SimulatorState& out) const {
    out.simulatorId = id_;
    out.stepCount = stepCount_;
    out.simulatedTime = simulatedTime_;
    out.accumulatedTime = accumulator_;

    // resize and clear keep each vector's capacity, so capturing into a state again can reuse its
    // storage.
    out.solids.resize(solids_.size());
    out.forces.clear();
    for (size_t i = 0; i < solids_.size(); ++i) {
        const Solid& s = *solids_[i];
        SimulatorState::SolidRecord& record = out.solids[i];
        record.serial = s.serial_;
        record.transform = s.transform_;
        record.isStatic = s.isStatic();
        // Each solid's forces occupy one contiguous run of out.forces. For example, solids with 2,
        // 0 and 3 forces get firstForce values 0, 2 and 2, with counts 2, 0 and 3.
        record.firstForce = static_cast<std::uint32_t>(out.forces.size());
        record.forceCount = static_cast<std::uint32_t>(s.forces_.size());
        out.forces.insert(out.forces.end(), s.forces_.begin(), s.forces_.end());
    }

    // A joint in the list has never broken (a broken one leaves the list in
    // the same pass): its gathered load is all there is to keep.
    out.joints.resize(joints_.size());
    for (size_t i = 0; i < joints_.size(); ++i) {
        out.joints[i].serial = joints_[i]->serial;
        out.joints[i].accumulatedLoad = joints_[i]->accumulatedLoad;
    }

    out.motors.resize(motors_.size());
    for (size_t i = 0; i < motors_.size(); ++i) {
        out.motors[i].serial = motors_[i]->serial_;
        // The values are reset before the motor writes, so any field a motor leaves alone holds
        // its default rather than a value from an earlier capture into the same state.
        out.motors[i].values = Motor::StateValues{};
        motors_[i]->captureState(out.motors[i].values);
    }
    captureEngineState(out);
}

// Restores using the clock that the state itself carries.
RestoreReport EngineSimulator::restoreState(const SimulatorState& state) {
    SimulatorClock clock;
    clock.stepCount = state.stepCount;
    clock.simulatedTime = state.simulatedTime;
    clock.accumulatedTime = state.accumulatedTime;
    return restoreState(state, clock);
}

// A refusal leaves report.restored false and changes nothing. Past the refusals, the layer's
// values are written first, then the engine hook runs, then stateVersion_ is increased.
RestoreReport EngineSimulator::restoreState(const SimulatorState& state, const SimulatorClock& clock) {
    RestoreReport report;
    if (state.isEmpty()) {
        logError(kRestoreState, "State holds no captured moment; nothing restored");
        return report;
    }
    if (state.simulatorId != id_) {
        logError(kRestoreState, "State was captured from another Simulator; nothing restored");
        return report;
    }
    if (!std::isfinite(clock.simulatedTime) || clock.simulatedTime < 0.0 ||
        !std::isfinite(clock.accumulatedTime) || clock.accumulatedTime < 0.0f) {
        logError(kRestoreState,
                 "Clock holds a time that is not finite or is negative; nothing restored");
        return report;
    }

    std::vector<Solid*> solids;
    const size_t solidsFound = matchRecords(solids_, state.solids, solids);
    std::vector<Joint*> joints;
    const size_t jointsFound = matchRecords(joints_, state.joints, joints);
    std::vector<Motor*> motors;
    const size_t motorsFound = matchRecords(motors_, state.motors, motors);
    // Example: records for serials 1, 2 and 3 against live objects 2, 3 and 5. Two are found, so
    // one is gone and one is newer.
    report.solidsGone = state.solids.size() - solidsFound;
    report.jointsGone = state.joints.size() - jointsFound;
    report.motorsGone = state.motors.size() - motorsFound;
    report.solidsNewer = solids_.size() - solidsFound;
    report.jointsNewer = joints_.size() - jointsFound;
    report.motorsNewer = motors_.size() - motorsFound;

    bool forcesLost = false;
    // solids[i] pairs with state.solids[i] and is null where that solid was destroyed.
    for (size_t i = 0; i < solids.size(); ++i) {
        Solid* s = solids[i];
        if (s == nullptr) {
            continue;
        }
        const SimulatorState::SolidRecord& record = state.solids[i];
        // With its mark: a pose that was waiting for the engine at the
        // capture waits again.
        s->transform_ = record.transform;
        const size_t first = record.firstForce;
        const size_t count = record.forceCount;
        // The test never computes first + count before both are known to fit within state.forces.
        // If the range falls outside, the solid's queued forces are cleared rather than kept.
        if (first <= state.forces.size() && count <= state.forces.size() - first) {
            s->forces_.assign(state.forces.begin() + static_cast<std::ptrdiff_t>(first),
                              state.forces.begin() + static_cast<std::ptrdiff_t>(first + count));
        } else {
            s->forces_.clear();
            forcesLost = true;
        }
    }
    // One warning covers the whole restore, however many solids lost their forces.
    if (forcesLost) {
        logWarning(kRestoreState,
                   "State lists forces it does not hold; those solids keep no queued forces");
    }
    for (size_t i = 0; i < joints.size(); ++i) {
        if (joints[i] != nullptr) {
            joints[i]->accumulatedLoad = state.joints[i].accumulatedLoad;
        }
    }
    for (size_t i = 0; i < motors.size(); ++i) {
        if (motors[i] != nullptr) {
            motors[i]->restoreState(state.motors[i].values);
        }
    }
    // The clock is set even when objects are gone or newer; those are only counted in the report.
    stepCount_ = clock.stepCount;
    simulatedTime_ = clock.simulatedTime;
    accumulator_ = clock.accumulatedTime;

    // Runs after the layer's transforms are restored, because the default hook pushes those
    // transforms into the engine.
    restoreEngineState(state, solids, joints);
    // The new version means a later StateRecorder step captures afresh instead of sharing the
    // state captured before this restore.
    ++stateVersion_;
    report.restored = true;
    return report;
}

// The default engine hook keeps no engine record and stores sleep and velocities in the layer's
// solid records. It relies on captureState having already sized state.solids to match solids_.
void EngineSimulator::captureEngineState(SimulatorState& state) const {
    state.engine.reset();
    for (size_t i = 0; i < solids_.size(); ++i) {
        const Solid& s = *solids_[i];
        SimulatorState::SolidRecord& record = state.solids[i];
        record.asleep = s.isAsleep();
        record.linearVelocity = s.getWorldLinearVelocity();
        record.angularVelocity = s.getWorldAngularVelocity();
    }
}

void EngineSimulator::restoreEngineState(const SimulatorState& state, const std::vector<Solid*>& solids,
                                   const std::vector<Joint*>& /*joints*/) {
    for (size_t i = 0; i < solids.size(); ++i) {
        Solid* s = solids[i];
        if (s == nullptr) {
            continue;
        }
        const SimulatorState::SolidRecord& record = state.solids[i];
        static_cast<EngineSolid*>(s)->applyTransformToEngine();
        // Static solids get only their pose; their saved velocities and sleep flag are not
        // applied.
        if (s->isStatic()) {
            continue;
        }
        s->setWorldLinearVelocity(record.linearVelocity);
        s->setWorldAngularVelocity(record.angularVelocity);
        s->setAsleep(record.asleep);
    }
}

}  // namespace pelk
