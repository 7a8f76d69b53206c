#pragma once

#include <Ogre.h>
#include <OgreOverlay.h>
#include <OgreOverlayManager.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "ShellEnvironment.h"
#include "app/shell/BaseFrameListener.h"
#include "app/shell/InputSnapshot.h"

// The application's camera is a free camera with its own position and
// orientation, which the engine marks as outdated but supports.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

// A fresh BaseFrameListener on the running application's window and camera for
// every test, with the camera and the engine defaults the keys change put back.
class ListenerTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        app = ShellEnvironment::app();
        ASSERT_NE(app, nullptr);
        camera = app->getCamera();
        resetEngineState();
        listener = makeListener(false, false);
    }

    void TearDown() override {
        listener.reset();
        if (app != nullptr) {
            resetEngineState();
        }
    }

    std::unique_ptr<BaseFrameListener> makeListener(bool bufferedKeys, bool bufferedMouse) {
        return std::make_unique<BaseFrameListener>(app->getWindow(), camera, bufferedKeys,
                                                   bufferedMouse);
    }

    void resetEngineState() {
        camera->setPosition(Ogre::Vector3::ZERO);
        camera->setOrientation(Ogre::Quaternion::IDENTITY);
        camera->setPolygonMode(Ogre::PM_SOLID);
        BaseFrameListener::setShowCameraDetails(false);
        Ogre::MaterialManager::getSingleton().setDefaultTextureFiltering(Ogre::TFO_BILINEAR);
        Ogre::MaterialManager::getSingleton().setDefaultAnisotropy(1);
    }

    static InputSnapshot keys(std::initializer_list<int> down) {
        InputSnapshot snapshot;
        for (int key : down) {
            snapshot.setKeyDown(key);
        }
        return snapshot;
    }

    static Ogre::FrameEvent event(float dt) {
        Ogre::FrameEvent frameEvent{};
        frameEvent.timeSinceLastEvent = dt;
        frameEvent.timeSinceLastFrame = dt;
        return frameEvent;
    }

    // One frame of the listener on the given input.
    bool frame(float dt, const InputSnapshot& input) {
        listener->injectSnapshot(input);
        return listener->frameStarted(event(dt));
    }
    bool frame(float dt, std::initializer_list<int> down = {}) { return frame(dt, keys(down)); }

    TestApplication* app = nullptr;
    Ogre::Camera* camera = nullptr;
    std::unique_ptr<BaseFrameListener> listener;
};

// Quaternions compared component by component.
inline void expectOrientation(const Ogre::Quaternion& expected, const Ogre::Quaternion& actual) {
    EXPECT_NEAR(expected.w, actual.w, 1e-5);
    EXPECT_NEAR(expected.x, actual.x, 1e-5);
    EXPECT_NEAR(expected.y, actual.y, 1e-5);
    EXPECT_NEAR(expected.z, actual.z, 1e-5);
}

inline void expectVector(const Ogre::Vector3& expected, const Ogre::Vector3& actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-4);
    EXPECT_NEAR(expected.y, actual.y, 1e-4);
    EXPECT_NEAR(expected.z, actual.z, 1e-4);
}
