#pragma once

#include <string>
#include <vector>

#include "app/shell/InputSnapshot.h"

// Reads keyboard and mouse through SDL2 once per frame and hands out the result
// as an InputSnapshot. SDL's video subsystem must be running (the application
// starts it when it opens the window).
//
// A key or button that went down since the previous capture counts as down in
// the new snapshot even if it was let go again before the capture: a short tap
// between two slow frames is not lost.
class InputReader {
public:
    InputReader() = default;
    InputReader(const InputReader&) = delete;
    InputReader& operator=(const InputReader&) = delete;

    // Takes a new snapshot of the devices and returns it.
    const InputSnapshot& capture();
    const InputSnapshot& getSnapshot() const { return snapshot_; }

    // True once the window system asked the program to close (window closed,
    // or the process told to quit).
    bool isCloseRequested() const { return closeRequested_; }

    // The files dropped on the window since the last call, in the order
    // they came; handed out once.
    std::vector<std::string> takeDroppedFiles();

    // The InputKey of an SDL scan code (by key name); KC_UNASSIGNED for keys
    // the listeners have no name for.
    static int keyCodeOf(int sdlScancode);

private:
    InputSnapshot snapshot_;
    bool closeRequested_ = false;
    std::vector<std::string> droppedFiles_;
};
