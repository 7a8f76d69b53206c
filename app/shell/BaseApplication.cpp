#include "app/shell/BaseApplication.h"

#include <Ogre.h>
#include <OgreBitesConfigDialog.h>
#include <OgreOverlay.h>
#include <OgreOverlaySystem.h>
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>

#include "app/shell/BaseFrameListener.h"
#include "app/shell/StopSignals.h"

// The camera is a free camera with its own position and orientation, not
// attached to a scene node (the player places it every frame). The engine marks
// that use as outdated but still supports it fully.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

constexpr const char* WINDOW_TITLE = "OGRE Render Window";
// The outdoor scene manager of the engine generation the program was designed
// for derived from the octree scene manager; the octree one is the closest match.
constexpr const char* SCENE_MANAGER_TYPE = "OctreeSceneManager";

bool useOgreCfgAsItIs() {
    const char* value = std::getenv(BaseApplication::USE_OGRE_CFG_VARIABLE);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

BaseApplication::~BaseApplication() {
    shutdown();
}

void BaseApplication::shutdown() {
    if (root != nullptr && frameListener != nullptr) {
        root->removeFrameListener(frameListener);
    }
    delete frameListener;
    frameListener = nullptr;
    if (sceneManager != nullptr && overlaySystem != nullptr) {
        sceneManager->removeRenderQueueListener(overlaySystem);
    }
    delete overlaySystem;
    overlaySystem = nullptr;
    delete root;
    root = nullptr;
    delete logManager;
    logManager = nullptr;
    camera = nullptr;
    sceneManager = nullptr;
    window = nullptr;
    if (sdlWindow != nullptr) {
        SDL_DestroyWindow(sdlWindow);
        sdlWindow = nullptr;
    }
    if (sdlStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        sdlStarted = false;
    }
}

void BaseApplication::fail(const std::string& message) {
    std::cerr << message << std::endl;
    exitCode = 1;
}

int BaseApplication::run() {
    // Until the render loop runs, Ctrl+C and SIGTERM end the process at once:
    // the engine's configuration dialog runs a loop of its own that would
    // never look at a request.
    StopSignals::install();
    StopSignals::setOrderlyStop(false);
    try {
        if (setup()) {
            StopSignals::setOrderlyStop(true);
            root->startRendering();
        }
    } catch (const Ogre::Exception& error) {
        // An engine error would otherwise end the process with an abort. Only the
        // description is safe to read: the full text points into the plug-in that
        // raised it, which may be unloaded by now.
        fail("Engine error: " + error.getDescription());
    } catch (const std::exception& error) {
        fail(std::string("Engine error: ") + error.what());
    }
    // The shutdown that follows is not interrupted for an orderly stop again:
    // a signal during it ends the process at once.
    StopSignals::setOrderlyStop(false);
    if (StopSignals::isStopRequested()) {
        exitCode = StopSignals::exitCodeFor(StopSignals::requestedSignal());
    }
    return exitCode;
}

bool BaseApplication::openDisplay() {
    // The engine renders through GLX, so only an X display will do: SDL must not
    // fall back to another video driver (or to none).
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // Our own handlers stop the program on Ctrl+C and SIGTERM (StopSignals);
    // SDL's would turn them into a quit event nobody reads during start-up.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        fail(std::string("No display: the program needs an X display for its window (") +
             SDL_GetError() + "). Set DISPLAY, or run it under Xvfb.");
        return false;
    }
    sdlStarted = true;
    return true;
}

bool BaseApplication::setup() {
    // Without a display the engine's GL plug-in and its dialog end the process
    // on their own; find out first and say so.
    if (!openDisplay()) {
        return false;
    }
    // The engine's log goes to "Ogre.log" only: standard output belongs to the
    // physics layer's messages.
    logManager = new Ogre::LogManager();
    logManager->createLog("Ogre.log", true, false, false);
    root = new Ogre::Root("plugins.cfg", "ogre.cfg", "Ogre.log");
    overlaySystem = new Ogre::OverlaySystem();
    addResourceLocations();
    if (!configure()) {
        return false;
    }
    selectSceneManager();
    createCamera();
    createViewport();
    Ogre::TextureManager::getSingleton().setDefaultNumMipmaps(5);
    // Parses the scripts (materials, particle templates, fonts, overlays) now
    // that the render system runs, before the scene and the listener use them.
    Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
    createScene();
    createFrameListener();
    return true;
}

