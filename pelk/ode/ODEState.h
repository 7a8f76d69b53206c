#pragma once

#include <ode/ode.h>

#include <array>
#include <cstdint>
#include <vector>

#include "pelk/ode/ODEBodyRecord.h"
#include "pelk/state/EngineState.h"

namespace pelk {

// ODE's part of a captured moment: everything besides the layer's records
// that decides how ODE goes on from there.
class ODEState : public EngineState {
public:
    using Rotation = std::array<dReal, 12>;

    size_t getMemoryBytes() const override;
    // Whether the record fits a state of that many solids and joints, every
    // index within range.
    bool isComplete(size_t solids, size_t joints) const;

    // For each record of SimulatorState::solids, its body's record in
    // `bodies`, or -1 for a solid without a body (a static one).
    std::vector<std::int32_t> bodyIndex;
    std::vector<ODEBodyRecord> bodies;
    // The rotation matrices that do not follow from their quaternion (a pose
    // set from outside, between steps).
    std::vector<Rotation> rotations;
    // The forces each breakable joint applied in the last step, which its
    // breaking rule judges at the next one, with the joint's position in
    // SimulatorState::joints. (Other joints never read theirs.)
    std::vector<dJointFeedback> feedback;
    std::vector<std::uint32_t> feedbackJoint;
    // The geoms of the root space in list order, then those of each space of
    // the simulator: ODE tests pairs in that order, and the order of the
    // contacts decides the solver's result. geomCounts says how many geoms
    // each space had, the root space first.
    std::vector<dGeomID> geomOrder;
    std::vector<std::uint32_t> geomCounts;
    // False when ODE could not list the root space's geoms (a quadtree):
    // its order is not kept, and the steps after a restore may then differ
    // from those after the capture in the order of contacts.
    bool rootListed = true;
    // The simulator's count of changes to its geoms at the capture: the same
    // count at a restore means the same geoms in every space.
    std::uint64_t geomChanges = 0;
    // The quick step's random seed.
    unsigned long randomSeed = 0;
};

}  // namespace pelk
