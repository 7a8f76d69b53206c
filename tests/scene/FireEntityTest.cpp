/*
 * Tests a fire entity that burns on a flammable entity through five timed stages. Across those
 * stages it changes its flame and smoke particle systems and its light, makes a static burning
 * solid fall, and spreads to nearby flammable solids. FireTest ignites a static box through the
 * SceneContext singleton and then drives the fire only through update(dt), so elapsed time, stage
 * and the spreading timer all advance from those calls. SpreadTest places small boxes near the
 * spreading point and finds fires by scanning the shared entity list. The last tests cover solids
 * destroyed under their entities, an update pass over a list that grows while it runs, and a fire
 * whose target has no solid.
 */
#include <OgreLight.h>
#include <OgreParticleEmitter.h>
#include <OgreParticleSystem.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/demo/scene/FireEntity.h"
#include "app/demo/scene/FlammableEntity.h"
#include "app/demo/scene/SceneContext.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"
#include "tests/support/demo/DemoTestSupport.h"

namespace {

// A fire on a static 1 m box at (0, 0.5, 0), sitting on its +x face.
class FireTest : public SceneTest {
protected:
    // The scene light is requested before ignition, so the fire's light is the second one, which
    // the light test counts on. The offset (0.5, 0, 0) from the box centre puts the fire node at
    // firePoint().
    void SetUp() override {
        SceneTest::SetUp();
        SceneContext::getInstance().requestLight(true);  // the scene light
        target = addFlammable(addBox(true, poseAt(0.0F, 0.5F, 0.0F), 1, 1, 1));
        SceneContext::getInstance().ignite(target, pelk::Vec3(0.5F, 0.0F, 0.0F));
        fire = lastFire();
        ASSERT_NE(fire, nullptr);
    }

    // The spreading point of the fire above.
    static Ogre::Vector3 firePoint() { return {0.5F, 0.5F, 0.0F}; }

    // Runs one spreading attempt: the timer never exceeds 8 seconds.
    void spreadOnce(FireEntity* f) { f->update(8.01F); }

