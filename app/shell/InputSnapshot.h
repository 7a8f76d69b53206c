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

    bool anyKeyDown() const { return keys_.any(); }
    void clear() { *this = InputSnapshot(); }

private:
    std::bitset<KEY_COUNT> keys_;
    std::bitset<BUTTON_COUNT> buttons_;
    int relX_ = 0;
    int relY_ = 0;
};
