#include "pelk/ode/ODEState.h"

namespace pelk {

size_t ODEState::getMemoryBytes() const {
    return sizeof(*this) + bodies.capacity() * sizeof(ODEBodyRecord) +
           rotations.capacity() * sizeof(Rotation) + feedback.capacity() * sizeof(dJointFeedback) +
           geomOrder.capacity() * sizeof(dGeomID) + geomCounts.capacity() * sizeof(std::uint32_t);
}

}  // namespace pelk
