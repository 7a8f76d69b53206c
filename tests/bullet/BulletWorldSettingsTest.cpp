// World settings as Bullet holds them: construction, sleep tendency, solver
// quality and the layer's contact surface written into Bullet's points.

#include <memory>

#include "pelk/bullet/BulletSimulator.h"
#include "pelk/bullet/BulletSolid.h"
#include "pelk/bullet/BulletSpace.h"
#include "pelk/bullet/contacts/BulletContactRules.h"
#include "pelk/rules/ContactSurface.h"
#include "support/PelkTestSupport.h"

using namespace pelk;

namespace {

// Builds Bullet-backed simulators and checks how world settings land in Bullet's own objects. Each
// simulator has a world whose solver info, constraint solver and bodies the tests read back after
// calling setGravity, setSleepTendency, setStepSize or setSolverQuality; dynamicBox adds a body to
// read from. The sleep, solver and surface cases run as parameter tables, with each row holding
// the values one setting should produce. The contact tests use no simulator: they write a
// ContactSurface into a bare btManifoldPoint or btPersistentManifold through BulletContactRules
// and read the fields back.
std::unique_ptr<BulletSimulator> makeBulletSimulator(float step = 0.01f) {
    // Gravity points down the y axis; the step defaults to 0.01, the step the sleep table's rest
    // times are given for.
    return std::make_unique<BulletSimulator>(Vec3(0, -19.62f, 0), step);
}

// The false first argument gives a dynamic solid, which the gravity and sleep checks need; the
// cast assumes a Bullet simulator hands back a BulletSolid.
BulletSolid* dynamicBox(Simulator& sim, float y = 0.0f) {
    auto* s = static_cast<BulletSolid*>(sim.createSolid(false, pelktest::at(0, y, 0)));
    // One box with the default material gives the body a shape and mass, so it takes gravity and
    // can fall asleep.
    s->addBox(Vec3(1, 1, 1), Matrix44(), defaultMaterial);
    return s;
}

TEST(WorldConstructionTest, WorldSolverAndGravityAreSetUp) {
    auto sim = makeBulletSimulator();
    // Every later check dereferences the world, so a missing world stops the test here rather than
    // crashing.
    ASSERT_NE(sim->getWorld(), nullptr);
    EXPECT_EQ(sim->getEngine(), ENGINE_BULLET);
    const btContactSolverInfo& info = sim->getWorld()->getSolverInfo();
    // Twenty iterations is what QUALITY_MEDIUM sets in the quality table below, which matches the
    // default quality checked further down.
    EXPECT_EQ(info.m_numIterations, 20);
    EXPECT_FLOAT_EQ(info.m_linearSlop, 0.001f);
    // A zero threshold means Bullet never drops restitution for slow contacts on its own; bounce
    // is decided per point, as the contact surface tests show.
    EXPECT_FLOAT_EQ(info.m_restitutionVelocityThreshold, 0.0f);
    // Bullet's own error reduction and softness stay as Bullet sets them.
    EXPECT_FLOAT_EQ(info.m_erp, 0.2f);
    EXPECT_FLOAT_EQ(info.m_globalCfm, 0.0f);
    // With this false, Bullet refreshes the bounds of active bodies only, not of sleeping or
    // static ones.
    EXPECT_FALSE(sim->getWorld()->getForceUpdateAllAabbs());
    EXPECT_FALSE(sim->usesExactSolver());
    EXPECT_EQ(sim->getSolverQuality(), QUALITY_MEDIUM);
    // The default starts on the iterative solver; the MLCP solver is used only under
    // QUALITY_EXACT.
    EXPECT_EQ(sim->getWorld()->getConstraintSolver()->getSolverType(),
              BT_SEQUENTIAL_IMPULSE_SOLVER);

    // Each dynamic body carries the world's gravity, scaled by its mass.
    BulletSolid* box = dynamicBox(*sim);
    // A body created after construction already carries the -19.62 the simulator was built with.
    EXPECT_FLOAT_EQ(box->getBody()->getGravity().y(), -19.62f);
    // Changing gravity must reach a body that already exists, not only bodies made later.
    sim->setGravity(Vec3(1, -5, 0));
    EXPECT_FLOAT_EQ(box->getBody()->getGravity().x(), 1.0f);
    EXPECT_FLOAT_EQ(box->getBody()->getGravity().y(), -5.0f);
    // The simulator also reports the new value through its own Vec3.
    EXPECT_FLOAT_EQ(sim->getGravity().y, -5.0f);
    // The fixed body stands for the world and is never in it.
    EXPECT_EQ(sim->getFixedBody().getInvMass(), 0.0f);
    // No broadphase handle means it was never added to the dynamics world; zero inverse mass makes
    // it immovable.
    EXPECT_EQ(sim->getFixedBody().getBroadphaseHandle(), nullptr);
}

// A space from another simulator is refused with one warning per call: creation falls back to the
// root space, while setSpace leaves the solid where it is.
TEST(WorldConstructionTest, SpacesAreRecordsThatRefuseForeignParentsAndSolids) {
    auto sim = makeBulletSimulator();
    auto other = makeBulletSimulator();
    Space* foreign = other->createSpace();
    Space* mine = sim->createSpace();
    Solid* s = nullptr;
    // The calls' printed output is gathered so that the exact warnings and their order can be
    // compared below.
    const std::string out = pelktest::captured([&] {
        // The true first argument makes this solid static; its foreign parent is replaced by the
        // root space.
        s = sim->createSolid(true, Matrix44(), foreign);
        sim->createSpace(foreign);
        // Both refused moves keep the solid in the root space, which is why getSpace still reads
        // null afterwards.
        s->setSpace(foreign);
        s->setSpace(nullptr);
    });
    EXPECT_EQ(out,
              "Warning in pelk::BulletSimulator::createSolid: Space does not belong to this "
              "Simulator; using the root space\n"
              "Warning in pelk::BulletSimulator::createSpace: Space does not belong to this "
              "Simulator; using the root space\n"
              "Warning in pelk::BulletSolid::setSpace: Space belongs to another Simulator; the "
              "solid stays where it is\n"
              "Warning in pelk::BulletSolid::setSpace: No space given; the solid stays where it "
              "is\n");
    // The root space reads back as null from getSpace.
    EXPECT_EQ(static_cast<BulletSolid*>(s)->getSpace(), nullptr);
    s->setSpace(mine);
    EXPECT_EQ(static_cast<const Space*>(static_cast<BulletSolid*>(s)->getSpace()), mine);
    // Two spaces: mine and the one whose foreign parent was replaced. The root space is not
    // counted, and the foreign space belongs to the other simulator.
    EXPECT_EQ(sim->getNumSpaces(), 2u);
}

// One row of the sleep table: the tendency to set and the enabled flag, velocity threshold and
// rest time it should produce.
struct SleepCase {
    const char* name;
    float tendency;
    bool enabled;
    float threshold;
    float restTime;  // at a step of 0.01
};

class SleepTendencyTest : public testing::TestWithParam<SleepCase> {};

// ODE's rule in Bullet's terms: a body slower than the threshold for the rest
// time (so many steps, and at least so many seconds) falls asleep.
TEST_P(SleepTendencyTest, MapsOntoThresholdsAndARestTime) {
    const SleepCase& c = GetParam();
    auto sim = makeBulletSimulator();
    BulletSolid* box = dynamicBox(*sim);
    // The tendency is set after the box exists, so the thresholds must reach bodies already in the
    // world.
    sim->setSleepTendency(c.tendency);
    const BulletSleepRule rule = sim->getSleepRule();
    EXPECT_EQ(rule.enabled, c.enabled);
    EXPECT_FLOAT_EQ(rule.threshold, c.threshold);
    // NEAR rather than FLOAT_EQ, since the rest time is a number of steps times the step size and
    // need not be exact in float.
    EXPECT_NEAR(rule.restTime, c.restTime, 1e-6f);
    // Linear and angular thresholds share one value, which is 0.2 times the tendency in every row.
    EXPECT_FLOAT_EQ(box->getBody()->getLinearSleepingThreshold(), c.threshold);
    EXPECT_FLOAT_EQ(box->getBody()->getAngularSleepingThreshold(), c.threshold);
    // Solids made later get the same thresholds.
    EXPECT_FLOAT_EQ(dynamicBox(*sim, 5)->getBody()->getLinearSleepingThreshold(), c.threshold);
    EXPECT_FLOAT_EQ(sim->getSleepTendency(), c.tendency);
}

// At a step of 0.01 the rest times are 60, 30, 45 and 1 steps for tendencies 0, 0.5, 0.25 and 1.
// The count falls as the tendency rises and never drops below one step, while tendency 0 turns
// sleeping off and gives threshold 0.
INSTANTIATE_TEST_SUITE_P(Sleep, SleepTendencyTest,
                         testing::Values(SleepCase{"Never", 0.0f, false, 0.0f, 0.6f},
                                         SleepCase{"Half", 0.5f, true, 0.1f, 0.3f},
                                         SleepCase{"Quarter", 0.25f, true, 0.05f, 0.45f},
                                         SleepCase{"Soonest", 1.0f, true, 0.2f, 0.01f}),
                         [](const testing::TestParamInfo<SleepCase>& info) {
                             // The row's name becomes the test's suffix, e.g.
                             // Sleep/SleepTendencyTest.MapsOntoThresholdsAndARestTime/Half.
                             return info.param.name;
                         });

// No tendency is set, so the default step count applies; the rest time is worked out again when
// the step size changes.
TEST(SleepTendencyTest, RestTimeFollowsTheStepSize) {
    auto sim = makeBulletSimulator(0.02f);
    EXPECT_NEAR(sim->getSleepRule().restTime, 0.6f, 1e-6f);  // 30 steps of 0.02
    // At 0.005 the same 30 steps would give 0.15 s, which is under the 0.2 s floor, so 0.2 is
    // expected.
    sim->setStepSize(0.005f);
    EXPECT_NEAR(sim->getSleepRule().restTime, 0.2f, 1e-6f);  // at least 0.2 seconds
}

// Checks the sleep rule in a live world: with tendency 1 the threshold is 0.2 and the rest time
// one step.
TEST(SleepTendencyTest, RestingBoxFallsAsleepAfterTheRestTimeAndNotBefore) {
    auto sim = makeBulletSimulator();
    sim->setSleepTendency(1.0f);  // one step of rest
    BulletSolid* box = dynamicBox(*sim);
    // Zero gravity keeps the velocity exactly as set, so only the set speeds decide whether the
    // box sleeps.
    sim->setGravity(Vec3());
    box->setWorldLinearVelocity(Vec3(0.5f, 0, 0));
    sim->advance(0.01f);
    // 0.5 is above the 0.2 threshold, so the box stays awake after a step.
    EXPECT_FALSE(box->isAsleep());
    box->setWorldLinearVelocity(Vec3(0.1f, 0, 0));  // below 0.2
    sim->advance(0.01f);
    // One slow step would only match the one-step rest time; the test allows a second before
    // expecting sleep.
    sim->advance(0.01f);
    EXPECT_TRUE(box->isAsleep());
    // Falling asleep zeroes the velocity, so the 0.1 set before does not survive.
    EXPECT_FLOAT_EQ(box->getWorldLinearVelocity().x, 0.0f);
}

// One row of the quality table: the quality to set, the iterations and whether the MLCP solver
// should be in use.
struct QualityCase {
    const char* name;
    SolverQuality quality;
    int iterations;
    bool exact;
};

class SolverQualityTest : public testing::TestWithParam<QualityCase> {};

TEST_P(SolverQualityTest, SelectsSolverAndIterations) {
    const QualityCase& c = GetParam();
    auto sim = makeBulletSimulator();
    sim->setSolverQuality(c.quality);
    // Iterations are read from the world's solver info, where setSolverQuality must write them.
    EXPECT_EQ(sim->getWorld()->getSolverInfo().m_numIterations, c.iterations);
    EXPECT_EQ(sim->usesExactSolver(), c.exact);
    // The solver type shows that the world's constraint solver is actually swapped, not only the
    // flag.
    EXPECT_EQ(sim->getWorld()->getConstraintSolver()->getSolverType(),
              c.exact ? BT_MLCP_SOLVER : BT_SEQUENTIAL_IMPULSE_SOLVER);
    EXPECT_EQ(sim->getSolverQuality(), c.quality);
}

// Iterations double per level, from 5 to 40. EXACT swaps the solver but keeps Medium's 20, and the
// out-of-range value 7 leaves every default in place, including the reported quality.
INSTANTIATE_TEST_SUITE_P(
    Quality, SolverQualityTest,
    testing::Values(QualityCase{"Lowest", QUALITY_LOWEST, 5, false},
                    QualityCase{"Low", QUALITY_LOW, 10, false},
                    QualityCase{"Medium", QUALITY_MEDIUM, 20, false},
                    QualityCase{"High", QUALITY_HIGH, 40, false},
                    QualityCase{"ExactKeepsTheIterations", QUALITY_EXACT, 20, true},
                    QualityCase{"UnknownChangesNothing", static_cast<SolverQuality>(7), 20, false}),
    [](const testing::TestParamInfo<QualityCase>& info) { return info.param.name; });

// Leaving EXACT must restore the iterative solver and the new level's iterations together.
TEST(SolverQualityTest, ExactThenLowestReturnsToTheIterativeSolver) {
    auto sim = makeBulletSimulator();
    sim->setSolverQuality(QUALITY_EXACT);
    sim->setSolverQuality(QUALITY_LOWEST);
    EXPECT_FALSE(sim->usesExactSolver());
    // Lowest gives its own 5 iterations, not the 20 that EXACT kept.
    EXPECT_EQ(sim->getWorld()->getSolverInfo().m_numIterations, 5);
}

// Checks that the MLCP solver still stops a box on a plane.
TEST(SolverQualityTest, ExactSolverStillSimulatesAndHonoursTheContactRules) {
    auto sim = makeBulletSimulator();
    sim->setSolverQuality(QUALITY_EXACT);
    Solid* ground = sim->createSolid(true, Matrix44());
    // Normal (0, 1, 0) and offset 0 put the plane on y = 0.
    float abcd[4] = {0, 1, 0, 0};
    ground->addPlane(abcd, defaultMaterial);
    // The box starts 2 above the plane and falls for 100 steps of 0.01, one simulated second.
    BulletSolid* box = dynamicBox(*sim, 2);
    for (int i = 0; i < 100; ++i) {
        sim->advance(0.01f);
    }
    // The box should end with its centre 0.5 above the plane, to within 0.01, neither sunk in nor
    // bounced off.
    EXPECT_NEAR(box->getPosition().y, 0.5f, 0.01f);
}

// rule is the layer's surface, approach the closing speed passed to markPoint, and friction and
// restitution the values the point should then hold.
struct SurfaceCase {
    const char* name;
    ContactSurface rule;
    float approach;
    float friction;
    float restitution;
};

// What Bullet keeps of the layer's surface: error reduction and softness per
// point, friction as a Coulomb coefficient, and the bounce only at points
// that close in faster than the surface's bounce speed.
class ContactSurfaceTest : public testing::TestWithParam<SurfaceCase> {};

TEST_P(ContactSurfaceTest, TranslatesTheLayersSurface) {
    const SurfaceCase& c = GetParam();
    // A point 0.01 deep with normal +y; its positions stay zero, since only surface fields are
    // checked.
    btManifoldPoint point(btVector3(), btVector3(), btVector3(0, 1, 0), -0.01f);
    // BOTH is passed here; the push is tested on its own further down.
    BulletContactRules::markPoint(point, c.rule, ContactPush::BOTH, c.approach);
    // Exact equality, since erp and cfm are expected to pass through unchanged.
    EXPECT_EQ(point.m_contactERP, c.rule.erp);
    EXPECT_EQ(point.m_contactCFM, c.rule.cfm);
    // FLOAT_EQ, since the expected friction is a product from the table.
    EXPECT_FLOAT_EQ(point.m_combinedFriction, c.friction);
    // Restitution is either the surface's bounce or exactly 0, so exact equality holds.
    EXPECT_EQ(point.m_combinedRestitution, c.restitution);
    // Rolling and spinning friction are zeroed, so only Coulomb friction acts at the point.
    EXPECT_EQ(point.m_combinedRollingFriction, 0.0f);
    EXPECT_EQ(point.m_combinedSpinningFriction, 0.0f);
    // Without these flags Bullet ignores the per-point ERP and CFM and uses the solver's global
    // values.
    EXPECT_NE(point.m_contactPointFlags & BT_CONTACT_FLAG_HAS_CONTACT_ERP, 0);
    EXPECT_NE(point.m_contactPointFlags & BT_CONTACT_FLAG_HAS_CONTACT_CFM, 0);
}

// Erp 0.55 and cfm 1e-8, as the translation test reads them back. With the third field false, the
// expected friction is 0.25 × 170 in every row that uses it, and the bounce 0.5 appears only above
// an approach of 5.
const ContactSurface kHalfBounce{0.55f, 1e-8f, false, 0.25f, 0.5f, 5.0f};

// The first row expects friction 1e6 and restitution 1 at an approach of only 0.01, above its
// bounce speed of 0. The others place approaches of 1, 4.5, 5 and 5.5 around the bounce speed 5,
// and only 5.5, strictly faster, bounces.
INSTANTIATE_TEST_SUITE_P(
    Materials, ContactSurfaceTest,
    testing::Values(
        SurfaceCase{"UnlimitedFriction", ContactSurface{0.9f, 1e-8f, true, 1.0f, 1.0f, 0.0f}, 0.01f,
                    1e6f, 1.0f},
        SurfaceCase{"FrictionPerUnitOfTheProduct", kHalfBounce, 1.0f, 0.25f * 170.0f, 0.0f},
        SurfaceCase{"BounceAboveItsSpeed", kHalfBounce, 5.5f, 0.25f * 170.0f, 0.5f},
        SurfaceCase{"NoBounceAtItsSpeed", kHalfBounce, 5.0f, 0.25f * 170.0f, 0.0f},
        SurfaceCase{"NoBounceBelowItsSpeed", kHalfBounce, 4.5f, 0.25f * 170.0f, 0.0f}),
    [](const testing::TestParamInfo<SurfaceCase>& info) { return info.param.name; });

// Checks that a point records which bodies its contact pushes and that pushOf reads it back from
// the manifold.
TEST(ContactSurfaceTest, ThePushAPointCarriesIsReadBackAndReplaced) {
    btPersistentManifold manifold;
    btManifoldPoint point(btVector3(), btVector3(), btVector3(0, 1, 0), -0.01f);
    manifold.addManifoldPoint(point);
    // A freshly added point reports BOTH before markPoint has written anything to it.
    EXPECT_EQ(BulletContactRules::pushOf(manifold), ContactPush::BOTH);
    for (ContactPush push : {ContactPush::FIRST_ONLY, ContactPush::SECOND_ONLY, ContactPush::NONE,
                             ContactPush::BOTH}) {
        // Each markPoint overwrites the last push, and the loop ends back at BOTH, so replacement
        // is checked in both directions.
        BulletContactRules::markPoint(manifold.getContactPoint(0), ContactSurface{}, push, 0.0f);
        EXPECT_EQ(BulletContactRules::pushOf(manifold), push);
    }
    manifold.clearManifold();
    // With no points left nothing carries a push, and pushOf reports NONE.
    EXPECT_EQ(BulletContactRules::pushOf(manifold), ContactPush::NONE);
}

}  // namespace
