/*
 * Estimates a state's memory from vector capacities, so reserved but unused room counts too, plus
 * the engine record's own estimate when one exists.
 */
#include "pelk/state/SimulatorState.h"

namespace pelk {

size_t SimulatorState::getMemoryBytes() const {
    size_t bytes = sizeof(*this);
    bytes += solids.capacity() * sizeof(SolidRecord);
    bytes += forces.capacity() * sizeof(TimedForce);
    bytes += joints.capacity() * sizeof(JointRecord);
    bytes += motors.capacity() * sizeof(MotorRecord);
    if (engine != nullptr) {
        bytes += engine->getMemoryBytes();
    }
    return bytes;
}

}  // namespace pelk
