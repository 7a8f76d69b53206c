#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pelk/state/RecorderPart.h"

class FireTally;

// The demo's own part of every recorded step: how many fires had burnt out
// by then. Burnt-out fires do not come back with the physics, so the history
// can say how many have gone since the step it shows.
class FireRecord : public pelk::RecorderPart {
public:
    explicit FireRecord(const FireTally& fires) : fires(fires) {}

    void resizeSlots(size_t slots) override;
    void recordSlot(size_t slot) override;
    size_t getMemoryBytes() const override;

    // Fires burnt out since the step recorded in `slot`.
    std::uint64_t goneSince(size_t slot) const;

private:
    const FireTally& fires;
    std::vector<std::uint64_t> counts;
};
