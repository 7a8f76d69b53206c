#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

#include "pelk/state/EngineState.h"

namespace pelk {

// Bullet's part of a captured moment: what decides how Bullet goes on from
// there besides the layer's records, at Bullet's own precision.
class BulletState : public EngineState {
public:
    // A body as Bullet holds it between steps.
    struct Body {
        btTransform transform;
        btVector3 linearVelocity;
        btVector3 angularVelocity;
        int activationState = 0;
        btScalar deactivationTime = 0;
    };

    // The contact points Bullet keeps for a pair of shapes between steps;
    // the solver starts from their impulses (warm starting). A pair is known
    // by its solids' serials, whether each side is the solid's body (or one
    // of its planes, by the plane's shape position) and the compound children.
    struct Manifold {
        std::uint64_t serial0 = 0;
        std::uint64_t serial1 = 0;
        std::int32_t object0 = -1;  // -1 the body, otherwise the plane's shape index
        std::int32_t object1 = -1;
        std::int32_t child0 = -1;
        std::int32_t child1 = -1;
        std::int32_t count = 0;
        btManifoldPoint points[MANIFOLD_CACHE_SIZE];
    };

    size_t getMemoryBytes() const override;
    // Whether the record fits a state of that many solids and joints.
    bool isComplete(size_t solids, size_t joints) const {
        return bodies.size() == solids && feedback.size() == joints;
    }

    // One per record of SimulatorState::solids (static solids' too).
    std::vector<Body> bodies;
    // One per record of SimulatorState::joints: the forces Bullet reported in
    // the last step, which the breaking rule judges at the next one.
    std::vector<btJointFeedback> feedback;
    std::vector<Manifold> manifolds;
};

}  // namespace pelk
