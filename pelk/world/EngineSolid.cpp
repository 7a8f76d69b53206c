/*
 * Implements the engine-independent half of a simulator's solid. Pose and velocity setters check
 * that a moving body exists and that the value is finite. They then pass the value to the engine
 * subclass through its virtual hooks and count a state change. Once per step, applyQueuedForces
 * hands each queued force to the engine and drops the expired ones. recordInQuery lets a
 * touching-solids query visit each solid only once per stamp.
 */
#include "pelk/world/EngineSolid.h"

#include <string>

#include "pelk/math/Orientation.h"
#include "pelk/rules/Finite.h"
#include "pelk/rules/SolidInput.h"
#include "pelk/world/PhysicsListener.h"
#include "pelk/world/TimedForce.h"

namespace pelk {

void EngineSolid::setTransform(const Matrix44& m) {
    // Only the transform changes here; the header states it reaches the engine at the next step.
    getTransform() = m;
    noteStateChange();
}

void EngineSolid::setPosition(const Point3& p) {
    setPosition(p.x, p.y, p.z);
}

Quaternion EngineSolid::getOrientation() const {
    return orientationOf(getTransform());
}

void EngineSolid::setVelocity(Velocity which, const Vec3& v, const char* function) {
    // A solid without a moving body drops velocity writes silently, with no warning.
    if (!hasMovingBody()) {
        return;
    }
    if (!isFinite(v)) {
        // The warning names the engine class and the public setter, for example
        // "pelk::ODESolid::setWorldLinearVelocity".
        warnNonFinite((std::string(engineClass_) + "::" + function).c_str(), "velocity");
        return;
    }
    writeVelocity(which, v);
    noteStateChange();
}

Vec3 EngineSolid::getVelocity(Velocity which) const {
    // Without a moving body every velocity reads as the zero vector.
    return hasMovingBody() ? readVelocity(which) : Vec3();
}

void EngineSolid::setBodyLinearVelocity(const Vec3& v) {
    setVelocity(Velocity::BODY_LINEAR, v, "setBodyLinearVelocity");
}

Vec3 EngineSolid::getBodyLinearVelocity() const {
    return getVelocity(Velocity::BODY_LINEAR);
}

void EngineSolid::setBodyAngularVelocity(const Vec3& w) {
    setVelocity(Velocity::BODY_ANGULAR, w, "setBodyAngularVelocity");
}

Vec3 EngineSolid::getBodyAngularVelocity() const {
    return getVelocity(Velocity::BODY_ANGULAR);
}

void EngineSolid::setWorldLinearVelocity(const Vec3& v) {
    setVelocity(Velocity::WORLD_LINEAR, v, "setWorldLinearVelocity");
}

Vec3 EngineSolid::getWorldLinearVelocity() const {
    return getVelocity(Velocity::WORLD_LINEAR);
}

void EngineSolid::setWorldAngularVelocity(const Vec3& w) {
    setVelocity(Velocity::WORLD_ANGULAR, w, "setWorldAngularVelocity");
}

Vec3 EngineSolid::getWorldAngularVelocity() const {
    return getVelocity(Velocity::WORLD_ANGULAR);
}

bool EngineSolid::recordInQuery(int stamp) {
    // A repeated stamp means this query already found the solid. queryStamp_ starts at 0, so a
    // query numbered 0 would see every solid as already found.
    if (queryStamp_ == stamp) {
        return false;
    }
    queryStamp_ = stamp;
    return true;
}

void EngineSolid::recordPosition(float x, float y, float z) {
    Matrix44& m = getTransform();
    // Elements 12 to 14 hold the translation, the same ones getPosition reads. Clearing the mark
    // records that the transform now matches the engine's pose.
    m[12] = x;
    m[13] = y;
    m[14] = z;
    m.modified = false;
}

bool EngineSolid::notifyContact(const ContactEvent& event) {
    return listener_ == nullptr || listener_->onContact(event);
}

void EngineSolid::applyQueuedForces(float stepSize) {
    // A static solid leaves its queue untouched, so the forces stay queued.
    if (isStatic_) {
        return;
    }
    // A sleeping solid is woken whenever forces are waiting.
    if (!forces_.empty() && isAsleep()) {
        setAsleep(false);
    }
    size_t p = 0;
    while (p < forces_.size()) {
        TimedForce& f = forces_[p];
        // A duration below -0.5 (such as -1) means a single step: it becomes stepSize, drops to 0
        // below and is removed after one application. For a partial step, a duration of 0.004 with
        // stepSize 0.01 scales the vector by 0.4, and the force is removed after that step.
        if (f.duration < -0.5f) {
            f.duration = stepSize;
        } else if (f.duration < stepSize) {
            // The last partial step acts for a whole step with the impulse of
            // the time that was left.
            const float fraction = f.duration / stepSize;
            f.vector.x *= fraction;
            f.vector.y *= fraction;
            f.vector.z *= fraction;
        }
        applyForceToEngine(f);
        // An infinite duration stays infinite, so that force is applied every step and never
        // removed.
        f.duration -= stepSize;
        if (f.duration <= 0.0f) {
            // Removal moves the last force into slot p and pops. Queue order is therefore not
            // kept, and p stays put so the moved force is handled in this same pass.
            if (p + 1 < forces_.size()) {
                f = forces_.back();
            }
            forces_.pop_back();
        } else {
            ++p;
        }
    }
}

}  // namespace pelk
