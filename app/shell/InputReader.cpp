/*
 * Turns SDL2's event queue and device state into one InputSnapshot per capture call, and keeps two
 * things across calls: the close request and the list of dropped files. capture() first drains all
 * pending events, so presses, motion, wheel turns, close requests and file drops since the
 * previous call are gathered. It then adds the keys and buttons that are still held. Key and
 * button codes are translated through the KEY_NAMES table and buttonOf, so the snapshot only ever
 * holds InputKey and MB codes.
 */
#include "app/shell/InputReader.h"

#include <SDL.h>

#include <array>

namespace {

// One row of the lookup table from an SDL scan code to an InputKey; lookups scan the table
// linearly.
struct KeyName {
    SDL_Scancode sdl;
    int key;
};

// SDL scan codes and InputKeys name the same physical keys.
constexpr KeyName KEY_NAMES[] = {
    {SDL_SCANCODE_ESCAPE, KC_ESCAPE},
    {SDL_SCANCODE_1, KC_1},
    {SDL_SCANCODE_2, KC_2},
    {SDL_SCANCODE_3, KC_3},
    {SDL_SCANCODE_4, KC_4},
    {SDL_SCANCODE_5, KC_5},
    {SDL_SCANCODE_6, KC_6},
    {SDL_SCANCODE_7, KC_7},
    {SDL_SCANCODE_8, KC_8},
    {SDL_SCANCODE_9, KC_9},
    {SDL_SCANCODE_0, KC_0},
    {SDL_SCANCODE_MINUS, KC_MINUS},
    {SDL_SCANCODE_EQUALS, KC_EQUALS},
    {SDL_SCANCODE_BACKSPACE, KC_BACK},
    {SDL_SCANCODE_TAB, KC_TAB},
    {SDL_SCANCODE_Q, KC_Q},
    {SDL_SCANCODE_W, KC_W},
    {SDL_SCANCODE_E, KC_E},
    {SDL_SCANCODE_R, KC_R},
    {SDL_SCANCODE_T, KC_T},
    {SDL_SCANCODE_Y, KC_Y},
    {SDL_SCANCODE_U, KC_U},
    {SDL_SCANCODE_I, KC_I},
    {SDL_SCANCODE_O, KC_O},
    {SDL_SCANCODE_P, KC_P},
    {SDL_SCANCODE_LEFTBRACKET, KC_LBRACKET},
    {SDL_SCANCODE_RIGHTBRACKET, KC_RBRACKET},
    {SDL_SCANCODE_RETURN, KC_RETURN},
    {SDL_SCANCODE_LCTRL, KC_LCONTROL},
    {SDL_SCANCODE_A, KC_A},
    {SDL_SCANCODE_S, KC_S},
    {SDL_SCANCODE_D, KC_D},
    {SDL_SCANCODE_F, KC_F},
    {SDL_SCANCODE_G, KC_G},
    {SDL_SCANCODE_H, KC_H},
    {SDL_SCANCODE_J, KC_J},
    {SDL_SCANCODE_K, KC_K},
    {SDL_SCANCODE_L, KC_L},
    {SDL_SCANCODE_SEMICOLON, KC_SEMICOLON},
    {SDL_SCANCODE_APOSTROPHE, KC_APOSTROPHE},
    {SDL_SCANCODE_GRAVE, KC_GRAVE},
    {SDL_SCANCODE_LSHIFT, KC_LSHIFT},
    {SDL_SCANCODE_BACKSLASH, KC_BACKSLASH},
    {SDL_SCANCODE_Z, KC_Z},
    {SDL_SCANCODE_X, KC_X},
    {SDL_SCANCODE_C, KC_C},
    {SDL_SCANCODE_V, KC_V},
    {SDL_SCANCODE_B, KC_B},
    {SDL_SCANCODE_N, KC_N},
    {SDL_SCANCODE_M, KC_M},
    {SDL_SCANCODE_COMMA, KC_COMMA},
    {SDL_SCANCODE_PERIOD, KC_PERIOD},
    {SDL_SCANCODE_SLASH, KC_SLASH},
    {SDL_SCANCODE_RSHIFT, KC_RSHIFT},
    {SDL_SCANCODE_KP_MULTIPLY, KC_MULTIPLY},
    {SDL_SCANCODE_LALT, KC_LMENU},
    {SDL_SCANCODE_SPACE, KC_SPACE},
    {SDL_SCANCODE_CAPSLOCK, KC_CAPITAL},
    {SDL_SCANCODE_F1, KC_F1},
    {SDL_SCANCODE_F2, KC_F2},
    {SDL_SCANCODE_F3, KC_F3},
    {SDL_SCANCODE_F4, KC_F4},
    {SDL_SCANCODE_F5, KC_F5},
    {SDL_SCANCODE_F6, KC_F6},
    {SDL_SCANCODE_F7, KC_F7},
    {SDL_SCANCODE_F8, KC_F8},
    {SDL_SCANCODE_F9, KC_F9},
    {SDL_SCANCODE_F10, KC_F10},
    {SDL_SCANCODE_NUMLOCKCLEAR, KC_NUMLOCK},
    {SDL_SCANCODE_SCROLLLOCK, KC_SCROLL},
    {SDL_SCANCODE_KP_7, KC_NUMPAD7},
    {SDL_SCANCODE_KP_8, KC_NUMPAD8},
    {SDL_SCANCODE_KP_9, KC_NUMPAD9},
    {SDL_SCANCODE_KP_MINUS, KC_SUBTRACT},
    {SDL_SCANCODE_KP_4, KC_NUMPAD4},
    {SDL_SCANCODE_KP_5, KC_NUMPAD5},
    {SDL_SCANCODE_KP_6, KC_NUMPAD6},
    {SDL_SCANCODE_KP_PLUS, KC_ADD},
    {SDL_SCANCODE_KP_1, KC_NUMPAD1},
    {SDL_SCANCODE_KP_2, KC_NUMPAD2},
    {SDL_SCANCODE_KP_3, KC_NUMPAD3},
    {SDL_SCANCODE_KP_0, KC_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, KC_DECIMAL},
    {SDL_SCANCODE_F11, KC_F11},
    {SDL_SCANCODE_F12, KC_F12},
    {SDL_SCANCODE_KP_ENTER, KC_NUMPADENTER},
    {SDL_SCANCODE_RCTRL, KC_RCONTROL},
    {SDL_SCANCODE_KP_DIVIDE, KC_DIVIDE},
    {SDL_SCANCODE_PRINTSCREEN, KC_SYSRQ},
    {SDL_SCANCODE_SYSREQ, KC_SYSRQ},
    {SDL_SCANCODE_RALT, KC_RMENU},
    {SDL_SCANCODE_PAUSE, KC_PAUSE},
    {SDL_SCANCODE_HOME, KC_HOME},
    {SDL_SCANCODE_UP, KC_UP},
    {SDL_SCANCODE_PAGEUP, KC_PGUP},
    {SDL_SCANCODE_LEFT, KC_LEFT},
    {SDL_SCANCODE_RIGHT, KC_RIGHT},
    {SDL_SCANCODE_END, KC_END},
    {SDL_SCANCODE_DOWN, KC_DOWN},
    {SDL_SCANCODE_PAGEDOWN, KC_PGDOWN},
    {SDL_SCANCODE_INSERT, KC_INSERT},
    {SDL_SCANCODE_DELETE, KC_DELETE},
};

// SDL numbers its buttons from 1: left, middle, right.
int buttonOf(Uint8 sdlButton) {
    // SDL's left, right and middle get their MB codes. Any other button is shifted down by one, so
    // SDL button 4 becomes 3. Codes of 8 or more are later dropped by the snapshot.
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return MB_LEFT;
        case SDL_BUTTON_RIGHT:
            return MB_RIGHT;
        case SDL_BUTTON_MIDDLE:
            return MB_MIDDLE;
        default:
            return sdlButton - 1;
    }
}

}  // namespace

