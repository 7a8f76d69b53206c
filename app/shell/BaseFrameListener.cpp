/*
 * Drives a free camera from the keyboard and mouse each frame and keeps the engine's debug overlay
 * filled in. frameStarted reads input through captureInput, where an injected snapshot replaces
 * one frame's device reading. It turns newly pressed M or K into mode switches, resets the frame's
 * motion, lets handleKeys and handleMouse add to it, and applyCameraMotion applies it once. All
 * key toggles share the countdown toggleDelay, so a held key acts once per delay. frameEnded
 * writes frame rates and debugText into overlay elements.
 */
#include "app/shell/BaseFrameListener.h"

#include <OgreCamera.h>
#include <OgreException.h>
#include <OgreMaterialManager.h>
#include <OgreMath.h>
#include <OgreOverlay.h>
#include <OgreOverlayElement.h>
#include <OgreOverlayManager.h>
#include <OgreRenderWindow.h>
#include <OgreStringConverter.h>

#include <cstdio>

#include "app/shell/StopSignals.h"

// The camera is a free camera with its own position and orientation, not
// attached to a scene node (the player places it every frame). The engine marks
// that use as outdated but still supports it fully.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// Multiplies each unit of relative mouse motion: it gives degrees of turn, or units of move while
// the right button is held; 10 units turn 1.3 degrees.
constexpr float MOUSE_SCALE = 0.13F;
constexpr float LONG_TOGGLE_DELAY = 1.0F;
constexpr float SHORT_TOGGLE_DELAY = 0.5F;

// Levels 2 and 3 map to trilinear and anisotropic filtering; every other value, 1 included, falls
// back to bilinear.
Ogre::TextureFilterOptions filterOptionOf(int textureFiltering) {
    switch (textureFiltering) {
        case 2:
            return Ogre::TFO_TRILINEAR;
        case 3:
            return Ogre::TFO_ANISOTROPIC;
        default:
            return Ogre::TFO_BILINEAR;
    }
}

}  // namespace

// This is static, so it is shared by every listener and outlives any one of them.
bool BaseFrameListener::showCameraDetails = false;

BaseFrameListener::BaseFrameListener(Ogre::RenderWindow* window, Ogre::Camera* camera,
                                     bool bufferedKeys, bool bufferedMouse)
    : inputReader(std::make_unique<InputReader>()),
      camera(camera),
      window(window),
      bufferedKeys(bufferedKeys),
      bufferedMouse(bufferedMouse),
      inputSwitching(bufferedKeys || bufferedMouse) {
    // getSingletonPtr gives null when there is no overlay manager; debugOverlay is then not looked
    // up, and showOverlay returns early while it is null.
    if (Ogre::OverlayManager::getSingletonPtr() != nullptr) {
        debugOverlay = Ogre::OverlayManager::getSingleton().getByName("Core/DebugOverlay");
    }
    showOverlay(true);
}

BaseFrameListener::~BaseFrameListener() = default;

// frameStarted returns false on any of these, which ends the engine's render loop.
bool BaseFrameListener::isWindowClosed() const {
    return window == nullptr || window->isClosed() || inputReader->isCloseRequested() ||
           StopSignals::isStopRequested();
}

bool BaseFrameListener::captureInput() {
    // The devices are read even for an injected snapshot, so that a close
    // request is never missed.
    const InputSnapshot& read = inputReader->capture();
    // An injected snapshot serves exactly one frame; clearing the flag sends the next frame back
    // to the devices.
    if (hasInjected) {
        snapshot = injected;
        hasInjected = false;
    } else {
        snapshot = read;
    }
    if (panels != nullptr) {
        panels->beginFrame(snapshot);
    }
    return !isWindowClosed();
}

void BaseFrameListener::enablePanels() {
    if (panels == nullptr) {
        panels = std::make_unique<ImGuiLayer>();
    }
}

void BaseFrameListener::injectSnapshot(const InputSnapshot& injectedSnapshot) {
    injected = injectedSnapshot;
    hasInjected = true;
}

