/*
 * Holds the engine-independent state of a solid: damping, the transform its position is read from,
 * and a queue of timed forces. Each setter and queueing call checks its input for finiteness. It
 * logs a warning and keeps the old state when the check fails. Queueing a force counts as a state
 * change.
 */
#include "pelk/world/Solid.h"

#include "pelk/log/Log.h"
#include "pelk/rules/Finite.h"

namespace pelk {

namespace {

// A force the engine can take: finite vector and point, and a duration that
// is a number (an infinite duration is a force that never ends).
bool checkForce(const char* where, const TimedForce& f) {
    // Only a NaN duration is refused. Infinite and negative durations pass, and EngineSolid treats
    // a duration below -0.5 as one step.
    if (isFinite(f.vector) && isFinite(f.point) && !std::isnan(f.duration)) {
        return true;
    }
    logWarning(where, "Non-finite force ignored");
    return false;
}

bool checkDamping(const char* where, float damping) {
    // Any finite value is accepted, negative ones included; no range is enforced here.
    if (isFinite(damping)) {
        return true;
    }
    logWarning(where, "Non-finite damping ignored");
    return false;
}

}  // namespace

// The constructor stores the damping values as given; only the setters check them.
Solid::Solid(bool isStatic, float linearDamping, float angularDamping)
    : isStatic_(isStatic), linearDamping_(linearDamping), angularDamping_(angularDamping) {}

Solid::~Solid() = default;

void Solid::setLinearDamping(float damping) {
    if (checkDamping("pelk::Solid::setLinearDamping", damping)) {
        linearDamping_ = damping;
    }
}

void Solid::setAngularDamping(float damping) {
    if (checkDamping("pelk::Solid::setAngularDamping", damping)) {
        angularDamping_ = damping;
    }
}

Point3 Solid::getPosition() const {
    // The translation sits in elements 12 to 14 of the matrix.
    return Point3(transform_[12], transform_[13], transform_[14]);
}

void Solid::queueForce(const TimedForce& force) {
    if (checkForce("pelk::Solid::queueForce", force)) {
        forces_.push_back(force);
        noteStateChange();
    }
}

void Solid::pushWorldForce(const Vec3& f, float duration) {
    // World forces and torques carry a zero application point.
    TimedForce force{WORLD_FORCE, duration, f, Point3()};
    if (checkForce("pelk::Solid::pushWorldForce", force)) {
        forces_.push_back(force);
        noteStateChange();
    }
}

void Solid::pushWorldTorque(const Vec3& t, float duration) {
    TimedForce force{WORLD_TORQUE, duration, t, Point3()};
    if (checkForce("pelk::Solid::pushWorldTorque", force)) {
        forces_.push_back(force);
        noteStateChange();
    }
}

}  // namespace pelk
