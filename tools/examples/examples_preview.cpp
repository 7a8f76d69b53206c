// Renders a blueprint world as the demo scene shows it, after some simulated
// seconds, seen from the world's player start, and writes a PNG. One world per
// run (the engine allows one root per process); tools/examples/preview.sh
// runs it for every example world under Xvfb.
//
//   examples_preview FILE BLUEPRINT SECONDS OUT.png [PITCH_DEGREES]
//
// Runs in a working folder with the programs' engine files, like the programs
// themselves. The simulation runs in whole steps of 0.01 s, whatever the
// frame rate, so the picture shows the world at exactly SECONDS.
#include <OgreOverlay.h>
#include <OgreOverlayManager.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/demo/program/DemoApplication.h"
#include "app/demo/scene/PhysicalEntity.h"
#include "app/demo/scene/Player.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {

constexpr float kStep = 0.01F;

void updateEntities(DemoApplication& app, float dt) {
    for (PhysicalEntity* entity : app.getEntities()) {
        entity->update(dt);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s FILE BLUEPRINT SECONDS OUT.png [PITCH_DEGREES]\n", argv[0]);
        return 2;
    }
    const std::string file = argv[1];
    const std::string blueprint = argv[2];
    const float seconds = static_cast<float>(std::atof(argv[3]));
    const std::string out = argv[4];
    const float pitch = argc > 5 ? static_cast<float>(std::atof(argv[5])) : 0.0F;

    DemoOptions options;
    options.blueprintFile = file;
    options.blueprintName = blueprint;
    DemoApplication app(options);
    if (!app.setup()) {
        return 1;
    }
    // Nothing but this program moves the world: no input, no frame time.
    app.getRoot()->removeFrameListener(app.getFrameListener());
    if (Ogre::Overlay* stats =
            Ogre::OverlayManager::getSingleton().getByName("Core/DebugOverlay")) {
        stats->hide();
    }

    // The program stands the player at the blueprint's start; the picture
    // only looks down a little more.
    app.getPlayer()->pitch(-pitch * 0.017453292F);

    pelk::Simulator* sim = app.getSimulator();
    const int steps = static_cast<int>(std::lround(seconds / kStep));
    for (int i = 0; i < steps; ++i) {
        sim->advance(kStep);
        updateEntities(app, kStep);
    }
    updateEntities(app, 0.0F);
    // A few frames, so that the driver has everything uploaded.
    for (int i = 0; i < 3; ++i) {
        app.getRoot()->renderOneFrame();
    }
    app.getWindow()->writeContentsToFile(out);
    std::printf("%s\n", out.c_str());
    return 0;
}
