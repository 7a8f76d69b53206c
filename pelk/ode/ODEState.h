#pragma once

#include <ode/ode.h>

#include <array>
#include <cstdint>
#include <vector>

#include "pelk/EngineState.h"
#include "pelk/ode/ODEBodyRecord.h"

namespace pelk {

// ODE's part of a captured moment: everything besides the layer's records
// that decides how ODE goes on from there.
class ODEState : public EngineState {
public:
    using Rotation = std::array<dReal, 12>;

    size_t getMemoryBytes() const override;

    // One per record of SimulatorState::solids, in the same order.
    std::vector<ODEBodyRecord> bodies;
    // The rotation matrices that do not follow from their quaternion (a pose
    // set from outside, between steps).
    std::vector<Rotation> rotations;
    // One per record of SimulatorState::joints: the forces the joint applied
    // in the last step, which its breaking rule judges at the next one.
    std::vector<dJointFeedback> feedback;
    // The geoms of the root space in list order, then those of each space of
    // the simulator: ODE tests pairs in that order, and the order of the
    // contacts decides the solver's result. geomCounts says how many geoms
    // each space had, the root space first.
    std::vector<dGeomID> geomOrder;
    std::vector<std::uint32_t> geomCounts;
    // The quick step's random seed.
    unsigned long randomSeed = 0;
};

}  // namespace pelk
