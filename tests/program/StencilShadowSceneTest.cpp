#include <OgreEdgeListBuilder.h>
#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/demo/program/DemoApplication.h"
#include "tests/support/demo/DemoTestSupport.h"

// The scene of vostrel_b (this program compiles the scene construction with the
// stencil shadows on), built in the real window. Each case needs a process of
// its own, as CTest runs them.
namespace {

class StencilShadowSceneTest : public ::testing::Test {
protected:
    void start(const std::string& file, const std::string& name) {
        if (Ogre::Root::getSingletonPtr() != nullptr) {
            GTEST_SKIP() << "needs a process of its own: run it through ctest";
        }
        DemoOptions options;
        options.blueprintFile = file;
        options.blueprintName = name;
        options.stencilShadows = true;
        application = std::make_unique<DemoApplication>(options);
        StdoutCapture capture;
        const bool started = application->setup();
        output = capture.take();
        ASSERT_TRUE(started);
        sceneManager = application->getSceneManager();
    }

    void TearDown() override { application.reset(); }

    // Checks every shown mesh and returns how many entities cast shadows.
    int expectShadowVolumesForEveryMesh() const {
        int casters = 0;
        for (const auto& [name, object] : sceneManager->getMovableObjects("Entity")) {
            auto* entity = static_cast<Ogre::Entity*>(object);
            const Ogre::MeshPtr& mesh = entity->getMesh();
            // Without an edge list the engine skips the entity as a caster.
            EXPECT_TRUE(entity->hasEdgeList()) << name;
            EXPECT_TRUE(mesh->isPreparedForShadowVolumes()) << name;
            const Ogre::EdgeData* edges = mesh->getEdgeList();
            EXPECT_EQ(entity->getCastShadows(), edges != nullptr && edges->isClosed) << name;
            casters += entity->getCastShadows() ? 1 : 0;
        }
        return casters;
    }

    std::unique_ptr<DemoApplication> application;
    Ogre::SceneManager* sceneManager = nullptr;
    std::string output;
};

TEST_F(StencilShadowSceneTest, EveryMeshButTheOpenGroundCastsShadowVolumes) {
    start(DEMO_BLUEPRINT_FILE, DemoApplication::BLUEPRINT_NAME);
    EXPECT_EQ(output, "");
    EXPECT_EQ(sceneManager->getShadowTechnique(), Ogre::SHADOWTYPE_STENCIL_ADDITIVE);

    const Ogre::SceneManager::MovableObjectMap& shown = sceneManager->getMovableObjects("Entity");
    ASSERT_FALSE(shown.empty());
    const int casters = expectShadowVolumesForEveryMesh();
    // The flat ground is the scene's one open mesh: it still receives shadows
    // but casts none.
    ASSERT_TRUE(sceneManager->hasEntity("ground"));
    EXPECT_FALSE(sceneManager->getEntity("ground")->getCastShadows());
    EXPECT_EQ(casters, static_cast<int>(shown.size()) - 1);
    EXPECT_TRUE(sceneManager->getEntity("startCrate")->getCastShadows());

    // A frame with the shadow volumes renders, and the meshes stay prepared.
    Ogre::Root::getSingleton().renderOneFrame();
    expectShadowVolumesForEveryMesh();
}

TEST_F(StencilShadowSceneTest, MissingMeshIsReportedAndTheRestCastsShadows) {
    start(DEMO_TEST_DATA_DIR "/scene_rules.xml", "sceneRules");
    EXPECT_EQ(output,
              "Error in DemoApplication::createScene: Cannot load mesh nothing.mesh for solid "
              "missingMesh\n");
    EXPECT_FALSE(sceneManager->hasEntity("missingMesh"));
    ASSERT_FALSE(sceneManager->getMovableObjects("Entity").empty());
    EXPECT_EQ(expectShadowVolumesForEveryMesh(),
              static_cast<int>(sceneManager->getMovableObjects("Entity").size()));
}

}  // namespace
