/*
 * Measures a captured ODE record and checks that its indices fit the state it is to be restored
 * into.
 */
#include "pelk/ode/ODEState.h"

namespace pelk {

size_t ODEState::getMemoryBytes() const {
    // Capacities are counted rather than sizes, so memory a vector has reserved but not filled is
    // counted too.
    return sizeof(*this) + bodyIndex.capacity() * sizeof(std::int32_t) +
           bodies.capacity() * sizeof(ODEBodyRecord) + rotations.capacity() * sizeof(Rotation) +
           feedback.capacity() * sizeof(dJointFeedback) +
           feedbackJoint.capacity() * sizeof(std::uint32_t) +
           geomOrder.capacity() * sizeof(dGeomID) + geomCounts.capacity() * sizeof(std::uint32_t);
}

bool ODEState::isComplete(size_t solids, size_t joints) const {
    if (bodyIndex.size() != solids || feedback.size() != feedbackJoint.size()) {
        return false;
    }
    // The -1 of a solid without a body passes, as only the upper end is compared.
    for (std::int32_t index : bodyIndex) {
        if (index >= static_cast<std::int32_t>(bodies.size())) {
            return false;
        }
    }
    for (std::uint32_t joint : feedbackJoint) {
        if (joint >= joints) {
            return false;
        }
    }
    return true;
}

}  // namespace pelk
