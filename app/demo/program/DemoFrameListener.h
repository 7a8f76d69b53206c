#pragma once

#include <memory>
#include <vector>

#include "app/shell/BaseFrameListener.h"
#include "pelk/world/PhysicsListener.h"

namespace pelk {
class Simulator;
}  // namespace pelk

class DebugViews;
class PhysicalEntity;
class Player;
class SandboxControls;

// The demo's per-frame heart: reads keyboard and mouse, drives the player,
// advances the simulation by the frame time, updates every scene entity and
// removes finished ones. It keeps the input, the statistics overlay and the
// toggle-key state of the framework's listener and replaces its keys and its
// free-flying camera with its own keys and the player.
class DemoFrameListener : public BaseFrameListener, public pelk::PhysicsListener {
public:
    // Time before a toggle key of the demo is accepted again, in seconds.
    static constexpr float FLAMMABLE_KEY_DELAY = 0.5F;
    static constexpr float SCREENSHOT_DELAY = 0.5F;
    static constexpr float QUICK_TOGGLE_DELAY = 0.1F;
    // Force with which key 2 blows the flammable objects away from the origin.
    static constexpr float BLOW_MAGNITUDE = 200.0F;

    // The player must have its camera already.
    DemoFrameListener(Ogre::RenderWindow* window, Player* player,
                      std::vector<PhysicalEntity*>& entities, pelk::Simulator* simulator);
    ~DemoFrameListener() override;

    bool frameStarted(const Ogre::FrameEvent& event) override;
    bool frameEnded(const Ogre::FrameEvent& event) override;

    // The keyboard step of a frame on the current snapshot; false ends the loop.
    bool handleKeys(const Ogre::FrameEvent& event) override;
    // The mouse step of a frame: grabbing and looking.
    void handlePlayerMouse();

    // The direction the movement keys give (A, D, W, S in that priority).
    int movementDirection() const;

    // The sandbox controls take part in every frame from now on: their keys
    // after the demo's own, the world advanced as they say, their panels
    // drawn last. Without them (none) the world runs as it always did.
    void setSandbox(SandboxControls* controls) { sandbox = controls; }
    SandboxControls* getSandbox() const { return sandbox; }
    // The scene was built again: its new player and simulator.
    void rebind(Player* newPlayer, pelk::Simulator* newSimulator);
    // The views into the physics (keys C, J, B, G, I, V); none without a player.
    DebugViews* getDebugViews() const { return debugViews.get(); }

private:
    void makeFlammablesDynamic(bool blowAway);

    pelk::Simulator* simulator;
    std::vector<PhysicalEntity*>& entities;
    Player* player;
    SandboxControls* sandbox = nullptr;
    std::unique_ptr<DebugViews> debugViews;
};
