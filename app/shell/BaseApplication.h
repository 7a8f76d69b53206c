#pragma once

#include <string>

namespace Ogre {
class Camera;
class FrameListener;
class LogManager;
class OverlaySystem;
class RenderWindow;
class Root;
class SceneManager;
}  // namespace Ogre

struct SDL_Window;

// The application framework: brings the engine up from its configuration files
// ("plugins.cfg", "ogre.cfg", "resources.cfg" in the working directory), opens
// the render window, creates the scene manager, the camera "PlayerCam" and the
// viewport, lets the subclass build the scene and its frame listener, and then
// runs the engine's render loop until a listener asks to stop.
//
// The configuration dialog is the engine's own. Setting the environment
// variable VOSTREL_USE_OGRE_CFG=1 skips it and takes "ogre.cfg" as it is, for
// unattended runs.
class BaseApplication {
public:
    BaseApplication() = default;
    virtual ~BaseApplication();
    BaseApplication(const BaseApplication&) = delete;
    BaseApplication& operator=(const BaseApplication&) = delete;

    // setup(), then the render loop if setup succeeded. Returns the process exit
    // code: 0 in every orderly case (also a cancelled dialog), non-zero when the
    // program could not start or the engine reported an error, and 130 or 143
    // after Ctrl+C or SIGTERM ended the render loop (see StopSignals; before
    // the loop runs, those end the process at once with the same codes).
    virtual int run();

    // Brings everything up; false when the program should not enter the render
    // loop (dialog cancelled, or a start-up failure: see getExitCode()).
    virtual bool setup();

    // 0 unless start-up or the render loop failed.
    int getExitCode() const { return exitCode; }

    Ogre::Root* getRoot() const { return root; }
    Ogre::Camera* getCamera() const { return camera; }
    Ogre::SceneManager* getSceneManager() const { return sceneManager; }
    Ogre::FrameListener* getFrameListener() const { return frameListener; }
    Ogre::RenderWindow* getWindow() const { return window; }

    // The environment variable that makes start-up take "ogre.cfg" unasked.
    static constexpr const char* USE_OGRE_CFG_VARIABLE = "VOSTREL_USE_OGRE_CFG";

protected:
    virtual bool configure();
    virtual void selectSceneManager();
    virtual void createCamera();
    virtual void createFrameListener();
    virtual void createScene() = 0;
    virtual void createViewport();
    virtual void addResourceLocations();

    // Records a start-up failure: prints the message on standard error and makes
    // the exit code non-zero.
    void fail(const std::string& message);

    Ogre::Root* root = nullptr;
    Ogre::Camera* camera = nullptr;
    Ogre::SceneManager* sceneManager = nullptr;
    Ogre::FrameListener* frameListener = nullptr;
    Ogre::RenderWindow* window = nullptr;

private:
    bool openDisplay();
    bool chooseRenderSystem();
    bool createWindow();
    void shutdown();

    Ogre::LogManager* logManager = nullptr;
    Ogre::OverlaySystem* overlaySystem = nullptr;
    SDL_Window* sdlWindow = nullptr;
    bool sdlStarted = false;
    int exitCode = 0;
};
