/*
 * Counts a captured Bullet state's memory as the object plus its vectors' reserved capacity.
 */
#include "pelk/bullet/BulletState.h"

namespace pelk {

size_t BulletState::getMemoryBytes() const {
    return sizeof(*this) + bodies.capacity() * sizeof(Body) +
           feedback.capacity() * sizeof(btJointFeedback) + manifolds.capacity() * sizeof(Manifold);
}

}  // namespace pelk
