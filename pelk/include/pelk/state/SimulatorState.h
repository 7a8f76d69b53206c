#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pelk/math/Matrix44.h"
#include "pelk/math/Vec3.h"
#include "pelk/motors/Motor.h"
#include "pelk/state/EngineState.h"
#include "pelk/world/TimedForce.h"

namespace pelk {

// One moment of a simulator, as captureState takes it and restoreState puts
// it back: the step count and time, every solid's pose, velocities, sleep
// state and queued forces, the load each breakable joint has gathered, each
// motor's targets, and the engine's own record. Objects are known by their
// serial number, so a state never refers to an object by its address.
//
// Capturing into a state that held an earlier moment reuses its storage: a
// ring of states records a running simulation without allocating.
class SimulatorState {
public:
    struct SolidRecord {
        std::uint64_t serial = 0;
        Matrix44 transform;
        Vec3 linearVelocity;
        Vec3 angularVelocity;  // degrees per second
        std::uint32_t firstForce = 0;
        std::uint32_t forceCount = 0;
        bool isStatic = false;
        bool asleep = false;
    };

    struct JointRecord {
        std::uint64_t serial = 0;
        float accumulatedLoad = 0.0f;
    };

    struct MotorRecord {
        std::uint64_t serial = 0;
        Motor::StateValues values{};
    };

    SimulatorState() = default;
    ~SimulatorState() = default;
    SimulatorState(SimulatorState&&) noexcept = default;
    SimulatorState& operator=(SimulatorState&&) noexcept = default;
    SimulatorState(const SimulatorState&) = delete;
    SimulatorState& operator=(const SimulatorState&) = delete;

    // True until a simulator has captured into it.
    bool isEmpty() const { return simulatorId == 0; }
    // Bytes the state holds, its records and the engine's included.
    size_t getMemoryBytes() const;

    // The simulator that captured it (each simulator of a process has its
    // own number); a state is put back only into that simulator.
    std::uint64_t simulatorId = 0;
    std::uint64_t stepCount = 0;
    double simulatedTime = 0.0;
    float accumulatedTime = 0.0f;
    std::vector<SolidRecord> solids;
    // The queued forces of all solids; each solid's are a slice of it.
    std::vector<TimedForce> forces;
    std::vector<JointRecord> joints;
    std::vector<MotorRecord> motors;
    std::unique_ptr<EngineState> engine;
};

}  // namespace pelk