bool BaseFrameListener::frameStarted(const Ogre::FrameEvent& event) {
    if (isWindowClosed()) {
        return false;
    }
    // This is copied before the capture so the edge test below can compare this frame's keys with
    // last frame's.
    const InputSnapshot previous = snapshot;
    if (!captureInput()) {
        return false;
    }
    // Only one of M and K is handled per frame, M first. A key held down clicks once, on the frame
    // it goes down.
    if (inputSwitching && bufferedKeys) {
        // Buffered keys arrive as clicks: a key that is down now and was not before.
        if (snapshot.isKeyDown(KC_M) && !previous.isKeyDown(KC_M)) {
            keyClicked('m');
        } else if (snapshot.isKeyDown(KC_K) && !previous.isKeyDown(KC_K)) {
            keyClicked('k');
        }
    }

    if (!bufferedMouse || !bufferedKeys) {
        const float dt = event.timeSinceLastFrame;
        // The countdown stops once it is below zero, so a small negative rest stays until the next
        // toggle resets it.
        if (toggleDelay >= 0.0F) {
            toggleDelay -= dt;
        }
        // A zero frame time would make both products zero, so fixed steps are used instead.
        if (dt == 0.0F) {
            moveStep = 1.0F;
            turnStep = 0.1F;
        } else {
            moveStep = moveSpeed * dt;
            turnStep = rotateSpeed * dt;
        }
        // Motion is rebuilt each frame: handleKeys and handleMouse only add this frame's input to
        // these values.
        yawAngle = 0.0F;
        pitchAngle = 0.0F;
        moveVector = Ogre::Vector3::ZERO;
        if (!bufferedKeys && !handleKeys(event)) {
            return false;
        }
    }
    if (!bufferedMouse) {
        handleMouse(event);
    }
    if (!bufferedMouse || !bufferedKeys) {
        applyCameraMotion();
    }
    return true;
}

bool BaseFrameListener::handleKeys(const Ogre::FrameEvent& /*event*/) {
    // Opposite keys are not summed. Because the later assignment overwrites the earlier one, D
    // wins over A, down or S wins over up or W, and page down wins over page up.
    if (isKeyDown(KC_A)) {
        moveVector.x = -moveStep;
    }
    if (isKeyDown(KC_D)) {
        moveVector.x = moveStep;
    }
    if (isKeyDown(KC_UP) || isKeyDown(KC_W)) {
        moveVector.z = -moveStep;
    }
    if (isKeyDown(KC_DOWN) || isKeyDown(KC_S)) {
        moveVector.z = moveStep;
    }
    if (isKeyDown(KC_PGUP)) {
        moveVector.y = moveStep;
    }
    if (isKeyDown(KC_PGDOWN)) {
        moveVector.y = -moveStep;
    }
    // Arrow keys yaw the camera at once, in degrees, apart from the mouse angles that
    // applyCameraMotion applies.
    if (isKeyDown(KC_RIGHT)) {
        camera->yaw(Ogre::Degree(-turnStep));
    }
    if (isKeyDown(KC_LEFT)) {
        camera->yaw(Ogre::Degree(turnStep));
    }

    if (isKeyDown(KC_ESCAPE)) {
        return false;
    }

    // Each toggle checks and resets the shared delay. With several keys held, only the first in
    // this order fires; the rest wait a full delay.
    if (inputSwitching && isKeyDown(KC_M) && toggleDelay <= 0.0F) {
        bufferedMouse = !bufferedMouse;
        toggleDelay = LONG_TOGGLE_DELAY;
    }
    if (inputSwitching && isKeyDown(KC_K) && toggleDelay <= 0.0F) {
        bufferedKeys = !bufferedKeys;
        toggleDelay = LONG_TOGGLE_DELAY;
    }
    if (isKeyDown(KC_F) && toggleDelay <= 0.0F) {
        toggleStatistics();
        toggleDelay = LONG_TOGGLE_DELAY;
    }
    if (isKeyDown(KC_T) && toggleDelay <= 0.0F) {
        cycleTextureFiltering();
        toggleDelay = LONG_TOGGLE_DELAY;
    }
    if (isKeyDown(KC_SYSRQ) && toggleDelay <= 0.0F) {
        writeScreenshot();
        toggleDelay = SHORT_TOGGLE_DELAY;
    }
    if (isKeyDown(KC_R) && toggleDelay <= 0.0F) {
        cycleDetailLevel();
        toggleDelay = SHORT_TOGGLE_DELAY;
    }
    if (isKeyDown(KC_P) && toggleDelay <= 0.0F) {
        toggleCameraDetails();
        toggleDelay = SHORT_TOGGLE_DELAY;
    }

    if (showCameraDetails) {
        showCameraDetailsText();
    }
    return true;
}

bool BaseFrameListener::handleMouse(const Ogre::FrameEvent& /*event*/) {
    // With the right button held, motion pans the camera. Otherwise it becomes negated yaw and
    // pitch angles: relX 10 yaws by -1.3 degrees, converted to radians.
    const auto relX = static_cast<float>(snapshot.getRelativeX());
    const auto relY = static_cast<float>(snapshot.getRelativeY());
    if (snapshot.isButtonDown(MB_RIGHT)) {
        moveVector.x += relX * MOUSE_SCALE;
        moveVector.y -= relY * MOUSE_SCALE;
    } else {
        yawAngle = Ogre::Math::DegreesToRadians(-relX * MOUSE_SCALE);
        pitchAngle = Ogre::Math::DegreesToRadians(-relY * MOUSE_SCALE);
    }
    return true;
}

