#pragma once

#include "pelk/world/Solid.h"

namespace pelk {

struct ContactEvent;
struct TimedForce;

// What both engines' solids are made of: a Solid, and the hooks through which
// the simulator and the engine's collision pass drive it. Every solid a
// simulator holds is one; a user of the layer never sees this class.
class EngineSolid : public Solid {
public:
    EngineSolid(bool isStatic, float linearDamping, float angularDamping)
        : Solid(isStatic, linearDamping, angularDamping) {}

    // Copies the engine's pose into the transform and clears its mark. An
    // engine may skip the copy when the pose cannot have changed since the
    // last one and the transform is unmarked: the result is the same.
    virtual void syncTransformFromEngine() = 0;
    // Makes the engine use the transform as the pose; leaves the mark alone.
    virtual void applyTransformToEngine() = 0;

    // A new transform reaches the engine at the next step (or when a joint
    // is built on the solid).
    void setTransform(const Matrix44& m) override;
    void setPosition(const Point3& p) override;
    using Solid::setPosition;

    // The listener's answer, or true when none is attached.
    bool notifyContact(const ContactEvent& event);
    // One step's share of every queued force; called by the simulator.
    void applyQueuedForces(float stepSize);

protected:
    // Hands one force to the engine for the current step (dynamic solids only).
    virtual void applyForceToEngine(const TimedForce& force) = 0;

    void setStaticFlag(bool isStatic) { isStatic_ = isStatic; }
    // Writes a position the engine was given into the transform, which then
    // matches the engine's pose.
    void recordPosition(float x, float y, float z);

    // Every change to what a captured state holds of the solid (pose,
    // velocities, sleep, shapes, space, being static, queued forces) counts
    // here, in the owning simulator's state version.
    void noteStateChange() { Solid::noteStateChange(); }
};

}  // namespace pelk
