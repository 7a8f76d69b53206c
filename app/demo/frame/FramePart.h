#pragma once

// The parts of a frame of the demo, in the order they run: the keys and the
// mouse, then the world's advance, then the entities, then the views and
// panels. Within a part, its participants run in the order they were added.
enum class FramePart {
    // The program's own keys: Escape ends the frame before anything moves.
    KEYS,
    // What steers the world or builds it again: the sandbox's keys, a file
    // dropped on the window, the watched blueprint file.
    CONTROLS,
    // The keys that switch the views on and off.
    SWITCHES,
    // The player looks around and grabs.
    MOUSE,
    // The world advances: by the frame's time, or as the sandbox says.
    ADVANCE,
    // Every entity updates; a finished one goes.
    ENTITIES,
    // The sandbox's panels, and flames and smoke at the world's pace.
    PANELS,
    // The views into the physics drawn, the video recorded.
    VIEWS,
};
