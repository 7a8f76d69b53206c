#include "app/demo/program/DemoFrameListener.h"

#include <OgreCamera.h>
#include <OgreMath.h>

#include <chrono>

#include "app/demo/sandbox/SandboxControls.h"
#include "app/demo/scene/FlammableEntity.h"
#include "app/demo/scene/PhysicalEntity.h"
#include "app/demo/scene/Player.h"
#include "app/demo/scene/SceneContext.h"
#include "app/demo/views/DebugViews.h"
#include "app/shell/InputKey.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {
constexpr float MOUSE_DEGREES_PER_PIXEL = 0.13F;

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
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
}

DemoFrameListener::~DemoFrameListener() = default;

bool DemoFrameListener::frameStarted(const Ogre::FrameEvent& event) {
    if (isWindowClosed()) {
        return false;
    }
    const float dt = event.timeSinceLastFrame;
    yawAngle = 0.0F;
    pitchAngle = 0.0F;
    if (toggleDelay >= 0.0F) {
        toggleDelay -= dt;
    }
    // A close request read with this snapshot ends the frame before anything moves.
    if (!captureInput()) {
        return false;
    }
    if (!handleKeys(event)) {
        return false;
    }
    if (sandbox != nullptr) {
        // May build the scene again, with a new player and simulator.
        sandbox->handleKeys(snapshot, dt);
        // Of several files dropped at once, the last one is opened.
        const std::vector<std::string> dropped = takeDroppedFiles();
        if (!dropped.empty()) {
            sandbox->open(dropped.back());
        }
        sandbox->watchBlueprint(secondsNow());
    }
    if (debugViews != nullptr) {
        debugViews->handleKeys(snapshot);
    }
    handlePlayerMouse();
    float worldDt = dt;
    if (sandbox != nullptr) {
        worldDt = sandbox->advanceWorld(dt);
    } else if (simulator != nullptr) {
        simulator->advance(dt);
    }
    auto updateEntities = [this, worldDt] {
        // Fires lit during this pass are appended and join in from the next frame.
        PhysicalEntity::updateAll(entities, worldDt);
        SceneContext::getInstance().removeFinished();
    };
    if (debugViews != nullptr) {
        debugViews->timeEntities(updateEntities);
    } else {
        updateEntities();
    }
    if (sandbox != nullptr) {
        sandbox->applyParticleSpeed(dt, worldDt);
        sandbox->drawPanels();
    }
    if (debugViews != nullptr) {
        debugViews->frameUpdated(dt);
    }
    return true;
}

void DemoFrameListener::rebind(Player* newPlayer, pelk::Simulator* newSimulator) {
    player = newPlayer;
    simulator = newSimulator;
    if (debugViews != nullptr) {
        debugViews->rebind(newSimulator, newPlayer);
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
    if (isKeyDown(KC_S)) {
        return Player::BACKWARD;
    }
    return Player::NONE;
}

bool DemoFrameListener::handleKeys(const Ogre::FrameEvent& /*event*/) {
    // While an ImGui window takes the keyboard (text being typed into it),
    // the playground's keys rest, Escape too: ImGui uses it to let go.
    if (panels != nullptr && panels->wantsKeyboard()) {
        if (player != nullptr) {
            player->move(Player::NONE);
        }
        return true;
    }
    if (player != nullptr) {
        player->move(movementDirection());
    }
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
    yawAngle = Ogre::Math::DegreesToRadians(-static_cast<float>(snapshot.getRelativeX()) *
                                            MOUSE_DEGREES_PER_PIXEL);
    pitchAngle = Ogre::Math::DegreesToRadians(-static_cast<float>(snapshot.getRelativeY()) *
                                              MOUSE_DEGREES_PER_PIXEL);
    player->yaw(yawAngle);
    player->pitch(pitchAngle);
}