// Yaw comes before pitch. moveRelative then takes the vector along the camera's own axes.
void BaseFrameListener::applyCameraMotion() {
    camera->yaw(Ogre::Radian(yawAngle));
    camera->pitch(Ogre::Radian(pitchAngle));
    camera->moveRelative(moveVector);
}

void BaseFrameListener::keyClicked(char keyChar) {
    if (keyChar == 'm') {
        bufferedMouse = !bufferedMouse;
    } else if (keyChar == 'k') {
        bufferedKeys = !bufferedKeys;
    }
}

void BaseFrameListener::toggleStatistics() {
    statsVisible = !statsVisible;
    showOverlay(statsVisible);
}

void BaseFrameListener::writeScreenshot() {
    // Numbering starts afresh for each listener, so names begin again at screenshot_1.png.
    ++screenshotCount;
    char name[32];
    std::snprintf(name, sizeof(name), "screenshot_%u.png", screenshotCount);
    window->writeContentsToFile(name);
    debugText = std::string("Wrote ") + name;
}

void BaseFrameListener::cycleDetailLevel() {
    // The index cycles 0 solid, 1 wireframe, 2 points and back to 0; from 0, the first press gives
    // wireframe.
    detailIndex = (detailIndex + 1) % 3;
    switch (detailIndex) {
        case 0:
            camera->setPolygonMode(Ogre::PM_SOLID);
            break;
        case 1:
            camera->setPolygonMode(Ogre::PM_WIREFRAME);
            break;
        default:
            camera->setPolygonMode(Ogre::PM_POINTS);
            break;
    }
}

void BaseFrameListener::toggleCameraDetails() {
    showCameraDetails = !showCameraDetails;
    if (!showCameraDetails) {
        debugText.clear();
    }
}

void BaseFrameListener::cycleTextureFiltering() {
    // Steps 1 to 2 to 3 and back to 1, with anisotropy 8 only at level 3. A level outside 1 to 3
    // is kept as it is and applied again.
    switch (textureFiltering) {
        case 1:
            textureFiltering = 2;
            anisotropy = 1;
            break;
        case 2:
            textureFiltering = 3;
            anisotropy = 8;
            break;
        case 3:
            textureFiltering = 1;
            anisotropy = 1;
            break;
        default:
            break;
    }
    Ogre::MaterialManager::getSingleton().setDefaultTextureFiltering(
        filterOptionOf(textureFiltering));
    Ogre::MaterialManager::getSingleton().setDefaultAnisotropy(anisotropy);
    showOverlay(statsVisible);
}

void BaseFrameListener::showCameraDetailsText() {
    debugText = "P: " + Ogre::StringConverter::toString(camera->getDerivedPosition()) + " " +
                "O: " + Ogre::StringConverter::toString(camera->getDerivedOrientation());
}

void BaseFrameListener::showOverlay(bool show) {
    if (debugOverlay == nullptr) {
        return;
    }
    if (show) {
        debugOverlay->show();
    } else {
        debugOverlay->hide();
    }
}

bool BaseFrameListener::frameEnded(const Ogre::FrameEvent& /*event*/) {
    updateStatistics();
    return true;
}

void BaseFrameListener::setCaption(const char* element, const std::string& caption) {
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    // A missing element is skipped quietly: looking it up would raise an engine
    // error (and a log entry) every single frame.
    if (overlays == nullptr || !overlays->hasOverlayElement(element)) {
        return;
    }
    overlays->getOverlayElement(element)->setCaption(caption);
}

void BaseFrameListener::updateStatistics() {
    if (window == nullptr) {
        return;
    }
    using Ogre::StringConverter;
    try {
        const Ogre::RenderTarget::FrameStats& stats = window->getStatistics();
        setCaption("Core/AverageFps", "Average FPS: " + StringConverter::toString(stats.avgFPS));
        setCaption("Core/CurrFps", "Current FPS: " + StringConverter::toString(stats.lastFPS));
        setCaption("Core/BestFps", "Best FPS: " + StringConverter::toString(stats.bestFPS) + " " +
                                       StringConverter::toString(stats.bestFrameTime) + " ms");
        setCaption("Core/WorstFps", "Worst FPS: " + StringConverter::toString(stats.worstFPS) +
                                        " " + StringConverter::toString(stats.worstFrameTime) +
                                        " ms");
        setCaption("Core/NumTris",
                   "Triangle Count: " + StringConverter::toString(stats.triangleCount));
        // debugText holds the last screenshot name or the camera details, and stays until it is
        // replaced or cleared.
        setCaption("Core/DebugText", debugText);
    } catch (const Ogre::Exception&) {
        // The statistics are a courtesy: a broken overlay must not stop the frame.
    }
}