    FlammableEntity* target = nullptr;
    FireEntity* fire = nullptr;
};

struct StageCase {
    const char* name;
    std::vector<float> frameTimes;
    std::vector<int> stagesAfter;  // stage after each frame; 6 = finished
};

class FireStageTest : public FireTest, public ::testing::WithParamInterface<StageCase> {};

// Each case gives frame lengths and the stage expected after each frame. Elapsed time adds up over
// the frames.
TEST_P(FireStageTest, StagesAdvanceStrictlyAfterTheirTimeAtMostOnePerFrame) {
    const StageCase& c = GetParam();
    ASSERT_EQ(c.frameTimes.size(), c.stagesAfter.size());
    EXPECT_EQ(fire->getStage(), 1);
    for (size_t i = 0; i < c.frameTimes.size(); ++i) {
        fire->update(c.frameTimes[i]);
        // isFinished is checked first because getStage stays at 5 once the fire has finished, as
        // the steady-frame test shows.
        const int seen = fire->isFinished() ? 6 : fire->getStage();
        EXPECT_EQ(seen, c.stagesAfter[i]) << "after frame " << i + 1;
    }
}

// In EachBoundaryIsStrict the elapsed time runs 24, 24.5, 48, 48.5, 72, 72.5, 96, 96.5, 120,
// 120.5. The stage changes only on the half-second past each multiple of 24. In the stalled case a
// single 130 s frame reaches only stage 2, and each following zero-length frame adds one stage.
INSTANTIATE_TEST_SUITE_P(
    Times, FireStageTest,
    ::testing::Values(
        StageCase{"ExactlyTwentyFourIsStillStageOne", {24.0F, 0.0F, 0.001F}, {1, 1, 2}},
        StageCase{"StalledFrameAdvancesOneStageAtATime",
                  {130.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F},
                  {2, 3, 4, 5, 6, 6}},
        StageCase{"EachBoundaryIsStrict",
                  {24.0F, 0.5F, 23.5F, 0.5F, 23.5F, 0.5F, 23.5F, 0.5F, 23.5F, 0.5F},
                  {1, 2, 2, 3, 3, 4, 4, 5, 5, 6}}),
    [](const ::testing::TestParamInfo<StageCase>& info) { return info.param.name; });

TEST_F(FireTest, SteadyFramesChangeStageOnTheFirstFrameBeyondEachBoundary) {
    const float boundaries[] = {FireEntity::STAGE_2_AGE, FireEntity::STAGE_3_AGE,
                                FireEntity::STAGE_4_AGE, FireEntity::STAGE_5_AGE};
    // The 130 s cap ends the loop even if the fire never finishes. At 1/60 s per frame that is
    // about 7800 updates.
    int stage = 1;
    float before = 0.0F;
    while (!fire->isFinished() && fire->getElapsed() < 130.0F) {
        before = fire->getElapsed();
        fire->update(1.0F / 60.0F);
        if (fire->getStage() != stage) {
            ASSERT_EQ(fire->getStage(), stage + 1);
            // boundaries[stage - 1] is the age at which the current stage ends. An elapsed time at
            // or below it before the frame and above it after shows the change came on the first
            // frame past the boundary.
            EXPECT_LE(before, boundaries[stage - 1]);
            EXPECT_GT(fire->getElapsed(), boundaries[stage - 1]);
            stage = fire->getStage();
        }
    }
    // getStage stays at 5 when the fire finishes, so the last change seen is 4 to 5. Finishing has
    // its own boundary, checked with the last value of before.
    EXPECT_EQ(stage, 5);
    EXPECT_TRUE(fire->isFinished());
    EXPECT_GT(fire->getElapsed(), FireEntity::FINISHED_AGE);
    EXPECT_LE(before, FireEntity::FINISHED_AGE);
}

TEST_F(FireTest, ParticlesGrowShrinkAndStopByStage) {
    Ogre::ParticleSystem* flames = fire->getFireSystem();
    Ogre::ParticleSystem* smoke = fire->getSmokeSystem();
    // Default particle sizes at stage 1 are the reference that the later stages double, restore or
    // halve.
    const float flameWidth = flames->getDefaultWidth();
    const float flameHeight = flames->getDefaultHeight();
    const float smokeWidth = smoke->getDefaultWidth();
    const float smokeHeight = smoke->getDefaultHeight();
    ASSERT_GT(flames->getNumEmitters(), 0U);
    ASSERT_GT(smoke->getNumEmitters(), 0U);

    fire->update(24.5F);  // stage 2: double
    EXPECT_FLOAT_EQ(flames->getDefaultWidth(), 2 * flameWidth);
    EXPECT_FLOAT_EQ(flames->getDefaultHeight(), 2 * flameHeight);
    EXPECT_FLOAT_EQ(smoke->getDefaultWidth(), 2 * smokeWidth);
    EXPECT_FLOAT_EQ(smoke->getDefaultHeight(), 2 * smokeHeight);
    // The spread radius is checked only at stages 2 and 3: 0.3, then 0.2 after the next 24 s.
    EXPECT_FLOAT_EQ(fire->getSpreadRadius(), 0.3F);

    fire->update(24.0F);  // stage 3: back to normal
    EXPECT_FLOAT_EQ(flames->getDefaultWidth(), flameWidth);
    EXPECT_FLOAT_EQ(smoke->getDefaultHeight(), smokeHeight);
    EXPECT_FLOAT_EQ(fire->getSpreadRadius(), 0.2F);
    EXPECT_TRUE(flames->getEmitter(0)->getEnabled());

    fire->update(24.0F);  // stage 4: no new flames, smoke halved
    // At stage 4 new flames stop but the flame size returns to normal, while the smoke keeps
    // emitting at half width.
    EXPECT_FALSE(flames->getEmitter(0)->getEnabled());
    EXPECT_TRUE(smoke->getEmitter(0)->getEnabled());
    EXPECT_FLOAT_EQ(flames->getDefaultWidth(), flameWidth);
    EXPECT_FLOAT_EQ(smoke->getDefaultWidth(), smokeWidth / 2);
    EXPECT_FALSE(fire->isSpreading());

    fire->update(24.0F);  // stage 5: no new smoke
    EXPECT_FALSE(smoke->getEmitter(0)->getEnabled());
}

TEST_F(FireTest, StageThreeMakesAStaticBurningSolidFall) {
    ASSERT_TRUE(target->getSolid()->isStatic());
    // 24.5 s is stage 2, where the box is still static. The next update brings elapsed time to
    // 48.5 s, just past the stage-3 boundary.
    fire->update(24.5F);
    EXPECT_TRUE(target->getSolid()->isStatic());
    fire->update(24.0F);
    EXPECT_FALSE(target->getSolid()->isStatic());
}

TEST_F(FireTest, StageThreeLeavesADynamicBurningSolidDynamic) {
    // This dynamic box is 5 units along x, away from the first box. The 60 s frame reaches only
    // stage 2 since a frame moves at most one stage, and the zero frame brings stage 3.
    FlammableEntity* dynamicTarget = addFlammable(addBox(false, poseAt(5, 0.5F, 0), 1, 1, 1));
    SceneContext::getInstance().ignite(dynamicTarget, pelk::Vec3());
    FireEntity* dynamicFire = lastFire();
    dynamicFire->update(60.0F);
    dynamicFire->update(0.0F);
    EXPECT_EQ(dynamicFire->getStage(), 3);
    EXPECT_FALSE(dynamicTarget->getSolid()->isStatic());
}

TEST_F(FireTest, LightIsGivenBackAtStageFourAndTheNextFireGetsOneAgain) {
    SceneContext& context = SceneContext::getInstance();
    ASSERT_NE(fire->getLight(), nullptr);
    const std::string lightName = fire->getLight()->getName();
    // Two lights now exist: the scene light and this fire's light.
    EXPECT_EQ(lightName, "2");
    EXPECT_EQ(context.getLightCount(), 2);

    fire->update(60.0F);
    fire->update(0.0F);
    EXPECT_NE(fire->getLight(), nullptr);  // stage 3 still has it
    // Elapsed time goes 60, 60, then 73, which passes the stage-4 boundary at 72.
    fire->update(13.0F);                   // stage 4
    EXPECT_EQ(fire->getLight(), nullptr);
    EXPECT_FALSE(sceneManager->hasLight(lightName));
    EXPECT_EQ(context.getLightCount(), 1);

    FlammableEntity* next = addFlammable(addBox(true, poseAt(5, 0.5F, 0), 1, 1, 1));
    context.ignite(next, pelk::Vec3());
    EXPECT_NE(lastFire()->getLight(), nullptr);  // forced again: only the scene light is left
}

TEST_F(FireTest, LightFollowsOneUnitAboveTheFlamesAndFlickersInOrange) {
    Ogre::Light* light = fire->getLight();
    ASSERT_NE(light, nullptr);
    // Thirty frames of 0.02 s sample the flicker. Red stays within [0.5, 1.1], green is half of
    // red, blue is zero and alpha equals red.
    for (int frame = 0; frame < 30; ++frame) {
        fire->update(0.02F);
        const Ogre::ColourValue c = light->getDiffuseColour();
        EXPECT_GE(c.r, 0.5F);
        EXPECT_LE(c.r, 1.1F);
        EXPECT_FLOAT_EQ(c.g, 0.5F * c.r);
        EXPECT_FLOAT_EQ(c.b, 0.0F);
        EXPECT_FLOAT_EQ(c.a, c.r);
    }
    const Ogre::Vector3 p = light->getDerivedPosition();
    // The expected position is firePoint() (0.5, 0.5, 0) raised by one unit in y.
    EXPECT_NEAR(p.x, 0.5F, 1e-5F);
    EXPECT_NEAR(p.y, 1.5F, 1e-5F);
    EXPECT_NEAR(p.z, 0.0F, 1e-5F);
}

TEST_F(FireTest, FollowsItsTargetAtTheOffsetInTheTargetsFrame) {
    fire->update(0.01F);
    // The node is placed at the target pose plus the offset only after an update, so one short
    // frame comes first.
    EXPECT_TRUE(fire->getNode()->getPosition().positionEquals(firePoint(), 1e-5F));
    // Turn the burning box a quarter about y: its +x face now looks along -z.
    target->getSolid()->setTransform(poseAt(0.0F, 0.5F, 0.0F, 90.0F));
    fire->update(0.01F);
    // The offset (0.5, 0, 0) in the box frame becomes (0, 0, -0.5) in the world, so the node moves
    // to the box centre plus that: (0, 0.5, -0.5).
    EXPECT_TRUE(
        fire->getNode()->getPosition().positionEquals(Ogre::Vector3(0.0F, 0.5F, -0.5F), 1e-5F))
        << fire->getNode()->getPosition();
    // Its orientation never changes: flames and smoke rise along the world's up axis.
    EXPECT_EQ(fire->getNode()->getOrientation(), Ogre::Quaternion::IDENTITY);
}

TEST_F(FireTest, DestroyingTheFireReleasesItsParticleSystemsAndLight) {
    const std::string flames = fire->getFireSystem()->getName();
    const std::string smoke = fire->getSmokeSystem()->getName();
    const std::string light = fire->getLight()->getName();
    // The fire is taken out of the list before it is deleted, so that the list holds no pointer to
    // a deleted entity.
    entities.pop_back();
    delete fire;
    EXPECT_FALSE(sceneManager->hasParticleSystem(flames));
    EXPECT_FALSE(sceneManager->hasParticleSystem(smoke));
    EXPECT_FALSE(sceneManager->hasLight(light));
}

// Small static boxes around the spreading point, 0.15 from it: within the probe.
class SpreadTest : public FireTest {
protected:
    pelk::Solid* besideFirePoint(float dx, float dy, float dz, float degrees = 0.0F) {
        const Ogre::Vector3 c = firePoint();
        return addBox(true, poseAt(c.x + dx, c.y + dy, c.z + dz, degrees), 0.2F, 0.2F, 0.2F);
    }
    // List order is kept, so index 0 is the fixture's fire and each later index is a fire added by
    // spreading, newest last.
    std::vector<FireEntity*> fires() const {
        std::vector<FireEntity*> result;
        for (PhysicalEntity* e : entities) {
            if (e->getKind() == FIRE_ENTITY) {
                result.push_back(static_cast<FireEntity*>(e));
            }
        }
        return result;
    }
};

TEST_F(SpreadTest, SpreadsToTheTouchingFlammableOnlyNotToBurningPlainOrFarOnes) {
    // Five neighbours of the fire point: a plain entity (+x), a flammable already burning (+y), a
    // solid with no entity (-y), a flammable 0.6 away (-z) whose near face is 0.5 away, and a
    // fresh flammable (+z). Only the last may catch.
    PhysicalEntity* plain = addPlain(besideFirePoint(0.25F, 0.0F, 0.0F));
    FlammableEntity* burning = addFlammable(besideFirePoint(0.0F, 0.25F, 0.0F));
    burning->setBurning(true);
    pelk::Solid* withoutEntity = besideFirePoint(0.0F, -0.25F, 0.0F);
    FlammableEntity* far = addFlammable(besideFirePoint(0.0F, 0.0F, -0.6F));
    FlammableEntity* fresh = addFlammable(besideFirePoint(0.0F, 0.0F, 0.25F));
    const size_t solidsBefore = simulator->getNumSolids();

    spreadOnce(fire);

    EXPECT_EQ(simulator->getNumSolids(), solidsBefore);  // the probe is gone
    ASSERT_EQ(fires().size(), 2U);
    EXPECT_EQ(fires()[1]->getTarget(), fresh);
    EXPECT_TRUE(fresh->isBurning());
    EXPECT_FALSE(far->isBurning());
    EXPECT_EQ(plain->getKind(), PLAIN_ENTITY);
    EXPECT_EQ(withoutEntity->getUserData(), nullptr);

    spreadOnce(fire);  // nothing left to catch
    EXPECT_EQ(fires().size(), 2U);
    EXPECT_FALSE(far->isBurning());
}

TEST_F(SpreadTest, AtMostOneNewFirePerAttempt) {
    FlammableEntity* first = addFlammable(besideFirePoint(0.25F, 0.0F, 0.0F));
    FlammableEntity* second = addFlammable(besideFirePoint(0.0F, 0.0F, 0.25F));
    spreadOnce(fire);
    EXPECT_EQ(fires().size(), 2U);
    // Exactly one of the two caught on the first attempt. Which one is not fixed by the test.
    EXPECT_NE(first->isBurning(), second->isBurning());
    spreadOnce(fire);
    EXPECT_EQ(fires().size(), 3U);
    EXPECT_TRUE(first->isBurning());
    EXPECT_TRUE(second->isBurning());
}

// Elapsed time runs 2.9, then 62.9 (stage 2), stage 3 on the zero frame, and 87.4 (stage 4). The
// fresh box may have caught during those frames, so only a later change counts. The two 8.01 s
// frames reach 95.41 and 103.42 (stage 5), with no attempt in either.
TEST_F(SpreadTest, NoSpreadingBeforeTheTimerRunsOutOrAfterStageThree) {
    FlammableEntity* fresh = addFlammable(besideFirePoint(0.0F, 0.0F, 0.25F));
    fire->update(2.9F);  // the first attempt comes 3 to 8 seconds after ignition
    EXPECT_FALSE(fresh->isBurning());
    fire->update(60.0F);
    fire->update(0.0F);
    fire->update(24.5F);  // stage 4 from here: no more attempts
    EXPECT_EQ(fire->getStage(), 4);
    const bool caughtBefore = fresh->isBurning();
    fire->update(8.01F);
    fire->update(8.01F);
    EXPECT_EQ(fresh->isBurning(), caughtBefore);
    EXPECT_FALSE(fire->isSpreading());
}

TEST_F(SpreadTest, NewFireStaysWhereItCaughtOnATurnedSolid) {
    // A flammable box turned a quarter about y, its centre 0.35 behind the fire
    // point in z: the point lies on the box's own +x axis.
    FlammableEntity* turned =
        addFlammable(addBox(true, poseAt(0.5F, 0.5F, 0.35F, 90.0F), 0.5F, 0.5F, 0.5F));
    spreadOnce(fire);
    ASSERT_EQ(fires().size(), 2U);
    FireEntity* caught = fires()[1];
    ASSERT_EQ(caught->getTarget(), turned);
    // The offset is stored in the caught box's own frame, not the world frame.
    EXPECT_NEAR(caught->getOffset().x, 0.35F, 1e-5F);
    EXPECT_NEAR(caught->getOffset().y, 0.0F, 1e-5F);
    EXPECT_NEAR(caught->getOffset().z, 0.0F, 1e-5F);

    caught->update(0.01F);
    EXPECT_TRUE(caught->getNode()->getPosition().positionEquals(firePoint(), 1e-5F))
        << caught->getNode()->getPosition();

    // When the box turns on, the flames turn with it.
    turned->getSolid()->setTransform(poseAt(0.5F, 0.5F, 0.35F, 180.0F));
    // With the box turned 180°, its local +x points along world -x. The fire moves to the centre
    // (0.5, 0.5, 0.35) minus 0.35 in x: (0.15, 0.5, 0.35).
    caught->update(0.01F);
    EXPECT_TRUE(
        caught->getNode()->getPosition().positionEquals(Ogre::Vector3(0.15F, 0.5F, 0.35F), 1e-5F))
        << caught->getNode()->getPosition();
}

// Solids destroyed while the scene runs leave no pointer behind: the plain
// and the burning entity lose their solid, the fire stays where it was and
// burns out, and frames go on.
TEST_F(FireTest, DestroyedSolidsLeaveNoPointerInAnyEntity) {
    pelk::Solid* crate = addBox(false, poseAt(3.0F, 0.5F, 0.0F), 1, 1, 1);
    PhysicalEntity* plain = addPlain(crate);
    fire->update(0.1F);
    const Ogre::Vector3 where = fire->getNode()->getPosition();
    // The solids are destroyed through the simulator alone, so the entities have to learn of it
    // without being called.
    simulator->destroySolid(crate);
    simulator->destroySolid(target->getSolid());
    EXPECT_EQ(plain->getSolid(), nullptr);
    EXPECT_EQ(target->getSolid(), nullptr);
    // Zero, because this fixture adds no ground solid.
    EXPECT_EQ(simulator->getNumSolids(), 0U);
    // 200 frames of 0.7 s are 140 s, past the point where the fire finishes, run through the same
    // updateAll pass the scene uses.
    for (int frame = 0; frame < 200; ++frame) {
        simulator->advance(0.7F);
        PhysicalEntity::updateAll(entities, 0.7F);
    }
    EXPECT_EQ(fire->getNode()->getPosition(), where);
    EXPECT_TRUE(fire->isFinished());
}

// An entity that adds two entities to the list each time it is updated, as a
// spreading fire adds one.
class SpawningEntity : public PhysicalEntity {
public:
    // The base is built with no node and no simulator. Children count into this entity's
    // spawnedUpdates, so only the 20 originals' counters are checked.
    SpawningEntity(std::vector<PhysicalEntity*>& list, int& updates)
        : PhysicalEntity(nullptr, nullptr), list(list), updates(updates) {}
    void update(float /*dt*/) override {
        ++updates;
        list.push_back(new SpawningEntity(list, spawnedUpdates));
        list.push_back(new SpawningEntity(list, spawnedUpdates));
    }
    int spawnedUpdates = 0;

private:
    std::vector<PhysicalEntity*>& list;
    int& updates;
};

// One pass updates exactly the entities that were in the list when it began,
// each once, while the list grows (and moves its storage) under it.
TEST_F(SceneTest, EntitiesAddedDuringAnUpdatePassJoinFromTheNextPass) {
    std::vector<int> updates(20, 0);
    for (int& count : updates) {
        entities.push_back(new SpawningEntity(entities, count));
    }
    // With capacity equal to size, the first push_back during the pass reallocates the vector, so
    // updateAll must not rely on storage that has moved.
    entities.shrink_to_fit();
    PhysicalEntity::updateAll(entities, 0.01F);
    // 20 originals each add two: 20 + 40 = 60. The next pass updates all 60 and adds 120, for 180.
    EXPECT_EQ(entities.size(), 60U);
    for (int count : updates) {
        EXPECT_EQ(count, 1);
    }
    PhysicalEntity::updateAll(entities, 0.01F);
    EXPECT_EQ(entities.size(), 180U);
    for (int count : updates) {
        EXPECT_EQ(count, 2);
    }
}

TEST_F(SceneTest, FireWhoseTargetHasNoSolidStaysAndBurnsOut) {
    FlammableEntity* unbound =
        new FlammableEntity(sceneManager->getRootSceneNode()->createChildSceneNode(), simulator);
    entities.push_back(unbound);
    SceneContext::getInstance().ignite(unbound, pelk::Vec3(0.5F, 0.0F, 0.0F));
    FireEntity* fire = lastFire();
    // The fire node is placed by hand. With no target solid to follow, it must stay here on every
    // frame.
    fire->getNode()->setPosition(3.0F, 4.0F, 5.0F);
    int stage = 1;
    while (!fire->isFinished() && fire->getElapsed() < 130.0F) {
        fire->update(0.5F);
        EXPECT_GE(fire->getStage(), stage);
        stage = fire->getStage();
        EXPECT_EQ(fire->getNode()->getPosition(), Ogre::Vector3(3.0F, 4.0F, 5.0F));
    }
    EXPECT_TRUE(fire->isFinished());
    EXPECT_EQ(stage, 5);
    // Only the finished fire is removed, which leaves just the unbound flammable in the list.
    SceneContext::getInstance().removeFinished();
    EXPECT_EQ(entities.size(), 1U);
}

}  // namespace
