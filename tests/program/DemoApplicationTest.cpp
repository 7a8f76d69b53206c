/*
 * Brings up a full DemoApplication on the real window and checks the scene it builds from a
 * blueprint: the player, lights, fog, sky box, entity kinds and the order entities are created in,
 * where fires sit, the error text printed during setup, and the frame loop and shutdown. Each test
 * calls start first. start captures stdout while setup runs and keeps the scene manager. The
 * entities() and entityShowing helpers read the application's entity list, and TearDown destroys
 * the application after every test.
 */
#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreMesh.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/demo/program/DemoApplication.h"
#include "app/demo/scene/FireEntity.h"
#include "app/demo/scene/FlammableEntity.h"
#include "app/demo/scene/Player.h"
#include "app/demo/scene/SceneContext.h"
#include "app/shell/BaseFrameListener.h"
#include "app/shell/InputKey.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"
#include "tests/support/demo/DemoTestSupport.h"

namespace {

// A DemoApplication brought up in the real window. The engine allows one root
// per process, so each of these tests needs a process of its own (as CTest runs
// them).
class SceneConstructionTest : public ::testing::Test {
protected:
    void start(const std::string& file, const std::string& name) {
        // The skip has to come before a DemoApplication is constructed, since building one would
        // create a second root.
        if (Ogre::Root::getSingletonPtr() != nullptr) {
            GTEST_SKIP() << "needs a process of its own: run it through ctest";
        }
        DemoOptions options;
        options.blueprintFile = file;
        options.blueprintName = name;
        application = std::make_unique<DemoApplication>(options);
        StdoutCapture capture;
        // Only setup runs under the capture, so output holds exactly what blueprint loading and
        // scene creation print.
        started = application->setup();
        // The output is taken before the assertion, so a failed setup still leaves its messages in
        // output.
        output = capture.take();
        ASSERT_TRUE(started);
        sceneManager = application->getSceneManager();
    }

    void TearDown() override { application.reset(); }

    std::vector<PhysicalEntity*>& entities() { return application->getEntities(); }

    // The entity bound to the solid of the blueprint that carries the named engine entity.
    PhysicalEntity* entityShowing(const std::string& engineEntity) {
        // Matches by scene node: the PhysicalEntity whose node is the parent of the named engine
        // entity. It returns the first match, or nullptr when no entity owns that node.
        Ogre::Entity* shown = sceneManager->getEntity(engineEntity);
        for (PhysicalEntity* e : entities()) {
            if (e->getNode() == shown->getParentSceneNode()) {
                return e;
            }
        }
        return nullptr;
    }

    // Converts the solid's pose into engine types for comparison. The pelk quaternion is passed as
    // (w, x, y, z) because the engine's constructor takes w first. The tolerances are 1e-5 for
    // position and 1e-4 radians for orientation.
    static void expectNodeAtSolid(const PhysicalEntity* e) {
        const pelk::Point3 p = e->getSolid()->getPosition();
        const pelk::Quaternion q = e->getSolid()->getOrientation();
        EXPECT_TRUE(
            e->getNode()->getPosition().positionEquals(Ogre::Vector3(p.x, p.y, p.z), 1e-5F));
        EXPECT_TRUE(e->getNode()->getOrientation().equals(Ogre::Quaternion(q.w, q.x, q.y, q.z),
                                                          Ogre::Radian(1e-4F)));
    }

