#pragma once

#include <OgreFrameListener.h>
#include <OgreVector.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shell/ImGuiLayer.h"
#include "app/shell/InputReader.h"
#include "app/shell/InputSnapshot.h"

namespace Ogre {
class Camera;
class Overlay;
class RenderWindow;
}  // namespace Ogre

// The framework's per-frame listener: reads keyboard and mouse once per frame,
// flies the camera, handles the utility keys (statistics panel, texture
// filtering, screenshots, detail level, camera details) and writes the frame
// statistics into the debug overlay after every frame.
//
// Subclasses that replace frameStarted keep the input, the overlay, the
// statistics and the toggle-key state of this class and use the protected
// helpers below for the shared key actions.
class BaseFrameListener : public Ogre::FrameListener {
public:
    BaseFrameListener(Ogre::RenderWindow* window, Ogre::Camera* camera, bool bufferedKeys,
                      bool bufferedMouse);
    ~BaseFrameListener() override;
    BaseFrameListener(const BaseFrameListener&) = delete;
    BaseFrameListener& operator=(const BaseFrameListener&) = delete;

    bool frameStarted(const Ogre::FrameEvent& event) override;
    bool frameEnded(const Ogre::FrameEvent& event) override;

    // Keyboard step of frameStarted on the current snapshot; false ends the loop.
    virtual bool handleKeys(const Ogre::FrameEvent& event);
    // Mouse step of frameStarted on the current snapshot; always true.
    bool handleMouse(const Ogre::FrameEvent& event);
    void applyCameraMotion();
    void updateStatistics();

    // Buffered key input: 'm' toggles buffered mouse, 'k' buffered keys.
    void keyClicked(char keyChar);

    // The next capture of the input returns this snapshot instead of reading the
    // devices (once). Lets tests and scripted runs drive the listener exactly.
    void injectSnapshot(const InputSnapshot& snapshot);
    const InputSnapshot& getSnapshot() const { return snapshot; }
    // Files dropped on the window since the last call (see InputReader).
    std::vector<std::string> takeDroppedFiles() { return inputReader->takeDroppedFiles(); }

    // Panels drawn with Dear ImGui over the scene (see ImGuiLayer); none until
    // enablePanels. Once enabled, every captured frame starts an ImGui frame.
    void enablePanels();
    ImGuiLayer* getPanels() const { return panels.get(); }

    // The text shown in the overlay element "Core/DebugText".
    const std::string& getDebugText() const { return debugText; }
    void setDebugText(const std::string& text) { debugText = text; }

    int getDetailIndex() const { return detailIndex; }
    bool isStatsVisible() const { return statsVisible; }
    float getToggleDelay() const { return toggleDelay; }
    int getTextureFiltering() const { return textureFiltering; }
    int getAnisotropy() const { return anisotropy; }
    unsigned int getScreenshotCount() const { return screenshotCount; }
    const Ogre::Vector3& getMoveVector() const { return moveVector; }
    float getMoveStep() const { return moveStep; }
    float getTurnStep() const { return turnStep; }
    bool isBufferedKeys() const { return bufferedKeys; }
    bool isBufferedMouse() const { return bufferedMouse; }
    Ogre::Overlay* getDebugOverlay() const { return debugOverlay; }
    static bool isShowingCameraDetails() { return showCameraDetails; }
    static void setShowCameraDetails(bool show) { showCameraDetails = show; }

protected:
    // True when the window is gone or its close was requested.
    bool isWindowClosed() const;
    // Fills `snapshot` from the devices (or from an injected snapshot) and,
    // with panels enabled, starts their frame on it. False when the window was
    // closed meanwhile: the frame should end the loop.
    bool captureInput();
    bool isKeyDown(int key) const { return snapshot.isKeyDown(key); }

    // Shared key actions. They do not touch toggleDelay: each caller sets its own.
    void toggleStatistics();
    void writeScreenshot();
    void cycleDetailLevel();
    void toggleCameraDetails();
    void cycleTextureFiltering();
    // Puts the camera's derived position and orientation into the debug text.
    void showCameraDetailsText();

    int detailIndex = 0;
    float moveSpeed = 100.0F;
    Ogre::Real rotateSpeed = 36.0F;  // degrees per second
    Ogre::Overlay* debugOverlay = nullptr;
    std::unique_ptr<InputReader> inputReader;
    Ogre::Camera* camera = nullptr;
    Ogre::Vector3 moveVector = Ogre::Vector3::ZERO;
    Ogre::RenderWindow* window = nullptr;
    bool statsVisible = true;
    bool bufferedKeys = false;
    bool bufferedMouse = false;
    bool inputSwitching = false;
    unsigned int screenshotCount = 0;
    float moveStep = 0.0F;
    float turnStep = 0.0F;  // degrees
    float toggleDelay = 0.0F;
    float yawAngle = 0.0F;    // radians
    float pitchAngle = 0.0F;  // radians
    int textureFiltering = 1;
    int anisotropy = 1;

    InputSnapshot snapshot;
    std::string debugText;
    std::unique_ptr<ImGuiLayer> panels;

    static bool showCameraDetails;

private:
    void showOverlay(bool show);
    void setCaption(const char* element, const std::string& caption);

    InputSnapshot injected;
    bool hasInjected = false;
};
