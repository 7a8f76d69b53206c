/*
 * Drives one demo frame: frameStarted reads input once, then walks `turns`, a list of (part,
 * participant) pairs kept in part order, handing each the same FrameState; any false ends the
 * frame and the render loop. The listener itself takes the keys, mouse, advance and entity parts,
 * and the debug views and the sandbox add turns of their own. A build number from the followed
 * SceneSource lets catchUpWithScene rebind the player, simulator and views after the scene is
 * built again. Setting a sandbox replaces the listener's own advance turn with the sandbox's.
 */
#include "app/demo/program/DemoFrameListener.h"

#include <OgreCamera.h>
#include <OgreMath.h>

#include <algorithm>
#include <chrono>

#include "app/demo/frame/FrameState.h"
#include "app/demo/program/SceneSource.h"
#include "app/demo/scene/FlammableEntity.h"
#include "app/demo/scene/PhysicalEntity.h"
#include "app/demo/scene/Player.h"
#include "app/demo/scene/SceneContext.h"
#include "app/demo/views/DebugViews.h"
#include "app/shell/InputKey.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {
// Mouse-look sensitivity: 100 pixels of motion turn 13 degrees.
constexpr float MOUSE_DEGREES_PER_PIXEL = 0.13F;
}  // namespace

DemoFrameListener::DemoFrameListener(Ogre::RenderWindow* window, Player* player,
                                     std::vector<PhysicalEntity*>& entities,
                                     pelk::Simulator* simulator)
    : BaseFrameListener(window, player != nullptr ? player->getCamera() : nullptr, false, false),
      simulator(simulator),
      entities(entities),
      player(player) {
    enablePanels();
    if (camera != nullptr) {
        debugViews = std::make_unique<DebugViews>(window, camera, simulator, panels.get(), player);
    }
    addParticipant(FramePart::KEYS, *this);
    // Before the views' keys: the controls may have built the scene again.
    addParticipant(FramePart::SWITCHES, *this);
    if (debugViews != nullptr) {
        addParticipant(FramePart::SWITCHES, *debugViews);
    }
    addParticipant(FramePart::MOUSE, *this);
    addParticipant(FramePart::ADVANCE, *this);
    addParticipant(FramePart::ENTITIES, *this);
    if (debugViews != nullptr) {
        addParticipant(FramePart::VIEWS, *debugViews);
    }
}

DemoFrameListener::~DemoFrameListener() = default;

bool DemoFrameListener::frameStarted(const Ogre::FrameEvent& event) {
    if (isWindowClosed()) {
        return false;
    }
    const float dt = event.timeSinceLastFrame;
    // Cleared each frame so that a frame whose mouse is taken, or that has no player, keeps no
    // turn angle from the previous one.
    yawAngle = 0.0F;
    pitchAngle = 0.0F;
    // toggleDelay counts down real seconds; a key action fires only once it is at or below zero
    // and then sets it again, so a held key repeats at that delay.
    if (toggleDelay >= 0.0F) {
        toggleDelay -= dt;
    }
    // A close request read with this snapshot ends the frame before anything moves.
    if (!captureInput()) {
        return false;
    }
    // worldDt starts as the real frame time; the part that advances the world may change it before
    // the entities use it.
    FrameState frame{event, dt, snapshot, *inputReader, dt};
    for (const Turn& turn : turns) {
        if (!turn.participant->takePart(turn.part, frame)) {
            return false;
        }
    }
    return true;
}

bool DemoFrameListener::takePart(FramePart part, FrameState& frame) {
    switch (part) {
        case FramePart::KEYS:
            // Catches up first so that the movement keys go to the current player if the scene was
            // built again.
            catchUpWithScene();
            return handleKeys(frame.event);
        case FramePart::SWITCHES:
            // Again after CONTROLS, which may have built the scene again this frame, so the views'
            // switches that follow see the new simulator.
            catchUpWithScene();
            return true;
        case FramePart::MOUSE:
            if (!frame.mouseTaken) {
                handlePlayerMouse();
            } else if (player != nullptr) {
                player->release();
            }
            return true;
        case FramePart::ADVANCE:
            if (simulator != nullptr) {
                // Advances by real frame time; this turn exists only while no sandbox is set,
                // since setSandbox removes it.
                simulator->advance(frame.dt);
            }
            return true;
        case FramePart::ENTITIES:
            updateEntities(frame);
            return true;
        default:
            return true;
    }
}

