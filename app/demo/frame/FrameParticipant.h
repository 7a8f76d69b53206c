#pragma once

#include "app/demo/frame/FramePart.h"

struct FrameState;

// Something that takes part in the demo's frames: the frame listener itself
// (its keys, the player, the world and the entities), the sandbox's controls,
// the views into the physics. The frame listener is given the parts it takes
// part in, and tells it which one runs.
class FrameParticipant {
public:
    virtual ~FrameParticipant() = default;

    // Does its share of `part` of this frame; false ends the render loop, and
    // the rest of the frame does not run.
    virtual bool takePart(FramePart part, FrameState& frame) = 0;

protected:
    FrameParticipant() = default;
    FrameParticipant(const FrameParticipant&) = default;
    FrameParticipant& operator=(const FrameParticipant&) = default;
};
