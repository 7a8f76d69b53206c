#pragma once

#include <cstddef>

namespace pelk {

// What an engine keeps of a captured moment besides the layer's own records,
// so that it goes on from there exactly as it would have: poses and
// velocities at the engine's own precision, its solver's random seed, how
// long each body has been resting, the order of its collision lists. Each
// engine derives its own record; a SimulatorState owns it.
class EngineState {
public:
    virtual ~EngineState() = default;

    // Bytes held by the record: its own and what it allocated.
    virtual size_t getMemoryBytes() const = 0;

protected:
    EngineState() = default;
    EngineState(const EngineState&) = default;
    EngineState& operator=(const EngineState&) = default;
};

}  // namespace pelk
