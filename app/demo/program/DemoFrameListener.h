#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/demo/frame/FrameParticipant.h"
#include "app/shell/BaseFrameListener.h"
#include "pelk/world/PhysicsListener.h"

namespace pelk {
class Simulator;
}  // namespace pelk

class DebugViews;
class PhysicalEntity;
class Player;
class SceneSource;

// The demo's per-frame heart: reads keyboard and mouse, drives the player,
// advances the simulation by the frame time, updates every scene entity and
// removes finished ones. It keeps the input, the statistics overlay and the
// toggle-key state of the framework's listener and replaces its keys and its
// free-flying camera with its own keys and the player.
//
// A frame is an ordered list of participants, part by part (FramePart): the
// listener's own keys, the sandbox's controls, the views' keys, the player's
// mouse; the world's advance; the entities; the sandbox's panels and the
// views. Within a part they take their turns in the order they were added.
// The listener takes its own parts, the views take theirs, and whatever else
// takes part (the sandbox) is added to the list.
class DemoFrameListener : public BaseFrameListener,
                          public pelk::PhysicsListener,
                          public FrameParticipant {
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

    // The direction the movement keys give (A, D, W, S in that priority; S
    // not with Ctrl, which saves).
    int movementDirection() const;

    // The listener's own share of a frame: its keys, the player's mouse, the
    // world advanced by the frame's time (unless the sandbox advances it),
    // the entities updated; before its keys and before the views' keys, the
    // followed scene caught up with.
    bool takePart(FramePart part, FrameState& frame) override;

    // The participant takes its turn in `part` of every frame from now on,
    // after those already there; removed, it takes no part any more.
    void addParticipant(FramePart part, FrameParticipant& participant);
    void removeParticipant(FramePart part, const FrameParticipant& participant);
    void removeParticipant(const FrameParticipant& participant);

    // The sandbox's controls take part in every frame from now on: their
    // keys after the demo's own, the world advanced as they say, their panels
    // drawn before the views. Without them (none) the world runs as it
    // always did.
    void setSandbox(FrameParticipant* controls);
    FrameParticipant* getSandbox() const { return sandbox; }
    // The scene was built again: its new player and simulator.
    void rebind(Player* newPlayer, pelk::Simulator* newSimulator);
    // From now on the listener looks to `source` for the scene it drives:
    // when the scene was built again, the frame goes on with its new player
    // and simulator, from its start and again after the sandbox's controls
    // (which may build it again). The views take the joints' names from it.
    void follow(const SceneSource* source);
    // The views into the physics (keys C, J, B, G, I, V); none without a player.
    DebugViews* getDebugViews() const { return debugViews.get(); }

private:
    void makeFlammablesDynamic(bool blowAway);
    void updateEntities(FrameState& frame);
    // Rebinds to the followed scene if it was built again since last seen.
    void catchUpWithScene();
    // The views take the followed scene's joint names, and draw its shapes
    // when none of its solids has a mesh.
    void followViews();

    pelk::Simulator* simulator;
    std::vector<PhysicalEntity*>& entities;
    Player* player;
    FrameParticipant* sandbox = nullptr;
    const SceneSource* scene = nullptr;
    std::uint64_t sceneBuild = 0;
    std::unique_ptr<DebugViews> debugViews;
    // A participant's turn in a part of the frame.
    struct Turn {
        FramePart part;
        FrameParticipant* participant;
    };
    // Ordered by part, and within a part by the order of adding. Not
    // changed while a frame runs.
    std::vector<Turn> turns;
};
