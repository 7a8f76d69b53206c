#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The status line at the top centre of the window: shown whenever the world
// runs differently from normal play (paused, slowed down or sped up, stepped
// back) or has a notice, with the step count and the simulated time.
class StatusPanel {
public:
    struct Line {
        bool paused = false;
        std::uint64_t steps = 0;
        double seconds = 0.0;
        // The time scale as text ("×1/4"); empty at normal speed.
        std::string timeScale;
        // Simulated seconds stepped back from the newest recorded step.
        double rewound = 0.0;
        // Of what existed at the step shown: gone since, and not coming back.
        size_t jointsGone = 0;
        size_t solidsGone = 0;
        std::uint64_t firesGone = 0;
        // Solids placed after the step shown: they stay as they are.
        size_t solidsPlaced = 0;
        // Something about the world the user should know at a glance (it
        // shows nothing, say); empty when there is none.
        std::string notice;
        // What the user's last edit or save did, while it is fresh.
        std::string message;
    };

    // Whether the line has anything to show.
    static bool isShown(const Line& line);
    // The line's words, as drawn:
    // "PAUSED · step 250 · 2.50 s · time ×1/4 · rewound 1.20 s · gone since then: 1 joint",
    // then what the last edit did.
    static std::string text(const Line& line);
    // Draws the panel if it is shown; returns the window height it takes from
    // the top (0 when not shown), so that panels below it can keep clear.
    static float draw(const Line& line);
};
