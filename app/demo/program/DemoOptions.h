#pragma once

#include <string>

// How a demo program starts: which blueprint it shows and how the scene is drawn.
struct DemoOptions {
    static constexpr const char* DEFAULT_BLUEPRINT_FILE = "../../data/physics/vostrel.xml";
    static constexpr const char* DEFAULT_BLUEPRINT_NAME = "vostrel";

    std::string blueprintFile = DEFAULT_BLUEPRINT_FILE;
    std::string blueprintName = DEFAULT_BLUEPRINT_NAME;
    // The scene manager's additive stencil shadows (the program vostrel_b).
    bool stencilShadows = false;
};
