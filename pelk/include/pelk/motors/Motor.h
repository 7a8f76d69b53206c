#pragma once

#include <array>
#include <cstdint>

namespace pelk {

class Joint;
class Solid;

// Something the simulator lets act once per step, before the step's queued
// forces and the engine step. Owned by the simulator.
class Motor {
public:
    // What a motor holds between steps, as plain numbers (its targets), so
    // that a simulator's state can be taken and put back.
    using StateValues = std::array<float, 12>;

    Motor() = default;
    virtual ~Motor() = default;

    Motor(const Motor&) = delete;
    Motor& operator=(const Motor&) = delete;

    virtual void update() = 0;

    // The simulator deletes a motor together with a joint or solid it drives,
    // so a motor never outlives what it acts on.
    virtual bool drivesJoint(Joint* joint) const = 0;
    virtual bool drivesSolid(Solid* solid) const = 0;

    // Writes what the motor holds between steps into `values`, and takes it
    // back. A motor that holds nothing leaves both alone.
    virtual void captureState(StateValues& /*values*/) const {}
    virtual void restoreState(const StateValues& /*values*/) {}

    // Unique among everything the owning simulator has made; 0 before the
    // simulator takes the motor.
    std::uint64_t getSerial() const { return serial_; }

protected:
    // A change to what captureState writes (a target) counts in the owning
    // simulator's state version.
    void noteStateChange() {
        if (stateVersion_ != nullptr) {
            ++*stateVersion_;
        }
    }

private:
    friend class EngineSimulator;
    std::uint64_t serial_ = 0;
    // The owning simulator's state version; null until it takes the motor.
    std::uint64_t* stateVersion_ = nullptr;
};

}  // namespace pelk
