/*
 * Holds the shared fixtures for the demo tests. One engine per process lives in a function-local
 * static: it starts lazily on first use, survives from test to test, and main ends it before
 * static destruction. SceneTest gives each test a cleared scene, a new simulator bound into the
 * SceneContext singleton, and an entity list that it deletes afterwards. The add helpers depend on
 * the scene manager and simulator that SetUp assigns, so they work only inside a running test.
 * StdoutCapture wraps googletest's stdout capture so that it is always stopped.
 */
#include "tests/support/demo/DemoTestSupport.h"

#include <OgreCamera.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <memory>

#include "app/demo/scene/FireEntity.h"
#include "app/demo/scene/FlammableEntity.h"
#include "app/demo/scene/PhysicalEntity.h"
#include "app/demo/scene/SceneContext.h"
#include "pelk/world/Material.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {
// engine() and shutDownEngine() share this one slot, which exists from its first use with no
// global construction order to depend on.
std::unique_ptr<EmptySceneApplication>& engineSlot() {
    static std::unique_ptr<EmptySceneApplication> slot;
    return slot;
}
}  // namespace

EmptySceneApplication& engine() {
    auto& slot = engineSlot();
    if (!slot) {
        slot = std::make_unique<EmptySceneApplication>();
        // If setup fails, no later test could use the engine, so the failure is recorded and the
        // process stops at once.
        if (!slot->setup()) {
            ADD_FAILURE() << "the engine did not start (is there a display and are the engine "
                             "files in the working folder?)";
            std::abort();
        }
    }
    return *slot;
}

void shutDownEngine() {
    // An empty slot makes this do nothing; a later engine() call would build a new engine.
    engineSlot().reset();
}

Ogre::FrameEvent frameOf(float dt) {
    Ogre::FrameEvent event;
    // Both fields carry the same dt, so a listener that reads either one sees the same step.
    event.timeSinceLastEvent = dt;
    event.timeSinceLastFrame = dt;
    return event;
}

pelk::Matrix44 poseAt(float x, float y, float z, float degrees) {
    pelk::Matrix44 m;
    // The translation is applied first, then the turn about y. A zero angle skips the rotate, so
    // poseAt(3, 1.5, -6) is a pure translation.
    m.translate(x, y, z);
    if (degrees != 0.0F) {
        m.rotate(degrees, 0.0F, 1.0F, 0.0F);
    }
    return m;
}

void SceneTest::SetUp() {
    sceneManager = engine().getSceneManager();
    // Removes whatever the previous test left in the shared scene manager.
    sceneManager->clearScene();
    simulator = pelk::createSimulator(pelk::Vec3(0.0F, -19.62F, 0.0F), 0.0167F);
    // Replaces the step given at creation; every test in this fixture steps at 0.01.
    simulator->setStepSize(0.01F);
    SceneContext::getInstance().initialise(simulator, &entities, sceneManager);
}

void SceneTest::TearDown() {
    // Entities are deleted newest first and before the simulator they were built with. The context
    // is then unbound, so it never points at a deleted simulator.
    while (!entities.empty()) {
        delete entities.back();
        entities.pop_back();
    }
    SceneContext::getInstance().initialise(nullptr, nullptr, nullptr);
    delete simulator;
    simulator = nullptr;
    sceneManager->clearScene();
}

pelk::Solid* SceneTest::addBox(bool isStatic, const pelk::Matrix44& pose, float w, float h,
                               float d) {
    pelk::Solid* solid = simulator->createSolid(isStatic, pose, nullptr);
    solid->addBox(pelk::Vec3(w, h, d), pelk::Matrix44(), pelk::defaultMaterial);
    return solid;
}

FlammableEntity* SceneTest::addFlammable(pelk::Solid* solid) {
    // Each entity gets its own child of the root node; clearScene at teardown removes these nodes.
    auto* entity =
        new FlammableEntity(sceneManager->getRootSceneNode()->createChildSceneNode(), simulator);
    entity->setSolid(solid);
    entities.push_back(entity);
    return entity;
}

PhysicalEntity* SceneTest::addPlain(pelk::Solid* solid) {
    auto* entity =
        new PhysicalEntity(sceneManager->getRootSceneNode()->createChildSceneNode(), simulator);
    entity->setSolid(solid);
    entities.push_back(entity);
    return entity;
}

FireEntity* SceneTest::lastFire() const {
    // The search runs from the back, so the most recently appended fire is returned; with no fire,
    // the result is nullptr.
    for (auto it = entities.rbegin(); it != entities.rend(); ++it) {
        if ((*it)->getKind() == FIRE_ENTITY) {
            return static_cast<FireEntity*>(*it);
        }
    }
    return nullptr;
}

Ogre::Camera* SceneTest::newCamera() {
    // The counter is static across tests, so each camera name within the process is distinct:
    // TestCam1, TestCam2 and so on.
    static int count = 0;
    Ogre::Camera* camera = sceneManager->createCamera("TestCam" + std::to_string(++count));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    camera->lookAt(Ogre::Vector3(0.0F, 0.0F, -1.0F));
#pragma GCC diagnostic pop
    return camera;
}

StdoutCapture::StdoutCapture() {
    ::testing::internal::CaptureStdout();
}

StdoutCapture::~StdoutCapture() {
    // Stops the capture even when nobody called take(), so stdout is never left redirected.
    take();
}

std::string StdoutCapture::take() {
    // Only the first take() returns the text; later calls, including the one in the destructor,
    // return an empty string.
    if (!capturing) {
        return std::string();
    }
    capturing = false;
    return ::testing::internal::GetCapturedStdout();
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The engine is destroyed here, while the rest of the program is still alive.
    shutDownEngine();
    return result;
}
