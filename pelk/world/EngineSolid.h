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
    // engineClass: the engine's solid class as messages name it
    // ("pelk::ODESolid").
    EngineSolid(const char* engineClass, bool isStatic, float linearDamping, float angularDamping)
        : Solid(isStatic, linearDamping, angularDamping), engineClass_(engineClass) {}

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
    Quaternion getOrientation() const override;

    // Velocities reach only a solid the engine moves; one that is not finite
    // is refused with a warning and the old one kept.
    void setBodyLinearVelocity(const Vec3& v) override;
    Vec3 getBodyLinearVelocity() const override;
    void setBodyAngularVelocity(const Vec3& w) override;
    Vec3 getBodyAngularVelocity() const override;
    void setWorldLinearVelocity(const Vec3& v) override;
    Vec3 getWorldLinearVelocity() const override;
    void setWorldAngularVelocity(const Vec3& w) override;
    Vec3 getWorldAngularVelocity() const override;

    // The listener's answer, or true when none is attached.
    bool notifyContact(const ContactEvent& event);
    // One step's share of every queued force; called by the simulator.
    void applyQueuedForces(float stepSize);

    // Marks the solid as found by the touching-solids query numbered stamp;
    // true the first time for that query.
    bool recordInQuery(int stamp);

protected:
    // A velocity as the layer gives it: linear, or angular in degrees per
    // second, in the solid's frame (BODY) or the world's.
    enum class Velocity { BODY_LINEAR, BODY_ANGULAR, WORLD_LINEAR, WORLD_ANGULAR };

    // Hands one force to the engine for the current step (dynamic solids only).
    virtual void applyForceToEngine(const TimedForce& force) = 0;
    // Whether the engine holds a body that moves the solid.
    virtual bool hasMovingBody() const = 0;
    // A velocity of the moving body, translated to and from the engine's.
    virtual void writeVelocity(Velocity which, const Vec3& v) = 0;
    virtual Vec3 readVelocity(Velocity which) const = 0;

    void setStaticFlag(bool isStatic) { isStatic_ = isStatic; }
    // Writes a position the engine was given into the transform, which then
    // matches the engine's pose.
    void recordPosition(float x, float y, float z);

    // Every change to what a captured state holds of the solid (pose,
    // velocities, sleep, shapes, space, being static, queued forces) counts
    // here, in the owning simulator's state version.
    void noteStateChange() { Solid::noteStateChange(); }

private:
    void setVelocity(Velocity which, const Vec3& v, const char* function);
    Vec3 getVelocity(Velocity which) const;

    const char* engineClass_;
    int queryStamp_ = 0;
};

}  // namespace pelk
