/*
 * Checks the state of the application returned by ShellEnvironment::app() once it is set up. The
 * checks cover its window and OpenGL render system, the octree scene manager, the PlayerCam camera
 * and its single viewport, and the default mipmaps and a texture made with them. They also cover
 * the resource locations of the General group, the default frame listener with its statistics
 * overlay, and a rendered frame that writes nothing to stdout. The fixture only fetches the
 * application; the test bodies read its state.
 */
#include <Ogre.h>
#include <OgreOverlay.h>
#include <OgreOverlayManager.h>

#include <string>
#include <vector>

#include "ShellEnvironment.h"
#include "app/shell/BaseFrameListener.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // the free camera's own pose

class ApplicationSetupTest : public ::testing::Test {
protected:
    // An ASSERT failing inside SetUp ends the test before its body runs, so the bodies can
    // dereference app.
    void SetUp() override {
        app = ShellEnvironment::app();
        ASSERT_NE(app, nullptr);
    }
    TestApplication* app = nullptr;
};

TEST_F(ApplicationSetupTest, OpensTheWindowFromOgreCfg) {
    Ogre::RenderWindow* window = app->getWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ("OGRE Render Window", window->getName());
    EXPECT_EQ(1024U, window->getWidth());
    EXPECT_EQ(768U, window->getHeight());
    EXPECT_FALSE(window->isFullScreen());
    EXPECT_FALSE(window->isClosed());
    EXPECT_EQ("OpenGL Rendering Subsystem", app->getRoot()->getRenderSystem()->getName());
}

TEST_F(ApplicationSetupTest, UsesTheOctreeSceneManager) {
    ASSERT_NE(app->getSceneManager(), nullptr);
    EXPECT_EQ("OctreeSceneManager", app->getSceneManager()->getTypeName());
}

TEST_F(ApplicationSetupTest, CameraIsPlayerCamAtTheOriginFacingNegativeZ) {
    Ogre::Camera* camera = app->getCamera();
    ASSERT_NE(camera, nullptr);
    // The camera must be the very one registered under "PlayerCam", not just any camera.
    EXPECT_EQ(camera, app->getSceneManager()->getCamera("PlayerCam"));
    EXPECT_FLOAT_EQ(0.1F, camera->getNearClipDistance());
    const Ogre::Vector3 direction = camera->getDirection();
    EXPECT_NEAR(0, direction.x, 1e-6);
    EXPECT_NEAR(0, direction.y, 1e-6);
    EXPECT_NEAR(-1, direction.z, 1e-6);
    EXPECT_EQ(Ogre::Vector3::ZERO, camera->getPosition());
}

TEST_F(ApplicationSetupTest, OneBlackViewportWithTheWindowsAspectRatio) {
    Ogre::RenderWindow* window = app->getWindow();
    ASSERT_EQ(1U, window->getNumViewports());
    Ogre::Viewport* viewport = window->getViewport(0);
    EXPECT_EQ(app->getCamera(), viewport->getCamera());
    EXPECT_EQ(0, viewport->getZOrder());
    EXPECT_EQ(Ogre::ColourValue(0, 0, 0, 1), viewport->getBackgroundColour());
    // The viewport covers the whole window, so at 1024 by 768 the camera's aspect ratio must be
    // 1024/768, about 1.333.
    EXPECT_EQ(static_cast<int>(window->getWidth()), viewport->getActualWidth());
    EXPECT_EQ(static_cast<int>(window->getHeight()), viewport->getActualHeight());
    EXPECT_FLOAT_EQ(static_cast<float>(viewport->getActualWidth()) /
                        static_cast<float>(viewport->getActualHeight()),
                    app->getCamera()->getAspectRatio());
}

TEST_F(ApplicationSetupTest, FiveMipmapsAreTheDefaultBeforeTheSceneIsBuilt) {
    // The default must be 5, and TestSceneTexture, made before the scene is built, must carry the
    // same count.
    EXPECT_EQ(5U, Ogre::TextureManager::getSingleton().getDefaultNumMipmaps());
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName("TestSceneTexture");
    ASSERT_TRUE(texture);
    EXPECT_EQ(5U, texture->getNumMipmaps());
}

TEST_F(ApplicationSetupTest, RegistersEveryLocationOfResourcesCfgInOrder) {
    // resources.cfg repeats the type FileSystem: every one of its locations counts.
    const std::vector<std::string> expected = {
        "../../data/media/meshes",
        "../../data/media/materials",
        "../../data/media/textures",
        "../../data/media/particles",
        "../../data/media/fonts",
        "../../data/media/overlays",
        "/usr/share/OGRE/Media/ShadowVolume",
    };
    std::vector<std::string> registered;
    // The archive name is the location as written, so the comparison checks both the order of
    // registration and the spelling of each path.
    for (const auto& location :
         Ogre::ResourceGroupManager::getSingleton().getResourceLocationList("General")) {
        registered.push_back(location.archive->getName());
    }
    EXPECT_EQ(expected, registered);
}

TEST_F(ApplicationSetupTest, DefaultFrameListenerShowsTheStatisticsOverlay) {
    auto* listener = dynamic_cast<BaseFrameListener*>(app->getFrameListener());
    ASSERT_NE(listener, nullptr);
    Ogre::Overlay* overlay = Ogre::OverlayManager::getSingleton().getByName("Core/DebugOverlay");
    ASSERT_NE(overlay, nullptr);
    // The listener must hold the overlay named Core/DebugOverlay, and both buffered-input flags
    // start off.
    EXPECT_EQ(overlay, listener->getDebugOverlay());
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_FALSE(listener->isBufferedKeys());
    EXPECT_FALSE(listener->isBufferedMouse());
}

TEST_F(ApplicationSetupTest, RenderingAFramePrintsNothing) {
    // Whatever the frame writes to stdout is captured and must be empty.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(app->getRoot()->renderOneFrame());
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}
