/*
 * Starts an Ogre root with a GL window, the particle and image plugins and the overlay system,
 * then registers the catalogue's media folders so that the media can be loaded and checked. The
 * constructor creates the log and attaches this object as its listener before anything else, then
 * runs start; an Ogre exception thrown there is stored in error_ instead of escaping.
 * initialiseResources must be called afterwards to parse the registered folders. While both run,
 * messageLogged collects into problems_ each log line that reportsProblem judges a problem.
 */
#include "MediaRoot.h"

#include <OGRE/Ogre.h>
#include <OGRE/Overlay/OgreOverlaySystem.h>

#include "MediaCatalogue.h"

namespace {

// Critical messages always count. Other lines that begin with an extension list are skipped (rfind
// at 0 is a prefix test). Any remaining line counts if a case-sensitive marker appears anywhere in
// it; for example "nrecognised" catches both "Unrecognised" and "unrecognised".
bool reportsProblem(const std::string& message, Ogre::LogMessageLevel level) {
    if (level == Ogre::LML_CRITICAL) {
        return true;
    }
    // The render system's extension lists name extensions such as "..._no_error".
    if (message.rfind("GL_EXTENSIONS", 0) == 0 || message.rfind("GLX_EXTENSIONS", 0) == 0) {
        return false;
    }
    // The font and overlay readers report bad lines at normal level.
    static const char* const markers[] = {
        "Error", "error", "Bad ", "Cannot locate", "Can not find", "not found", "nrecognised"};
    for (const char* marker : markers) {
        if (message.find(marker) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

MediaRoot::MediaRoot(const std::string& mediaDir, const std::string& logFile, unsigned width,
                     unsigned height)
    : mediaDir_(mediaDir) {
    // The log manager is made before the root, so the root finds an existing log manager and logs
    // through this default log, which is the one the listener watches. The flags make it the
    // default log, with file output and no debugger output.
    logManager_ = new Ogre::LogManager();
    Ogre::Log* log = logManager_->createLog(logFile, true, false, false);
    log->addListener(this);
    try {
        start(width, height);
    } catch (const Ogre::Exception& e) {
        error_ = e.getFullDescription();
    }
}

MediaRoot::~MediaRoot() {
    delete overlaySystem_;
    delete root_;
    // The overlay system and root are deleted while the listener is still attached, so messages
    // logged during their shutdown still reach messageLogged. The listener is removed before the
    // log manager that owns the log is deleted.
    logManager_->getDefaultLog()->removeListener(this);
    delete logManager_;
}

bool MediaRoot::start(unsigned width, unsigned height) {
    root_ = new Ogre::Root("", "", "");
    const std::string plugins = VOSTREL_OGRE_PLUGIN_DIR;
    root_->loadPlugin(plugins + "/RenderSystem_GL");
    root_->loadPlugin(plugins + "/Plugin_ParticleFX");
    root_->loadPlugin(plugins + "/Codec_STBI");

    // This is null when the GL plugin did not load. In that case start stops here with error_ set
    // and no window created.
    Ogre::RenderSystem* gl = root_->getRenderSystemByName("OpenGL Rendering Subsystem");
    if (gl == nullptr) {
        error_ = "the GL render system did not load";
        return false;
    }
    root_->setRenderSystem(gl);
    // No window is created automatically; it is created next, with vsync off.
    root_->initialise(false);
    Ogre::NameValuePairList options;
    options["vsync"] = "false";
    window_ = root_->createRenderWindow("vostrel media", width, height, false, &options);

    // This must exist before initialiseResources runs, so that the overlay and font scripts in the
    // media folders are parsed along with the rest.
    overlaySystem_ = new Ogre::OverlaySystem();

    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const std::string& folder : MediaCatalogue::folders()) {
        // The folders are only registered here; nothing is parsed until
        // initialiseAllResourceGroups runs.
        groups.addResourceLocation(mediaDir_ + "/" + folder, "FileSystem", Ogre::RGN_DEFAULT);
    }
    return true;
}

bool MediaRoot::initialiseResources() {
    // After a failed start, the resource groups are left untouched.
    if (!ok()) {
        return false;
    }
    try {
        Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
    } catch (const Ogre::Exception& e) {
        error_ = e.getFullDescription();
        return false;
    }
    return true;
}

void MediaRoot::messageLogged(const std::string& message, Ogre::LogMessageLevel level,
                              bool /*maskDebug*/, const std::string& /*logName*/,
                              bool& /*skipThisMessage*/) {
    if (reportsProblem(message, level)) {
        problems_.push_back(message);
    }
}
