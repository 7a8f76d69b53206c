#pragma once

#include <cstdint>

#include "app/demo/sandbox/FireRecord.h"
#include "pelk/state/StateRecorder.h"

class FireTally;

// The sandbox's rewind: the last seconds of physics, step by step, as the
// layer's state recorder keeps them, and of every step how many fires had
// burnt out, so that stepping back can say how many have burnt out since
// (they do not come back, nor do broken joints and destroyed solids).
class PhysicsHistory : public pelk::StateRecorder {
public:
    static constexpr float DEFAULT_SECONDS = pelk::StateRecorder::kDefaultSeconds;

    // `fires` is the scene's count of burnt-out fires.
    explicit PhysicsHistory(const FireTally& fires, float seconds = DEFAULT_SECONDS);

    // Fires that have burnt out since the step shown; 0 when not rewound.
    std::uint64_t getFiresGone() const;

private:
    FireRecord fireRecord;
};
