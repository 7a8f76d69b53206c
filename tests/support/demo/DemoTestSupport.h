#pragma once

#include <OgreFrameListener.h>
#include <OgreVector.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/BaseApplication.h"
#include "pelk/math/Matrix44.h"
#include "pelk/math/Vec3.h"

namespace Ogre {
class Camera;
class SceneManager;
}  // namespace Ogre

namespace pelk {
class Simulator;
class Solid;
}  // namespace pelk

class FireEntity;
class FlammableEntity;
class PhysicalEntity;

// The engine in a real window with the programs' resources and an empty
// scene: what the entity tests put into the scene is all there is.
class EmptySceneApplication : public BaseApplication {
protected:
    void createScene() override {}
    void createFrameListener() override {}
};

// The one engine of the test process, brought up on first use. Only one engine
// root may exist per process, so a process uses either this or one
// DemoApplication (see startDemo).
EmptySceneApplication& engine();

// Ends the engine of the process, whichever it is, before static destruction.
void shutDownEngine();

// A frame event with the given time since the last frame.
Ogre::FrameEvent frameOf(float dt);

// A transform at (x, y, z), turned by `degrees` about the y axis.
pelk::Matrix44 poseAt(float x, float y, float z, float degrees = 0.0F);

// A fresh simulator and scene for each test: the scene context bound to it,
// an entity list owned by the fixture, and helpers to populate both.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A solid with one box of full sides (w, h, d).
    pelk::Solid* addBox(bool isStatic, const pelk::Matrix44& pose, float w, float h, float d);
    // A flammable entity bound to the solid, appended to the entity list.
    FlammableEntity* addFlammable(pelk::Solid* solid);
    // A plain entity bound to the solid, appended to the entity list.
    PhysicalEntity* addPlain(pelk::Solid* solid);
    // The fire that the last ignite appended.
    FireEntity* lastFire() const;
    // A new camera of the test's own, looking along -z from the origin.
    Ogre::Camera* newCamera();

    Ogre::SceneManager* sceneManager = nullptr;
    pelk::Simulator* simulator = nullptr;
    std::vector<PhysicalEntity*> entities;
};

// Standard output of a call, captured.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;
    std::string take();

private:
    bool capturing = true;
};
