/*
 * Checks the SceneContext singleton against the entity list kept by the SceneTest fixture, through
 * the fixture helpers that add boxes, wrap them as plain or flammable entities and return the last
 * fire. Light requests are numbered from 1, and a granted light is named by its number. The tests
 * expect these rules: forced requests are granted until five lights are alive, and unforced ones
 * are granted only on every fourth request. ignite appends a FireEntity with fire and smoke
 * particles, and removeFinished takes out one finished entity per call.
 */
#include <OgreLight.h>
#include <OgreParticleSystem.h>
#include <OgreSceneManager.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/demo/scene/FireEntity.h"
#include "app/demo/scene/FlammableEntity.h"
#include "app/demo/scene/SceneContext.h"
#include "pelk/world/Solid.h"
#include "tests/support/demo/DemoTestSupport.h"

namespace {

// One row of the light-budget table: the force flag of each request in order, the name expected
// back, and the light count once every request has been made.
struct LightRequestCase {
    const char* name;
    std::vector<bool> forces;               // one request per element
    std::vector<std::string> grantedNames;  // "" where no light is granted
    int lightCountAfter;
};

class LightBudgetTest : public SceneTest, public ::testing::WithParamInterface<LightRequestCase> {};

TEST_P(LightBudgetTest, GrantsAndNamesLightsByRequestNumber) {
    const LightRequestCase& c = GetParam();
    SceneContext& context = SceneContext::getInstance();
    // grantedNames is indexed by the same i as forces, so each request needs exactly one expected
    // name.
    ASSERT_EQ(c.forces.size(), c.grantedNames.size());
    for (size_t i = 0; i < c.forces.size(); ++i) {
        Ogre::Light* light = context.requestLight(c.forces[i]);
        if (c.grantedNames[i].empty()) {
            // Messages count requests from 1, the same numbering that the granted light names use.
            EXPECT_EQ(light, nullptr) << "request " << i + 1;
        } else {
            ASSERT_NE(light, nullptr) << "request " << i + 1;
            EXPECT_EQ(light->getName(), c.grantedNames[i]);
            // A granted light must also exist in the scene manager under that name, not just be
            // returned.
            EXPECT_TRUE(sceneManager->hasLight(c.grantedNames[i]));
        }
    }
    EXPECT_EQ(context.getLightCount(), c.lightCountAfter);
    // Refused requests count as well: in FirstUnforcedGetsNone nothing is granted, yet
    // getLightRequests is 1.
    EXPECT_EQ(context.getLightRequests(), static_cast<int>(c.forces.size()));
}

// Worked trace: in UnforcedOnlyEveryFourthRequest the forced first request gets "1", unforced
// requests 2, 3, 5, 6 and 7 get nothing, and 4 and 8 get lights, so 3 are alive. In
// FourthRequestRefusedWithFiveAlive, request 8 is a fourth request but five lights already exist,
// so it is refused.
INSTANTIATE_TEST_SUITE_P(
    Requests, LightBudgetTest,
    ::testing::Values(LightRequestCase{"FirstForcedIsNamedOne", {true}, {"1"}, 1},
                      LightRequestCase{"FirstUnforcedGetsNone", {false}, {""}, 0},
                      LightRequestCase{"UnforcedOnlyEveryFourthRequest",
                                       {true, false, false, false, false, false, false, false},
                                       {"1", "", "", "4", "", "", "", "8"},
                                       3},
                      LightRequestCase{"NoSixthLightEvenWhenForced",
                                       {true, true, true, true, true, true, true},
                                       {"1", "2", "3", "4", "5", "", ""},
                                       5},
                      LightRequestCase{"FourthRequestRefusedWithFiveAlive",
                                       {true, true, true, true, true, false, false, false},
                                       {"1", "2", "3", "4", "5", "", "", ""},
                                       5}),
    [](const ::testing::TestParamInfo<LightRequestCase>& info) { return info.param.name; });

// Trace: the scene light is request 1. The first ignite is request 2 with one light alive and is
// granted, although 2 is not a fourth request. The second ignite is request 3 with two alive and
// gets none. The third is request 4 and gets "4".
TEST_F(SceneTest, IgniteForcesALightWhileOnlyTheSceneLightExists) {
    SceneContext& context = SceneContext::getInstance();
    ASSERT_NE(context.requestLight(true), nullptr);  // the scene light, "1"
    FlammableEntity* first = addFlammable(addBox(true, poseAt(0, 1, 0), 1, 1, 1));
    FlammableEntity* second = addFlammable(addBox(true, poseAt(5, 1, 0), 1, 1, 1));
    FlammableEntity* third = addFlammable(addBox(true, poseAt(10, 1, 0), 1, 1, 1));

    context.ignite(first, pelk::Vec3());
    FireEntity* firstFire = lastFire();
    context.ignite(second, pelk::Vec3());
    FireEntity* secondFire = lastFire();
    context.ignite(third, pelk::Vec3());
    FireEntity* thirdFire = lastFire();

    ASSERT_NE(firstFire->getLight(), nullptr);
    EXPECT_EQ(firstFire->getLight()->getName(), "2");
    EXPECT_EQ(secondFire->getLight(), nullptr);  // third request, unforced
    ASSERT_NE(thirdFire->getLight(), nullptr);   // fourth request
    EXPECT_EQ(thirdFire->getLight()->getName(), "4");
    EXPECT_EQ(context.getLightCount(), 3);
    EXPECT_TRUE(first->isBurning());
    EXPECT_EQ(firstFire->getTarget(), first);
}

TEST_F(SceneTest, IgniteAppendsTheFireWithItsParticlesAtTheEnd) {
    FlammableEntity* flammable = addFlammable(addBox(true, poseAt(0, 1, 0), 1, 1, 1));
    SceneContext::getInstance().ignite(flammable, pelk::Vec3(0.5F, 0.0F, 0.0F));
    // The flammable box is entry 0, so the fire that ignite appends sits at index 1.
    ASSERT_EQ(entities.size(), 2U);
    ASSERT_EQ(entities[1]->getKind(), FIRE_ENTITY);
    auto* fire = static_cast<FireEntity*>(entities[1]);
    ASSERT_NE(fire->getFireSystem(), nullptr);
    ASSERT_NE(fire->getSmokeSystem(), nullptr);
    EXPECT_TRUE(fire->getFireSystem()->isAttached());
    EXPECT_TRUE(fire->getSmokeSystem()->isAttached());
    // The Vec3 passed to ignite is kept as the fire's offset.
    EXPECT_FLOAT_EQ(fire->getOffset().x, 0.5F);
}

// A fire made to finish: five stalled frames take it through the stages.
void burnOut(FireEntity* fire) {
    // Each update is given 60 s of frame time; callers then assert isFinished.
    for (int i = 0; i < 6; ++i) {
        fire->update(60.0F);
    }
}

TEST_F(SceneTest, RemoveFinishedTakesOneEntityPerCallAndMovesTheLastIntoItsPlace) {
    SceneContext& context = SceneContext::getInstance();
    PhysicalEntity* first = addPlain(addBox(false, poseAt(0, 5, 0), 1, 1, 1));
    FlammableEntity* a = addFlammable(addBox(true, poseAt(3, 1, 0), 1, 1, 1));
    context.ignite(a, pelk::Vec3());
    FireEntity* fireA = lastFire();
    PhysicalEntity* middle = addPlain(addBox(false, poseAt(6, 5, 0), 1, 1, 1));
    FlammableEntity* b = addFlammable(addBox(true, poseAt(9, 1, 0), 1, 1, 1));
    context.ignite(b, pelk::Vec3());
    FireEntity* fireB = lastFire();
    PhysicalEntity* last = addPlain(addBox(false, poseAt(12, 5, 0), 1, 1, 1));
    // first, a, fireA, middle, b, fireB, last
    burnOut(fireA);
    burnOut(fireB);
    ASSERT_TRUE(fireA->isFinished());
    ASSERT_TRUE(fireB->isFinished());

    // Trace: fireA at index 2 goes, and last, the final entry, moves into index 2. fireB is then
    // the final entry itself, so the second call just drops it. The third call finds nothing
    // finished and leaves five entries.
    context.removeFinished();
    EXPECT_EQ(entities, (std::vector<PhysicalEntity*>{first, a, last, middle, b, fireB}));
    context.removeFinished();
    EXPECT_EQ(entities, (std::vector<PhysicalEntity*>{first, a, last, middle, b}));
    context.removeFinished();
    EXPECT_EQ(entities.size(), 5U);
    // A flammable entity burns once: it stays burning after its fire is gone.
    EXPECT_TRUE(a->isBurning());
}

// Two plain boxes with no fire: the list must come back equal, element for element and in order.
TEST_F(SceneTest, RemoveFinishedWithNothingFinishedKeepsTheList) {
    addPlain(addBox(false, poseAt(0, 5, 0), 1, 1, 1));
    addPlain(addBox(false, poseAt(2, 5, 0), 1, 1, 1));
    const std::vector<PhysicalEntity*> before = entities;
    SceneContext::getInstance().removeFinished();
    EXPECT_EQ(entities, before);
}

}  // namespace
