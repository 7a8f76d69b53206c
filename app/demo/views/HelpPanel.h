#pragma once

#include <string>

// The help panel at the top left, toggled with H: every key of the program,
// what it does, and the sandbox's state.
class HelpPanel {
public:
    struct State {
        bool paused = false;
        std::string timeScale;  // "×1"
        double recordedSeconds = 0.0;
        double historySeconds = 0.0;
        // The history's memory budget ran out before historySeconds.
        bool historyLimited = false;
        double rewoundSeconds = 0.0;
    };

    struct Key {
        const char* key;
        const char* action;
    };

    // The program's keys in the order the panel lists them.
    static const Key* keys(int& count);
    // The state lines as drawn, one per element.
    static std::string stateText(const State& state);
    static void draw(const State& state);
};
