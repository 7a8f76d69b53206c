#pragma once

#include <string>
#include <vector>

#include <OGRE/OgreLog.h>

namespace Ogre {
class LogManager;
class OverlaySystem;
class RenderWindow;
class Root;
}  // namespace Ogre

// The engine as the resource tools and tests use it: the GL render system with
// the particle and image plug-ins, one real window, the overlay system, and
// the media folders registered as the resource group "General" — the same
// group the programs use, so names resolve the same way. Engine exceptions are
// caught at this boundary and reported through error(); messages in which the
// engine reports a broken or missing resource are collected in problems().
class MediaRoot : public Ogre::LogListener {
public:
    MediaRoot(const std::string& mediaDir, const std::string& logFile, unsigned width,
              unsigned height);
    ~MediaRoot() override;
    MediaRoot(const MediaRoot&) = delete;
    MediaRoot& operator=(const MediaRoot&) = delete;

    // Parses every script of the group (materials, particles, fonts, overlays).
    bool initialiseResources();

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    Ogre::Root* root() const { return root_; }
    Ogre::RenderWindow* window() const { return window_; }
    Ogre::OverlaySystem* overlaySystem() const { return overlaySystem_; }
    const std::string& mediaDir() const { return mediaDir_; }

    const std::vector<std::string>& problems() const { return problems_; }
    void clearProblems() { problems_.clear(); }

    void messageLogged(const std::string& message, Ogre::LogMessageLevel level, bool maskDebug,
                       const std::string& logName, bool& skipThisMessage) override;

private:
    bool start(unsigned width, unsigned height);

    std::string mediaDir_;
    std::string error_;
    std::vector<std::string> problems_;
    Ogre::LogManager* logManager_ = nullptr;
    Ogre::Root* root_ = nullptr;
    Ogre::OverlaySystem* overlaySystem_ = nullptr;
    Ogre::RenderWindow* window_ = nullptr;
};
