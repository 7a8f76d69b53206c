/*
 * Sets up the one engine that every shell test in the binary shares, and takes it down again.
 * SetUp records the current folder, makes a fresh working folder beside the build's bin folder,
 * copies the three engine configuration files into it and moves there. It then starts the private
 * display, which has to come first because it sets DISPLAY, and only then builds and sets up the
 * TestApplication. TearDown undoes these steps in reverse. createScene supplies the scene: ambient
 * light, one point light and a cube in front of the origin.
 */
#include "ShellEnvironment.h"

#include <Ogre.h>

#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <filesystem>

// Static so that fixtures can reach the running application through app() without holding the
// environment.
TestApplication* ShellEnvironment::app_ = nullptr;
std::string ShellEnvironment::workDir_;

void TestApplication::createScene() {
    sceneManager->setAmbientLight(Ogre::ColourValue(0.3F, 0.3F, 0.3F));
    Ogre::Light* light = sceneManager->createLight("TestLight");
    Ogre::SceneNode* lightNode = sceneManager->getRootSceneNode()->createChildSceneNode();
    lightNode->setPosition(100, 200, 100);
    lightNode->attachObject(light);
    Ogre::SceneNode* node =
        sceneManager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, -300));
    // The cube is placed 300 units along -Z, which is where a camera at the origin with identity
    // orientation looks.
    node->attachObject(sceneManager->createEntity("TestCube", Ogre::SceneManager::PT_CUBE));
    // Made with the engine's default mipmap count in force while the scene is built.
    Ogre::TextureManager::getSingleton().createManual("TestSceneTexture", Ogre::RGN_DEFAULT,
                                                      Ogre::TEX_TYPE_2D, 64, 64, Ogre::MIP_DEFAULT,
                                                      Ogre::PF_R8G8B8);
}

void ShellEnvironment::SetUp() {
    namespace fs = std::filesystem;
    char cwd[PATH_MAX];
    // If getcwd fails, "." is remembered, so TearDown stays in the working folder and removes
    // nothing.
    previousDir_ = getcwd(cwd, sizeof(cwd)) != nullptr ? cwd : ".";

    // Beside bin, so that the relative resource locations hold.
    const fs::path bin(VOSTREL_BIN_DIR);
    // For example, a bin of <build>/bin gives <build>/shell-test-XXXXXX. mkdtemp replaces the Xs
    // in place in the string's own buffer, so pattern then holds the real folder name.
    std::string pattern = (bin.parent_path() / "shell-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot make a working folder";
    workDir_ = pattern;
    for (const char* file : {"plugins.cfg", "ogre.cfg", "resources.cfg"}) {
        // The folder is new and empty, so copy_file finds no file to collide with.
        fs::copy_file(bin / file, fs::path(workDir_) / file);
    }
    ASSERT_EQ(chdir(workDir_.c_str()), 0);

    std::string reason;
    ASSERT_TRUE(display_.start(reason)) << reason;
    // The variable is set before the application is built, so setup reads "ogre.cfg" as it is.
    setenv(BaseApplication::USE_OGRE_CFG_VARIABLE, "1", 1);
    app_ = new TestApplication();
    bool started = false;
    std::string error = "setup returned false";
    try {
        started = app_->setup();
    } catch (const Ogre::Exception& exception) {
        error = exception.getDescription();
    }
    if (!started) {
        // The tests then fail one by one instead of reaching a half-built engine.
        delete app_;
        app_ = nullptr;
        FAIL() << "the application did not start: " << error;
    }
}

void ShellEnvironment::TearDown() {
    delete app_;
    app_ = nullptr;
    display_.stop();
    // If the old folder cannot be re-entered, the working folder is kept, because the process is
    // still inside it.
    if (chdir(previousDir_.c_str()) != 0) {
        return;
    }
    // The error_code overload of remove_all reports a failure there instead of throwing during
    // teardown.
    std::error_code ignored;
    std::filesystem::remove_all(workDir_, ignored);
}
