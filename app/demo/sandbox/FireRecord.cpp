/*
 * Stores the fire tally's count for each recorder slot, and subtracts the stored count from the
 * current one to tell how many fires burnt out since that slot's step.
 */
#include "app/demo/sandbox/FireRecord.h"

#include "app/demo/scene/FireTally.h"

void FireRecord::resizeSlots(size_t slots) {
    counts.assign(slots, 0);
}

void FireRecord::recordSlot(size_t slot) {
    counts[slot] = fires.getCount();
}

size_t FireRecord::getMemoryBytes() const {
    return counts.capacity() * sizeof(std::uint64_t);
}

std::uint64_t FireRecord::goneSince(size_t slot) const {
    return fires.getCount() - counts[slot];
}