bool BaseApplication::chooseRenderSystem() {
    if (root->getAvailableRenderers().empty()) {
        fail("No render system: \"plugins.cfg\" loads no render system plug-in.");
        return false;
    }
    if (useOgreCfgAsItIs()) {
        if (!root->restoreConfig()) {
            fail(std::string("Cannot use \"ogre.cfg\" (") + USE_OGRE_CFG_VARIABLE +
                 "=1): the file is missing or names no available render system.");
            return false;
        }
        return true;
    }
    // false: the user cancelled, an orderly end.
    return root->showConfigDialog(OgreBites::getNativeConfigDialog());
}

bool BaseApplication::configure() {
    if (!chooseRenderSystem()) {
        return false;
    }
    root->initialise(false);
    return createWindow();
}

bool BaseApplication::createWindow() {
    // SDL owns the top-level window (and with it keyboard, mouse and the close
    // request); the engine renders into a child of it.
    Ogre::RenderWindowDescription description =
        root->getRenderSystem()->getRenderWindowDescription();
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (description.useFullScreen) {
        flags |= SDL_WINDOW_FULLSCREEN;
    }
    sdlWindow = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                 static_cast<int>(description.width),
                                 static_cast<int>(description.height), flags);
    if (sdlWindow == nullptr) {
        fail(std::string("Cannot open the window: ") + SDL_GetError());
        return false;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdlWindow, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        fail("Cannot open the window: the window system is not X11.");
        return false;
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(sdlWindow, &width, &height);
    description.miscParams["parentWindowHandle"] =
        Ogre::StringConverter::toString(static_cast<unsigned long>(info.info.x11.window));
    window =
        root->createRenderWindow(WINDOW_TITLE, static_cast<unsigned int>(width),
                                 static_cast<unsigned int>(height), false, &description.miscParams);
    // Mouse look needs motion beyond the window's edges.
    SDL_SetRelativeMouseMode(SDL_TRUE);
    return true;
}

void BaseApplication::selectSceneManager() {
    if (root->getSceneManagerMetaData(SCENE_MANAGER_TYPE) != nullptr) {
        sceneManager = root->createSceneManager(SCENE_MANAGER_TYPE);
    } else {
        sceneManager = root->createSceneManager();
    }
    sceneManager->addRenderQueueListener(overlaySystem);
}

void BaseApplication::createCamera() {
    camera = sceneManager->createCamera("PlayerCam");
    camera->lookAt(Ogre::Vector3(0, 0, -1));
    camera->setNearClipDistance(0.1F);
}

void BaseApplication::createViewport() {
    Ogre::Viewport* viewport = window->addViewport(camera, 0, 0, 0, 1, 1);
    viewport->setBackgroundColour(Ogre::ColourValue(0, 0, 0, 1));
    const int height = viewport->getActualHeight();
    // A window without height (minimised at start) keeps the engine's ratio.
    if (height > 0) {
        camera->setAspectRatio(static_cast<Ogre::Real>(viewport->getActualWidth()) /
                               static_cast<Ogre::Real>(height));
    }
}

void BaseApplication::createFrameListener() {
    auto* listener = new BaseFrameListener(window, camera, false, false);
    frameListener = listener;
    if (listener->getDebugOverlay() != nullptr) {
        listener->getDebugOverlay()->show();
    }
    root->addFrameListener(frameListener);
}

void BaseApplication::addResourceLocations() {
    Ogre::ConfigFile file;
    file.load("resources.cfg", "\t:=", true);
    for (const auto& section : file.getSettingsBySection()) {
        const Ogre::String& group = section.first.empty() ? Ogre::RGN_DEFAULT : section.first;
        for (const auto& setting : section.second) {
            Ogre::ResourceGroupManager::getSingleton().addResourceLocation(setting.second,
                                                                           setting.first, group);
        }
    }
}
