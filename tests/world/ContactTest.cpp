// Physical scenes on the real engine: resting and sleeping, materials,
// the mass-ratio rule of contacts, listeners, and pairs that never collide.

#include <vector>

#include "pelk/world/PhysicsListener.h"
#include "support/PelkTestSupport.h"

using namespace pelk;
using pelktest::makeQuietSimulator;

namespace {

// Puts physical scenes on the engine and checks their outcomes: rest and sleep, bounce and
// friction, which solid a contact acts on by mass ratio and by listener votes, the contents of
// contact events, and overlapping pairs that must not collide. addGround supplies a static plane
// through the origin with its normal along +y, and run advances in fixed 0.1 s steps. Rejector
// records every ContactEvent it hears and answers with a fixed accept flag, which is how tests
// steer contacts. Parameter structs hold each case's inputs and expected bounds, so every scenario
// is one table row.
Solid* addGround(Simulator& sim, const Material& m = defaultMaterial) {
    Solid* ground = sim.createSolid(true, Matrix44());
    float abcd[4] = {0, 1, 0, 0};
    ground->addPlane(abcd, m);
    return ground;
}

// Takes 0.1 s steps until the summed time reaches seconds, so 0.5 is about five steps.
void run(Simulator& sim, float seconds) {
    for (float t = 0; t < seconds; t += 0.1f) {
        sim.advance(0.1f);
    }
}

// A unit box comes to rest with its centre at half its height, 0.5, above the plane, and after
// five seconds it must be asleep with a vertical velocity of exactly 0.
TEST(RestTest, DroppedBoxComesToRestOnThePlaneAndFallsAsleep) {
    auto sim = pelktest::createSimulator(Vec3(0, -9.81f, 0), 0.01f);
    addGround(*sim);
    Solid* box = sim->createSolid(false, pelktest::at(0, 3, 0));
    box->addBox(Vec3(1, 1, 1), Matrix44(), defaultMaterial);
    run(*sim, 5.0f);
    EXPECT_NEAR(box->getPosition().y, 0.5f, 0.01f);
    EXPECT_NEAR(box->getPosition().x, 0.0f, 0.01f);
    EXPECT_TRUE(box->isAsleep());
    EXPECT_FLOAT_EQ(box->getWorldLinearVelocity().y, 0.0f);
}

// A velocity set on a sleeping box resting on a static solid does not wake it: after a second it
// is still asleep, with the velocity gone and x unchanged.
TEST(RestTest, SleepingSolidOnAStaticOneStaysAsleepAndStill) {
    auto sim = pelktest::createSimulator(Vec3(0, -9.81f, 0), 0.01f);
    addGround(*sim);
    Solid* box = sim->createSolid(false, pelktest::at(0, 0.5f, 0));
    box->addBox(Vec3(1, 1, 1), Matrix44(), defaultMaterial);
    box->setAsleep(true);
    box->setWorldLinearVelocity(Vec3(3, 0, 0));
    run(*sim, 1.0f);
    EXPECT_TRUE(box->isAsleep());
    EXPECT_FLOAT_EQ(box->getPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(box->getWorldLinearVelocity().x, 0.0f);
}

// With a sleep tendency of 0 the box still comes to rest but never sleeps.
TEST(RestTest, NoSleepTendencyKeepsTheSolidAwake) {
    auto sim = pelktest::createSimulator(Vec3(0, -9.81f, 0), 0.01f);
    sim->setSleepTendency(0.0f);
    addGround(*sim);
    Solid* box = sim->createSolid(false, pelktest::at(0, 1, 0));
    box->addBox(Vec3(1, 1, 1), Matrix44(), defaultMaterial);
    run(*sim, 5.0f);
    EXPECT_NEAR(box->getPosition().y, 0.5f, 0.01f);
    EXPECT_FALSE(box->isAsleep());
}

struct BounceCase {
    const char* name;
    float bounciness;
    float minRebound;
    float maxRebound;
};

class BounceTest : public testing::TestWithParam<BounceCase> {};

// A ball hits the ground at about 7 units per second; it bounces only above
// the contact's bounce velocity 10 - 10 * bounce.
TEST_P(BounceTest, BouncinessDecidesTheRebound) {
    // Worked numbers: the ball's bottom starts at 2.5 and falls 2.5 under g = 10, so it lands at
    // sqrt(2 * 10 * 2.5), about 7.07. For bounce 0.2 the threshold is 8, so Dead and
    // BelowBounceVelocity stay low; Half has threshold 5 and rebounds; Full has threshold 0 and
    // returns near its 2.5 drop height.
    const BounceCase& c = GetParam();
    auto sim = makeQuietSimulator(Vec3(0, -10, 0));
    // Soft surfaces: the push out of a step's overlap stays small next to a
    // bounce.
    const Material m(0.0f, 1.0f, c.bounciness, 1.0f);
    addGround(*sim, m);
    Solid* ball = sim->createSolid(false, pelktest::at(0, 3.0f, 0));
    ball->addSphere(0.5f, Matrix44(), m);
    // The peak counts only after the first landing; a bottom below 0.05 counts as touching, which
    // allows for the step's overlap.
    float highest = 0.0f;
    bool landed = false;
    for (int i = 0; i < 200; ++i) {
        sim->advance(0.01f);
        const float bottom = ball->getPosition().y - 0.5f;
        if (bottom < 0.05f) {
            landed = true;
        } else if (landed) {
            highest = std::max(highest, bottom);
        }
    }
    EXPECT_TRUE(landed);
    EXPECT_GE(highest, c.minRebound);
    EXPECT_LE(highest, c.maxRebound);
}

INSTANTIATE_TEST_SUITE_P(Materials, BounceTest,
                         testing::Values(BounceCase{"Dead", 0.0f, 0.0f, 0.15f},
                                         BounceCase{"BelowBounceVelocity", 0.2f, 0.0f, 0.15f},
                                         BounceCase{"Half", 0.5f, 0.4f, 1.0f},
                                         BounceCase{"Full", 1.0f, 2.3f, 2.6f}),
                         [](const testing::TestParamInfo<BounceCase>& info) {
                             return info.param.name;
                         });

// One row: a friction value and the range the box must slide in one second.
struct SlideCase {
    const char* name;
    float friction;
    float minDistance;
    float maxDistance;
};

class SlideTest : public testing::TestWithParam<SlideCase> {};

// A flat box slides off at 2 units per second; after one second it has gone
// as far as its contacts' friction lets it.
TEST_P(SlideTest, FrictionDecidesHowFarABoxSlides) {
    const SlideCase& c = GetParam();
    auto sim = makeQuietSimulator(Vec3(0, -10, 0));
    const Material m(0.8f, c.friction, 0.0f, 1.0f);
    addGround(*sim, m);
    Solid* box = sim->createSolid(false, pelktest::at(0, 0.1f, 0));
    // A flat box of height 0.2 placed at y = 0.1 starts with its bottom on the plane.
    box->addBox(Vec3(2, 0.2f, 2), Matrix44(), m);
    // Settling first lets the contacts form before the push, so the slide starts from rest on the
    // ground.
    run(*sim, 0.3f);  // settle
    box->setWorldLinearVelocity(Vec3(2, 0, 0));
    const float start = box->getPosition().x;
    run(*sim, 1.0f);
    // Frictionless keeps 2 units per second for a second, about 2 units; rough rows stop the box
    // almost at once.
    const float distance = box->getPosition().x - start;
    EXPECT_GE(distance, c.minDistance);
    EXPECT_LE(distance, c.maxDistance);
}

INSTANTIATE_TEST_SUITE_P(Materials, SlideTest,
                         testing::Values(SlideCase{"Frictionless", 0.0f, 1.95f, 2.05f},
                                         SlideCase{"Slippery", 0.01f, 1.0f, 1.95f},
                                         SlideCase{"Rough", 0.5f, -0.01f, 0.1f},
                                         SlideCase{"Unlimited", 1.0f, -0.01f, 0.1f}),
                         [](const testing::TestParamInfo<SlideCase>& info) {
                             return info.param.name;
                         });

// Records every event it hears and answers all of them with the same accept flag.
class Rejector : public PhysicsListener {
public:
    // accept true lets contacts act; false rejects them from this solid's side.
    explicit Rejector(bool accept) : accept_(accept) {}
    bool onContact(const ContactEvent& e) override {
        events.push_back(e);
        return accept_;
    }
    std::vector<ContactEvent> events;

private:
    bool accept_;
};

// Two balls in empty space; the first moves at 1 unit per second into the
// second, which rests. Density sets each ball's mass (the unit mass of a new
// body plus the sphere's).
struct PairCase {
    const char* name;
    float movingDensity;
    float restingDensity;
    int movingListener;   // -1 none, 0 rejects, 1 accepts
    int restingListener;  // likewise
    bool restingFirst;    // created first, so the pair order differs
    bool movingKeepsSpeed;
    bool restingStays;
};

class ContactPairTest : public testing::TestWithParam<PairCase> {};

// Listeners are set only for rows with 0 or 1; both Rejectors live until the test ends, past every
// step that may call them.
TEST_P(ContactPairTest, ContactActsOnTheSolidsTheRuleSays) {
    const PairCase& c = GetParam();
    auto sim = makeQuietSimulator();
    Solid* moving = nullptr;
    Solid* resting = nullptr;
    if (c.restingFirst) {
        // Centres 1.05 apart with radius 0.5 leave a 0.05 gap, which the moving ball closes in
        // about 0.05 s, well within the 0.5 s run.
        resting = pelktest::makeBall(*sim, 1.05f, 0, 0, 0.5f, c.restingDensity);
        moving = pelktest::makeBall(*sim, 0, 0, 0, 0.5f, c.movingDensity);
    } else {
        moving = pelktest::makeBall(*sim, 0, 0, 0, 0.5f, c.movingDensity);
        resting = pelktest::makeBall(*sim, 1.05f, 0, 0, 0.5f, c.restingDensity);
    }
    Rejector movingListener(c.movingListener == 1);
    Rejector restingListener(c.restingListener == 1);
    if (c.movingListener >= 0) {
        moving->setListener(&movingListener);
    }
    if (c.restingListener >= 0) {
        resting->setListener(&restingListener);
    }
    moving->setWorldLinearVelocity(Vec3(1, 0, 0));
    run(*sim, 0.5f);
    const float vMoving = moving->getWorldLinearVelocity().x;
    const float vResting = resting->getWorldLinearVelocity().x;
    if (c.movingKeepsSpeed) {
        // Exactly 1 means the contact never acted on the moving ball.
        EXPECT_FLOAT_EQ(vMoving, 1.0f);
    } else {
        EXPECT_LT(vMoving, 0.9f);
    }
    if (c.restingStays) {
        EXPECT_FLOAT_EQ(vResting, 0.0f);
        EXPECT_FLOAT_EQ(resting->getPosition().x, 1.05f);
    } else {
        EXPECT_GT(vResting, 0.1f);
    }
}

constexpr float kLight = 1e-6f;    // mass about 1
constexpr float kHeavy = 3820.0f;  // mass about 2001
constexpr float kSame = 1.0f;

// The mass rule in these rows: in a 1 to 2001 pair the contact acts only on the light ball, so the
// heavy one keeps its speed or stays put, while comparable masses both respond. Creation order
// does not change the result.
INSTANTIATE_TEST_SUITE_P(
    MassRatio, ContactPairTest,
    testing::Values(PairCase{"Comparable", kSame, kSame, -1, -1, false, false, false},
                    PairCase{"ComparableOtherOrder", kSame, kSame, -1, -1, true, false, false},
                    PairCase{"LightIntoHeavy", kLight, kHeavy, -1, -1, false, false, true},
                    PairCase{"LightIntoHeavyOtherOrder", kLight, kHeavy, -1, -1, true, false, true},
                    PairCase{"HeavyIntoLight", kHeavy, kLight, -1, -1, false, true, false},
                    PairCase{"HeavyIntoLightOtherOrder", kHeavy, kLight, -1, -1, true, true,
                             false}),
    [](const testing::TestParamInfo<PairCase>& info) { return info.param.name; });

// A rejecting listener exempts its own solid: MovingRejects keeps the mover at full speed while
// the resting ball is still pushed. When the light side rejects, both sides end up exempt and the
// balls pass through.
INSTANTIATE_TEST_SUITE_P(
    Listeners, ContactPairTest,
    testing::Values(PairCase{"BothAccept", kSame, kSame, 1, 1, false, false, false},
                    PairCase{"MovingRejects", kSame, kSame, 0, 1, false, true, false},
                    PairCase{"MovingRejectsOtherOrder", kSame, kSame, 0, -1, true, true, false},
                    PairCase{"RestingRejects", kSame, kSame, -1, 0, false, false, true},
                    PairCase{"RestingRejectsOtherOrder", kSame, kSame, 1, 0, true, false, true},
                    PairCase{"BothReject", kSame, kSame, 0, 0, false, true, true},
                    // A rejecting solid far lighter than the other stops nothing.
                    PairCase{"LightRejectsHeavy", kHeavy, kLight, -1, 0, false, true, true},
                    // A heavy solid that rejects still stops a light one.
                    PairCase{"HeavyRejectsLight", kLight, kHeavy, -1, 0, false, false, true}),
    [](const testing::TestParamInfo<PairCase>& info) { return info.param.name; });

// Both balls hear the one overlapping pair once in the step, each as solid with the other as
// otherSolid; centres 0.9 apart give an overlap depth of 0.1.
TEST(ContactListenerTest, EachSolidHearsThePairOncePerStepFromItsSide) {
    auto sim = makeQuietSimulator();
    Solid* a = pelktest::makeBall(*sim);
    Solid* b = pelktest::makeBall(*sim, 0.9f, 0, 0);
    Rejector hearA(true);
    Rejector hearB(true);
    a->setListener(&hearA);
    b->setListener(&hearB);
    sim->advance(0.01f);
    ASSERT_EQ(hearA.events.size(), 1u);
    ASSERT_EQ(hearB.events.size(), 1u);
    const ContactEvent& ea = hearA.events[0];
    const ContactEvent& eb = hearB.events[0];
    EXPECT_EQ(ea.solid, a);
    EXPECT_EQ(ea.otherSolid, b);
    EXPECT_EQ(eb.solid, b);
    EXPECT_EQ(eb.otherSolid, a);
    // The two sides see opposite unit normals along x, with the same point and depth.
    EXPECT_FLOAT_EQ(ea.normal.x, -eb.normal.x);
    EXPECT_NEAR(std::fabs(ea.normal.x), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(ea.point.x, eb.point.x);
    EXPECT_NEAR(ea.depth, 0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(ea.depth, eb.depth);
}

// A dynamic solid against a static one: the contact acts on the dynamic
// solid unless both listeners reject it. A listener that is absent accepts.
struct StaticPairCase {
    const char* name;
    int ballListener;    // -1 none, 0 rejects, 1 accepts
    int groundListener;  // -1 none, 0 rejects, 1 accepts
    // Whether the ball is expected below the plane at the end rather than resting on it.
    bool fallsThrough;
};

class StaticPairTest : public testing::TestWithParam<StaticPairCase> {};

// Every listener that is set must hear at least one event, whichever way it votes.
TEST_P(StaticPairTest, DynamicSolidPassesThroughOnlyWhenBothReject) {
    const StaticPairCase& c = GetParam();
    auto sim = makeQuietSimulator(Vec3(0, -10, 0));
    Solid* ground = addGround(*sim);
    Solid* ball = pelktest::makeBall(*sim, 0, 2, 0);
    Rejector ballListener(c.ballListener == 1);
    Rejector groundListener(c.groundListener == 1);
    if (c.ballListener >= 0) {
        ball->setListener(&ballListener);
    }
    if (c.groundListener >= 0) {
        ground->setListener(&groundListener);
    }
    // In two seconds from y = 2 the ball either rests with its centre at 0.5 or passes the plane
    // and falls below -1.
    run(*sim, 2.0f);
    if (c.fallsThrough) {
        EXPECT_LT(ball->getPosition().y, -1.0f);
    } else {
        EXPECT_NEAR(ball->getPosition().y, 0.5f, 0.02f);
    }
    if (c.ballListener >= 0) {
        EXPECT_FALSE(ballListener.events.empty());
    }
    if (c.groundListener >= 0) {
        EXPECT_FALSE(groundListener.events.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Listeners, StaticPairTest,
                         testing::Values(StaticPairCase{"NoListeners", -1, -1, false},
                                         StaticPairCase{"BallRejectsGroundAccepts", 0, 1, false},
                                         StaticPairCase{"BallRejectsGroundSilent", 0, -1, false},
                                         StaticPairCase{"GroundRejectsBallAccepts", 1, 0, false},
                                         StaticPairCase{"GroundRejectsBallSilent", -1, 0, false},
                                         StaticPairCase{"BothReject", 0, 0, true}),
                         [](const testing::TestParamInfo<StaticPairCase>& info) {
                             return info.param.name;
                         });

// One row: whether the pair is joined by a hinge, is two shapes of one solid, or is made of static
// solids.
struct NoContactCase {
    const char* name;
    bool jointed;
    bool sameSolid;
    bool bothStatic;
};

class NoContactTest : public testing::TestWithParam<NoContactCase> {};

// Overlapping shapes that must not push each other: static with static,
// two shapes of one solid, and jointed solids.
TEST_P(NoContactTest, OverlapProducesNoContact) {
    const NoContactCase& c = GetParam();
    auto sim = makeQuietSimulator();
    Rejector hear(true);
    // Both solids are static only in the BothStatic and ShapesOfOneStaticSolid rows; in the
    // same-solid rows b stays equal to a.
    Solid* a = sim->createSolid(c.bothStatic, Matrix44());
    a->addBox(Vec3(1, 1, 1), Matrix44(), defaultMaterial);
    a->setListener(&hear);
    Solid* b = a;
    if (c.sameSolid) {
        a->addBox(Vec3(1, 1, 1), pelktest::at(0.5f, 0, 0), defaultMaterial);
    } else {
        b = sim->createSolid(c.bothStatic, pelktest::at(0.5f, 0, 0));
        b->addBox(Vec3(1, 1, 1), Matrix44(), defaultMaterial);
        b->setListener(&hear);
    }
    if (c.jointed) {
        // The hinge anchor sits midway between the centres at 0 and 0.5.
        ASSERT_NE(sim->createHingeJoint(a, b, Point3(0.25f, 0, 0), Vec3(0, 0, 1)), nullptr);
    }
    run(*sim, 0.5f);
    // No event may reach the listener at all, not just a rejected one.
    EXPECT_TRUE(hear.events.empty());
    EXPECT_FLOAT_EQ(a->getPosition().x, 0.0f);
    // When b is a, its expected position is a's, 0.
    EXPECT_NEAR(b->getPosition().x, c.sameSolid ? 0.0f : 0.5f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, NoContactTest,
    testing::Values(NoContactCase{"BothStatic", false, false, true},
                    NoContactCase{"ShapesOfOneDynamicSolid", false, true, false},
                    NoContactCase{"ShapesOfOneStaticSolid", false, true, true},
                    NoContactCase{"Jointed", true, false, false}),
    [](const testing::TestParamInfo<NoContactCase>& info) { return info.param.name; });

// Two free boxes of width 1 overlapping by 0.5 must be pushed until their centres are more than
// 0.9 apart, showing that the overlaps above stay still only because those pairs are exempt.
TEST(NoContactTest, OverlappingFreeSolidsDoPushApart) {
    auto sim = makeQuietSimulator();
    Solid* a = sim->createSolid(false, Matrix44());
    a->addBox(Vec3(1, 1, 1), Matrix44(), defaultMaterial);
    Solid* b = sim->createSolid(false, pelktest::at(0.5f, 0, 0));
    b->addBox(Vec3(1, 1, 1), Matrix44(), defaultMaterial);
    run(*sim, 0.5f);
    EXPECT_GT(b->getPosition().x - a->getPosition().x, 0.9f);
}

}  // namespace
