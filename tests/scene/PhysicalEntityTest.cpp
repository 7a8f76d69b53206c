/*
 * Tests PhysicalEntity, the base of the scene entities. update copies the simulated solid's pose
 * to the scene node, setSolid links the solid back to the entity through its user data, and
 * pushFrom queues a force on the solid pointing away from a given point. Each test builds solids
 * and entities with the SceneTest helpers and advances the simulator by hand where motion matters.
 */
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <cmath>

#include "app/demo/scene/FlammableEntity.h"
#include "app/demo/scene/PhysicalEntity.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"
#include "tests/support/demo/DemoTestSupport.h"

namespace {

TEST_F(SceneTest, UpdateCopiesTheSolidsPoseToTheNode) {
    pelk::Solid* solid = addBox(true, poseAt(1.0F, 2.0F, 3.0F, 90.0F), 1, 1, 1);
    PhysicalEntity* entity = addPlain(solid);
    // A zero-length update is enough: the pose is copied, not integrated.
    entity->update(0.0F);
    const Ogre::Vector3& p = entity->getNode()->getPosition();
    EXPECT_FLOAT_EQ(p.x, 1.0F);
    EXPECT_FLOAT_EQ(p.y, 2.0F);
    EXPECT_FLOAT_EQ(p.z, 3.0F);
    // The node turns the local x axis to -z, as the solid does.
    const Ogre::Vector3 x = entity->getNode()->getOrientation() * Ogre::Vector3::UNIT_X;
    EXPECT_NEAR(x.x, 0.0F, 1e-5F);
    EXPECT_NEAR(x.z, -1.0F, 1e-5F);
}

TEST_F(SceneTest, UpdateFollowsTheSolidAfterSimulationSteps) {
    pelk::Solid* solid = addBox(false, poseAt(0.0F, 10.0F, 0.0F), 1, 1, 1);
    PhysicalEntity* entity = addPlain(solid);
    simulator->advance(0.1F);
    // The simulator is advanced before the entity updates, so the node picks up the fallen
    // position.
    entity->update(0.1F);
    EXPECT_LT(entity->getNode()->getPosition().y, 10.0F);
    EXPECT_FLOAT_EQ(entity->getNode()->getPosition().y, solid->getPosition().y);
}

TEST_F(SceneTest, EntityWithoutSolidOrNodeIsNotMoved) {
    PhysicalEntity withoutSolid(
        sceneManager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(4.0F, 5.0F, 6.0F)),
        simulator);
    withoutSolid.update(0.1F);
    EXPECT_EQ(withoutSolid.getNode()->getPosition(), Ogre::Vector3(4.0F, 5.0F, 6.0F));

    // Without a node, update must neither move anything nor drop the solid.
    PhysicalEntity withoutNode(nullptr, simulator);
    pelk::Solid* solid = addBox(true, poseAt(1.0F, 2.0F, 3.0F), 1, 1, 1);
    withoutNode.setSolid(solid);
    withoutNode.update(0.1F);  // nothing to move, and no crash
    EXPECT_EQ(withoutNode.getSolid(), solid);
}

TEST_F(SceneTest, SetSolidMakesTheEntityTheSolidsUserData) {
    pelk::Solid* solid = addBox(true, poseAt(0, 1, 0), 1, 1, 1);
    FlammableEntity* entity = addFlammable(solid);
    // The cast matches the stored type: user data holds the PhysicalEntity base pointer.
    EXPECT_EQ(solid->getUserData(), static_cast<PhysicalEntity*>(entity));
    EXPECT_EQ(entity->getKind(), FLAMMABLE_ENTITY);
    EXPECT_FALSE(entity->isBurning());
    EXPECT_FALSE(entity->isFinished());
}

struct PushCase {
    const char* name;
    pelk::Vec3 from;
    pelk::Vec3 expectedDirection;  // (0, 0, 0) for no push
};

class PushFromTest : public SceneTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PushFromTest, PushesAwayFromThePoint) {
    const PushCase& c = GetParam();
    // With no gravity, any velocity comes from the push alone.
    simulator->setGravity(pelk::Vec3());
    pelk::Solid* solid = addBox(false, poseAt(2.0F, 3.0F, 4.0F), 1, 1, 1);
    PhysicalEntity* entity = addPlain(solid);
    entity->pushFrom(c.from.x, c.from.y, c.from.z, 200.0F);
    // One force is queued even when the point lies on the solid's centre. It is used up over the
    // 0.05 s advance.
    EXPECT_EQ(solid->getNumQueuedForces(), 1U);
    simulator->advance(0.05F);  // the whole push: five steps
    EXPECT_EQ(solid->getNumQueuedForces(), 0U);
    const pelk::Vec3 v = solid->getWorldLinearVelocity();
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (c.expectedDirection.x == 0.0F && c.expectedDirection.y == 0.0F &&
        c.expectedDirection.z == 0.0F) {
        EXPECT_FLOAT_EQ(speed, 0.0F);
        return;
    }
    ASSERT_GT(speed, 0.0F);
    EXPECT_NEAR(v.x / speed, c.expectedDirection.x, 1e-3F);
    EXPECT_NEAR(v.y / speed, c.expectedDirection.y, 1e-3F);
    EXPECT_NEAR(v.z / speed, c.expectedDirection.z, 1e-3F);
}

// FromTheOrigin pushes along (2, 3, 4) / sqrt(29), that is (0.3714, 0.5571, 0.7428).
// FromBelowFarAway shows a point 100 units away still pushes.
INSTANTIATE_TEST_SUITE_P(
    Points, PushFromTest,
    ::testing::Values(PushCase{"FromTheLeft", {0.0F, 3.0F, 4.0F}, {1.0F, 0.0F, 0.0F}},
                      PushCase{"FromBelowFarAway", {2.0F, -97.0F, 4.0F}, {0.0F, 1.0F, 0.0F}},
                      PushCase{
                          "FromTheOrigin", {0.0F, 0.0F, 0.0F}, {0.3713907F, 0.557086F, 0.7427814F}},
                      PushCase{"ExactlyAtTheSolidGetsNoPush", {2.0F, 3.0F, 4.0F}, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<PushCase>& info) { return info.param.name; });

TEST_F(SceneTest, PushFromWithoutSolidDoesNothing) {
    PhysicalEntity entity(nullptr, simulator);
    // Called with no solid, pushFrom leaves the entity without a solid and does not crash.
    entity.pushFrom(0.0F, 0.0F, 0.0F, 200.0F);
    EXPECT_EQ(entity.getSolid(), nullptr);
}

}  // namespace
