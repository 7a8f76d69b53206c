#pragma once

#include "app/shell/BaseApplication.h"

// A small application on the framework's own frame listener: a lit cube and
// sphere in front of the camera, plus a few meshes of the engine resources when
// they exist. The real-window tests drive it.
class ShellDemoApplication : public BaseApplication {
protected:
    void createScene() override;
};
