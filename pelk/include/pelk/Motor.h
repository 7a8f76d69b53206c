#pragma once

namespace pelk {

class Joint;
class Solid;

// Something the simulator lets act once per step, before the step's queued
// forces and the engine step. Owned by the simulator.
class Motor {
public:
    Motor() = default;
    virtual ~Motor() = default;

    Motor(const Motor&) = delete;
    Motor& operator=(const Motor&) = delete;

    virtual void update() = 0;

    // The simulator deletes a motor together with a joint or solid it drives,
    // so a motor never outlives what it acts on.
    virtual bool drivesJoint(Joint* joint) const = 0;
    virtual bool drivesSolid(Solid* solid) const = 0;
};

}  // namespace pelk
