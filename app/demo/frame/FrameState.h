#pragma once

namespace Ogre {
struct FrameEvent;
}  // namespace Ogre

class InputReader;
class InputSnapshot;

// What the participants of one frame share: the frame's time and input, and
// what an earlier part of the frame leaves for a later one.
struct FrameState {
    const Ogre::FrameEvent& event;
    // Real seconds since the previous frame.
    float dt;
    // The keyboard and the mouse as this frame reads them.
    const InputSnapshot& snapshot;
    // The devices: the files dropped on the window.
    InputReader& input;
    // The seconds the scene's entities advance by: the frame's time, unless
    // the part that advanced the world made it other (paused, slow, fast).
    float worldDt;
    // The world stands (paused): what it shows stays as it is unless a key
    // steps it or steps back.
    bool worldStands = false;
    // An earlier part (the editor's handles) took this frame's mouse: the
    // player neither looks around nor grabs with it.
    bool mouseTaken = false;
    // Whether the entities' update is timed (a view asks for it before the
    // update), and the seconds it took.
    bool timeEntities = false;
    double entitySeconds = 0.0;
};
