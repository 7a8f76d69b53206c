#pragma once

#include <cstddef>

namespace pelk {

// What a program keeps of each step a StateRecorder records, beside the
// physics: whatever the simulator's state does not hold and the program
// wants to compare with later (the demo: how many fires have burnt out). The
// part keeps one record per slot; the recorder says how many slots its steps
// use and which slot each new step takes, and getShownSlot names the slot of
// the step shown.
class RecorderPart {
public:
    virtual ~RecorderPart() = default;

    // The recorder keeps up to `slots` steps from now on (0 once it records
    // nothing); what the part recorded before is of no use any more.
    virtual void resizeSlots(size_t slots) = 0;
    // The step just recorded took `slot`, in place of whatever step had it
    // before: the part records its own of this step there.
    virtual void recordSlot(size_t slot) = 0;
    // Bytes the part holds for its slots, counted in the recorder's memory.
    virtual size_t getMemoryBytes() const = 0;

protected:
    RecorderPart() = default;
    RecorderPart(const RecorderPart&) = default;
    RecorderPart& operator=(const RecorderPart&) = default;
};

}  // namespace pelk