void DemoFrameListener::updateEntities(FrameState& frame) {
    using Clock = std::chrono::steady_clock;
    // The clock is read only when a view asked for timing.
    const Clock::time_point start = frame.timeEntities ? Clock::now() : Clock::time_point();
    // Fires lit during this pass are appended and join in from the next frame.
    PhysicalEntity::updateAll(entities, frame.worldDt);
    SceneContext::getInstance().removeFinished();
    if (frame.timeEntities) {
        frame.entitySeconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
}

void DemoFrameListener::addParticipant(FramePart part, FrameParticipant& participant) {
    // After every turn of this part and of the parts before it.
    const auto after = std::upper_bound(turns.begin(), turns.end(), part,
                                        [](FramePart p, const Turn& t) { return p < t.part; });
    turns.insert(after, Turn{part, &participant});
}

void DemoFrameListener::removeParticipant(FramePart part, const FrameParticipant& participant) {
    turns.erase(std::remove_if(
                    turns.begin(), turns.end(),
                    [&](const Turn& t) { return t.part == part && t.participant == &participant; }),
                turns.end());
}

void DemoFrameListener::removeParticipant(const FrameParticipant& participant) {
    turns.erase(std::remove_if(turns.begin(), turns.end(),
                               [&](const Turn& t) { return t.participant == &participant; }),
                turns.end());
}

void DemoFrameListener::setSandbox(FrameParticipant* controls) {
    // A previous sandbox loses all its turns and the listener's own advance turn returns, so
    // setSandbox(nullptr) goes back to advancing by real time.
    if (sandbox != nullptr) {
        removeParticipant(*sandbox);
        addParticipant(FramePart::ADVANCE, *this);
    }
    sandbox = controls;
    if (sandbox != nullptr) {
        addParticipant(FramePart::CONTROLS, *sandbox);
        // The sandbox advances the world instead: paused, slow or fast.
        removeParticipant(FramePart::ADVANCE, *this);
        addParticipant(FramePart::ADVANCE, *sandbox);
        addParticipant(FramePart::PANELS, *sandbox);
    }
}

void DemoFrameListener::rebind(Player* newPlayer, pelk::Simulator* newSimulator) {
    player = newPlayer;
    simulator = newSimulator;
    if (debugViews != nullptr) {
        debugViews->rebind(newSimulator, newPlayer);
    }
}

void DemoFrameListener::follow(const SceneSource* source) {
    scene = source;
    if (scene == nullptr) {
        return;
    }
    sceneBuild = scene->getBuildNumber();
    followViews();
}

void DemoFrameListener::catchUpWithScene() {
    // Equal build numbers mean the scene was not built again since last seen: nothing to do.
    if (scene == nullptr || scene->getBuildNumber() == sceneBuild) {
        return;
    }
    sceneBuild = scene->getBuildNumber();
    rebind(scene->getPlayer(), scene->getSimulator());
    followViews();
}

void DemoFrameListener::followViews() {
    if (debugViews == nullptr) {
        return;
    }
    debugViews->setJointNames(scene->getJointNames());
    // A world without a single mesh would be all sky: its shapes show instead.
    if (scene->lacksMeshes() && !debugViews->isShowingShapes()) {
        debugViews->toggleShapes();
    }
}

bool DemoFrameListener::frameEnded(const Ogre::FrameEvent& event) {
    if (debugViews != nullptr) {
        debugViews->frameEnded();
    }
    return BaseFrameListener::frameEnded(event);
}

int DemoFrameListener::movementDirection() const {
    if (isKeyDown(KC_A)) {
        return Player::LEFT;
    }
    if (isKeyDown(KC_D)) {
        return Player::RIGHT;
    }
    if (isKeyDown(KC_W)) {
        return Player::FORWARD;
    }
    // Ctrl+S saves the world: it does not walk.
    if (isKeyDown(KC_S) && !isKeyDown(KC_LCONTROL) && !isKeyDown(KC_RCONTROL)) {
        return Player::BACKWARD;
    }
    return Player::NONE;
}

bool DemoFrameListener::handleKeys(const Ogre::FrameEvent& /*event*/) {
    // While an ImGui window takes the keyboard (text being typed into it),
    // the playground's keys rest; Escape still quits, so that no panel can
    // keep the user from leaving.
    if (panels != nullptr && panels->wantsKeyboard()) {
        // The player stops rather than walking on in the last direction while text is typed.
        if (player != nullptr) {
            player->move(Player::NONE);
        }
        return !isKeyDown(KC_ESCAPE);
    }
    if (player != nullptr) {
        player->move(movementDirection());
    }
    // Keys 1 and 2 share one delay with the other toggles; 1 makes the flammables dynamic, 2 also
    // pushes them away.
    if (isKeyDown(KC_1) && toggleDelay <= 0.0F) {
        makeFlammablesDynamic(false);
        toggleDelay = FLAMMABLE_KEY_DELAY;
    }
    if (isKeyDown(KC_2) && toggleDelay <= 0.0F) {
        makeFlammablesDynamic(true);
        toggleDelay = FLAMMABLE_KEY_DELAY;
    }
    if (isKeyDown(KC_ESCAPE)) {
        return false;
    }
    if (isKeyDown(KC_F) && toggleDelay <= 0.0F) {
        toggleStatistics();
        toggleDelay = QUICK_TOGGLE_DELAY;
    }
    if (isKeyDown(KC_SYSRQ) && toggleDelay <= 0.0F) {
        writeScreenshot();
        toggleDelay = SCREENSHOT_DELAY;
    }
    if (isKeyDown(KC_R) && toggleDelay <= 0.0F) {
        cycleDetailLevel();
        toggleDelay = QUICK_TOGGLE_DELAY;
    }
    if (isKeyDown(KC_P) && toggleDelay <= 0.0F) {
        toggleCameraDetails();
        toggleDelay = QUICK_TOGGLE_DELAY;
    }
    if (showCameraDetails) {
        showCameraDetailsText();
    }
    return true;
}

void DemoFrameListener::makeFlammablesDynamic(bool blowAway) {
    for (size_t i = 0; i < entities.size(); ++i) {
        PhysicalEntity* entity = entities[i];
        // Non-flammables and entities without a solid are skipped; each flammable becomes dynamic
        // and, with blowAway, is pushed from the origin with BLOW_MAGNITUDE.
        if (entity->getKind() != FLAMMABLE_ENTITY || entity->getSolid() == nullptr) {
            continue;
        }
        entity->getSolid()->setStatic(false);
        if (blowAway) {
            entity->pushFrom(0.0F, 0.0F, 0.0F, BLOW_MAGNITUDE);
        }
    }
}

void DemoFrameListener::handlePlayerMouse() {
    if (player == nullptr) {
        return;
    }
    // The pointer is over an ImGui window that takes it: no grabbing or looking.
    if (panels != nullptr && panels->wantsMouse()) {
        player->release();
        return;
    }
    if (snapshot.isButtonDown(MB_LEFT)) {
        player->grab();
    } else {
        player->release();
    }
    // Relative motion in pixels becomes radians, negated: 10 pixels to the right give a yaw of
    // -1.3 degrees, about -0.0227 radians.
    yawAngle = Ogre::Math::DegreesToRadians(-static_cast<float>(snapshot.getRelativeX()) *
                                            MOUSE_DEGREES_PER_PIXEL);
    pitchAngle = Ogre::Math::DegreesToRadians(-static_cast<float>(snapshot.getRelativeY()) *
                                              MOUSE_DEGREES_PER_PIXEL);
    player->yaw(yawAngle);
    player->pitch(pitchAngle);
}
