#pragma once

#include <bitset>

#include "app/shell/InputKey.h"

// The state of keyboard and mouse at one instant: which keys are down (by
// InputKey), how far the mouse moved since the previous snapshot and which
// buttons are down. A plain value, so key handling can be driven by hand-made
// snapshots as well as by the real devices.
class InputSnapshot {
public:
    static constexpr int KEY_COUNT = 256;
    static constexpr int BUTTON_COUNT = 8;

    bool isKeyDown(int key) const { return key >= 0 && key < KEY_COUNT && keys_.test(key); }
    void setKeyDown(int key, bool down = true) {
        if (key >= 0 && key < KEY_COUNT) {
            keys_.set(key, down);
        }
    }

    bool isButtonDown(int button) const {
        return button >= 0 && button < BUTTON_COUNT && buttons_.test(button);
    }
    void setButtonDown(int button, bool down = true) {
        if (button >= 0 && button < BUTTON_COUNT) {
            buttons_.set(button, down);
        }
    }

    // Relative mouse motion since the previous snapshot, in pixels; y grows downwards.
    int getRelativeX() const { return relX_; }
    int getRelativeY() const { return relY_; }
    void setRelativeMotion(int x, int y) {
        relX_ = x;
        relY_ = y;
    }

    // Where the pointer is in the window, in pixels from the top left (only
    // meaningful while the cursor is shown), and the wheel's turn since the
    // previous snapshot (positive away from the user).
    int getMouseX() const { return mouseX_; }
    int getMouseY() const { return mouseY_; }
    void setMousePosition(int x, int y) {
        mouseX_ = x;
        mouseY_ = y;
    }
    int getWheel() const { return wheel_; }
    void setWheel(int wheel) { wheel_ = wheel; }

    bool anyKeyDown() const { return keys_.any(); }
    void clear() { *this = InputSnapshot(); }

private:
    std::bitset<KEY_COUNT> keys_;
    std::bitset<BUTTON_COUNT> buttons_;
    int relX_ = 0;
    int relY_ = 0;
    int mouseX_ = 0;
    int mouseY_ = 0;
    int wheel_ = 0;
};
