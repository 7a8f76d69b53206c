#include "pelk/world/EngineSolid.h"

#include "pelk/world/PhysicsListener.h"
#include "pelk/world/TimedForce.h"

namespace pelk {

void EngineSolid::setTransform(const Matrix44& m) {
    getTransform() = m;
    noteStateChange();
}

void EngineSolid::setPosition(const Point3& p) {
    setPosition(p.x, p.y, p.z);
}

void EngineSolid::recordPosition(float x, float y, float z) {
    Matrix44& m = getTransform();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    m.modified = false;
}

bool EngineSolid::notifyContact(const ContactEvent& event) {
    return listener_ == nullptr || listener_->onContact(event);
}

void EngineSolid::applyQueuedForces(float stepSize) {
    if (isStatic_) {
        return;
    }
    if (!forces_.empty() && isAsleep()) {
        setAsleep(false);
    }
    size_t p = 0;
    while (p < forces_.size()) {
        TimedForce& f = forces_[p];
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
        f.duration -= stepSize;
        if (f.duration <= 0.0f) {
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