// The first matching row wins. Two scan codes, print screen and system request, both give
// KC_SYSRQ.
int InputReader::keyCodeOf(int sdlScancode) {
    for (const KeyName& name : KEY_NAMES) {
        if (name.sdl == sdlScancode) {
            return name.key;
        }
    }
    return KC_UNASSIGNED;
}

std::vector<std::string> InputReader::takeDroppedFiles() {
    std::vector<std::string> files;
    // Swapping leaves the member empty, so each dropped file is handed out once.
    files.swap(droppedFiles_);
    return files;
}

const InputSnapshot& InputReader::capture() {
    // Cleared first, so without SDL video the caller gets an all-up snapshot with zero motion and
    // wheel.
    snapshot_.clear();
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return snapshot_;
    }

    // Presses seen in this batch of events count even if already released.
    int relX = 0;
    int relY = 0;
    int wheel = 0;
    SDL_Event event;
    // Drains every pending event, so nothing from this batch is left for the next capture.
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
            case SDL_QUIT:
                // The close request is never reset; once set it stays true for the reader's
                // lifetime.
                closeRequested_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    closeRequested_ = true;
                }
                break;
            case SDL_KEYDOWN:
                // Scan codes with no name map to KC_UNASSIGNED; that bit is cleared again after
                // the loop.
                snapshot_.setKeyDown(keyCodeOf(event.key.keysym.scancode));
                break;
            case SDL_MOUSEBUTTONDOWN:
                snapshot_.setButtonDown(buttonOf(event.button.button));
                break;
            case SDL_MOUSEMOTION:
                // Motion is summed over all events: moves of 3 and then 4 pixels give a relative x
                // of 7.
                relX += event.motion.xrel;
                relY += event.motion.yrel;
                break;
            case SDL_MOUSEWHEEL:
                wheel += event.wheel.y;
                break;
            case SDL_DROPFILE:
                if (event.drop.file != nullptr) {
                    // The path is copied into a std::string before SDL's buffer is freed.
                    droppedFiles_.emplace_back(event.drop.file);
                    SDL_free(event.drop.file);
                }
                break;
            default:
                break;
        }
    }
    // Removes any mark left by keys without a name, so they never read as down.
    snapshot_.setKeyDown(KC_UNASSIGNED, false);

    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    for (const KeyName& name : KEY_NAMES) {
        // The count bounds the index into SDL's state array; keys held since an earlier capture
        // are added here.
        if (name.sdl < count && keys[name.sdl] != 0) {
            snapshot_.setKeyDown(name.key);
        }
    }

    int mouseX = 0;
    int mouseY = 0;
    // The absolute position is recorded even in relative mouse mode; only ImGuiLayer reads it, and
    // only while the cursor is free.
    const Uint32 buttons = SDL_GetMouseState(&mouseX, &mouseY);
    snapshot_.setMousePosition(mouseX, mouseY);
    snapshot_.setWheel(wheel);
    // Tests SDL buttons 1 to 8, using SDL_BUTTON's mask for each, and maps held ones through
    // buttonOf.
    for (Uint8 b = 1; b <= InputSnapshot::BUTTON_COUNT; ++b) {
        if ((buttons & SDL_BUTTON(b)) != 0) {
            snapshot_.setButtonDown(buttonOf(b));
        }
    }
    // The events' motion was summed above; the relative state would report the
    // same motion again, so it is only read to reset it.
    SDL_GetRelativeMouseState(nullptr, nullptr);
    // Uses the summed event motion, not SDL's relative state.
    snapshot_.setRelativeMotion(relX, relY);
    return snapshot_;
}