    std::unique_ptr<DemoApplication> application;
    Ogre::SceneManager* sceneManager = nullptr;
    std::string output;
    bool started = false;
};

TEST_F(SceneConstructionTest, BuildsTheDemoSceneFromItsBlueprint) {
    start(DEMO_BLUEPRINT_FILE, DemoApplication::BLUEPRINT_NAME);
    // Any error while loading the blueprint or finding a mesh would print a line here and make
    // output non-empty.
    EXPECT_EQ(output, "");  // a clean blueprint and every mesh found

    ASSERT_FALSE(entities().empty());
    // The player is always the first entity, so the loop further down starts at index 1 to skip
    // it.
    EXPECT_EQ(entities()[0], application->getPlayer());
    EXPECT_EQ(entities()[0]->getKind(), PLAYER_ENTITY);
    const pelk::Point3 eye = application->getPlayer()->getSolid()->getPosition();
    EXPECT_FLOAT_EQ(eye.x, 5.0F);
    EXPECT_FLOAT_EQ(eye.y, 1.5F);
    EXPECT_FLOAT_EQ(eye.z, 15.0F);

    // The scene light and the hearth's fire light.
    ASSERT_TRUE(sceneManager->hasLight("1"));
    Ogre::Light* light = sceneManager->getLight("1");
    EXPECT_EQ(light->getType(), Ogre::Light::LT_POINT);
    EXPECT_EQ(light->getDiffuseColour(), Ogre::ColourValue(0.6F, 0.6F, 0.8F));
    EXPECT_EQ(light->getSpecularColour(), Ogre::ColourValue(1.0F, 1.0F, 1.0F));
    EXPECT_TRUE(light->getDerivedPosition().positionEquals(Ogre::Vector3(-80, 30, -10)));
    // Light "2" is the fire light, which is created only because the hearth is burning.
    EXPECT_TRUE(sceneManager->hasLight("2"));

    EXPECT_EQ(sceneManager->getFogMode(), Ogre::FOG_EXP);
    EXPECT_FLOAT_EQ(sceneManager->getFogDensity(), 0.001F);
    EXPECT_EQ(sceneManager->getFogColour(), Ogre::ColourValue(0.2F, 0.2F, 0.2F, 1.0F));
    EXPECT_EQ(sceneManager->getAmbientLight(), Ogre::ColourValue(0.05F, 0.05F, 0.05F, 1.0F));
    EXPECT_TRUE(sceneManager->isSkyBoxEnabled());
    EXPECT_EQ(sceneManager->getShadowTechnique(), Ogre::SHADOWTYPE_NONE);

    // Every solid shows its pose before the first frame; each fire stands right
    // before the burning entity it was lit for.
    int fires = 0;
    // Fires are skipped before the solid check because they are only tested by their position in
    // the list. Each fire must come directly before its target, and the ASSERT_LT keeps i + 1
    // inside the list.
    for (size_t i = 1; i < entities().size(); ++i) {
        PhysicalEntity* e = entities()[i];
        if (e->getKind() == FIRE_ENTITY) {
            ++fires;
            ASSERT_LT(i + 1, entities().size());
            EXPECT_EQ(static_cast<FireEntity*>(e)->getTarget(), entities()[i + 1]);
            continue;
        }
        ASSERT_NE(e->getSolid(), nullptr);
        expectNodeAtSolid(e);
    }
    EXPECT_EQ(fires, 1);
    // The hearth is found through its engine entity name and must be a burning FlammableEntity.
    // That burning entity is the target of the single fire counted above.
    PhysicalEntity* hearth = entityShowing("hearth");
    ASSERT_NE(hearth, nullptr);
    ASSERT_EQ(hearth->getKind(), FLAMMABLE_ENTITY);
    EXPECT_TRUE(static_cast<FlammableEntity*>(hearth)->isBurning());
    EXPECT_EQ(sceneManager->getEntity("hearth")->getMesh()->getName(), "bigcrate.mesh");
}

TEST_F(SceneConstructionTest, AppliesTheRulesOfEachSolidsParameters) {
    // The missing mesh is the only problem in this blueprint, so its message is the entire output.
    start(DEMO_TEST_DATA_DIR "/scene_rules.xml", "sceneRules");
    EXPECT_EQ(output,
              "Error in DemoApplication::createScene: Cannot load mesh nothing.mesh for solid "
              "missingMesh\n");

    std::map<std::string, EntityKind> kinds;
    std::vector<std::string> order;
    for (PhysicalEntity* e : entities()) {
        // The player and any entity without a solid are left out, so only solids from the
        // blueprint get named.
        if (e->getSolid() == nullptr || e->getKind() == PLAYER_ENTITY) {
            continue;
        }
        const pelk::Point3 p = e->getSolid()->getPosition();
        // Names by position, as laid out in the blueprint.
        const std::string name = p.z < -10 ? (p.x < 1   ? "fireA"
                                              : p.x < 6 ? "fireB"
                                                        : "fireC")
                                           : (p.x < 1    ? "crate"
                                              : p.x < 3  ? "Crate"
                                              : p.x < 5  ? "flammableTrue"
                                              : p.x < 7  ? "flammableCapital"
                                              : p.x < 9  ? "flammableOne"
                                              : p.x < 11 ? "burningOnly"
                                              : p.x < 13 ? "noParams"
                                                         : "missingMesh");
        kinds[name] = e->getKind();
        order.push_back(name);
    }
    // Byte order of the names: upper case first.
    EXPECT_EQ(order, (std::vector<std::string>{"Crate", "burningOnly", "crate", "fireA", "fireB",
                                               "fireC", "flammableCapital", "flammableOne",
                                               "flammableTrue", "missingMesh", "noParams"}));
    // Of these parameter variants, only flammableTrue becomes a FlammableEntity; every other
    // variant stays plain.
    EXPECT_EQ(kinds["flammableTrue"], FLAMMABLE_ENTITY);
    EXPECT_EQ(kinds["flammableCapital"], PLAIN_ENTITY);
    EXPECT_EQ(kinds["flammableOne"], PLAIN_ENTITY);
    EXPECT_EQ(kinds["burningOnly"], PLAIN_ENTITY);
    EXPECT_EQ(kinds["noParams"], PLAIN_ENTITY);

    // Case-distinct names give distinct engine entities; the material replaces the mesh's own.
    ASSERT_TRUE(sceneManager->hasEntity("crate"));
    ASSERT_TRUE(sceneManager->hasEntity("Crate"));
    EXPECT_EQ(sceneManager->getEntity("Crate")->getSubEntity(0)->getMaterialName(),
              "Vostrel/Metal");
    EXPECT_EQ(sceneManager->getEntity("crate")->getSubEntity(0)->getMaterialName(),
              "Vostrel/Crate");
    // noParams and missingMesh both still appear in the entity order above, but neither has an
    // engine entity.
    EXPECT_FALSE(sceneManager->hasEntity("noParams"));
    EXPECT_FALSE(sceneManager->hasEntity("missingMesh"));

    // Three fires at construction: the first gets a light (forced), the second
    // makes the third request overall and gets none, the third the fourth and one.
    std::vector<FireEntity*> fires;
    for (size_t i = 0; i < entities().size(); ++i) {
        if (entities()[i]->getKind() == FIRE_ENTITY) {
            fires.push_back(static_cast<FireEntity*>(entities()[i]));
            EXPECT_EQ(fires.back()->getTarget(), entities()[i + 1]);
        }
    }
    ASSERT_EQ(fires.size(), 3U);
    ASSERT_NE(fires[0]->getLight(), nullptr);
    EXPECT_EQ(fires[0]->getLight()->getName(), "2");
    EXPECT_EQ(fires[1]->getLight(), nullptr);
    ASSERT_NE(fires[2]->getLight(), nullptr);
    EXPECT_EQ(fires[2]->getLight()->getName(), "4");
    // Three lights: the scene light "1" and the two fire lights "2" and "4".
    EXPECT_EQ(SceneContext::getInstance().getLightCount(), 3);
}

TEST_F(SceneConstructionTest, MissingBlueprintFileLeavesSkyLightAndPlayer) {
    // A relative path to a file that does not exist: loading fails, and asking for the blueprint
    // then fails as well.
    start("../../data/physics/no_such_file.xml", DemoApplication::BLUEPRINT_NAME);
    EXPECT_EQ(output,
              "Error in pelk::BlueprintManager::loadFile: Failed to load XML file: "
              "../../data/physics/no_such_file.xml\n"
              "Error in pelk::BlueprintManager::getBlueprint: Invalid blueprint requested\n");
    // With no blueprint loaded, the player is the only entity, and the sky and the scene light are
    // still set up.
    ASSERT_EQ(entities().size(), 1U);
    EXPECT_EQ(entities()[0], application->getPlayer());
    EXPECT_TRUE(sceneManager->hasLight("1"));
    EXPECT_TRUE(sceneManager->isSkyBoxEnabled());
    EXPECT_EQ(application->getSimulator()->getNumSolids(), 1U);  // the player's body
}

TEST_F(SceneConstructionTest, RunsFramesAndShutsDownInOrder) {
    start(DEMO_BLUEPRINT_FILE, DemoApplication::BLUEPRINT_NAME);
    // Checked for null before use, because the escape test below calls listener members directly.
    auto* listener = static_cast<BaseFrameListener*>(application->getFrameListener());
    ASSERT_NE(listener, nullptr);
    // Thirty frames of 1/30 s each add up to one second of simulation. Every frame must both
    // continue the loop and render.
    for (int frame = 0; frame < 30; ++frame) {
        ASSERT_TRUE(listener->frameStarted(frameOf(1.0F / 30.0F)));
        ASSERT_TRUE(application->getRoot()->renderOneFrame());
    }
    InputSnapshot escape;
    escape.setKeyDown(KC_ESCAPE);
    listener->injectSnapshot(escape);
    // Escape makes frameStarted return false, which is how the frame loop is told to stop.
    EXPECT_FALSE(listener->frameStarted(frameOf(1.0F / 30.0F)));
    application.reset();  // entities, then the simulator, then the engine
    // Once the application is destroyed, the shared SceneContext no longer refers to an entity
    // list.
    EXPECT_EQ(SceneContext::getInstance().getEntities(), nullptr);
}

}  // namespace
