// World settings as ODE holds them: construction, sleep tendency, solver
// quality and the layer's contact surface in ODE's terms.

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "pelk/blueprint/Blueprint.h"
#include "pelk/ode/ODESimulator.h"
#include "pelk/ode/ODESolid.h"
#include "pelk/ode/ODESpace.h"
#include "support/PelkTestSupport.h"

using namespace pelk;

namespace {

// Builds an ODESimulator directly and checks world settings as ODE stores them: construction
// defaults, hash root space and nested simple spaces, space ownership checks on solids and
// blueprints, how the sleep tendency maps onto ODE's auto-disable values, how solver quality
// selects the stepper and iteration count, and how a ContactSurface becomes ODE surface
// parameters. The last tests build through the factory to check the root-space kind chosen from
// options or from PELK_SPACE, and round-trip the root-space names.
std::unique_ptr<ODESimulator> makeODESimulator() {
    return std::make_unique<ODESimulator>(Vec3(0, -19.62f, 0), 0.0167f);
}

TEST(WorldConstructionTest, WorldRootSpaceAndContactsAreSetUp) {
    auto sim = makeODESimulator();
    dWorldID world = sim->getWorldID();
    ASSERT_NE(world, nullptr);
    dVector3 g;
    dWorldGetGravity(world, g);
    // Both sides are the float value widened to double, so an exact comparison holds.
    EXPECT_DOUBLE_EQ(g[1], static_cast<double>(-19.62f));
    EXPECT_DOUBLE_EQ(dWorldGetContactMaxCorrectingVel(world), 40.0);
    EXPECT_DOUBLE_EQ(dWorldGetContactSurfaceLayer(world), static_cast<double>(0.001f));
    // 20 iterations and QuickStep go with the default QUALITY_MEDIUM; see the quality cases below.
    EXPECT_EQ(dWorldGetQuickStepNumIterations(world), 20);
    EXPECT_TRUE(sim->usesQuickStep());
    EXPECT_EQ(sim->getSolverQuality(), QUALITY_MEDIUM);
    // ODE's own ERP and CFM stay as ODE sets them.
    EXPECT_DOUBLE_EQ(dWorldGetERP(world), 0.2);
    EXPECT_DOUBLE_EQ(dWorldGetCFM(world), 1e-10);

    // A hash space with cells from 2^-5 to 2^9 units: the kind whose order of
    // pairs the shipped worlds were made with (sweep and prune is an option).
    EXPECT_EQ(dSpaceGetClass(sim->getRootSpaceID()), dHashSpaceClass);
    // Initialized before the query so a failed read shows as 0, not garbage.
    int minLevel = 0;
    int maxLevel = 0;
    dHashSpaceGetLevels(sim->getRootSpaceID(), &minLevel, &maxLevel);
    EXPECT_EQ(minLevel, -5);
    EXPECT_EQ(maxLevel, 9);
}

TEST(WorldConstructionTest, NestedSpacesAreSimpleSpacesInTheirParent) {
    auto sim = makeODESimulator();
    // A space created without a parent goes into the root space; a nested one goes into the given
    // parent, and both are simple spaces.
    Space* outer = sim->createSpace();
    Space* inner = sim->createSpace(outer);
    dSpaceID outerID = static_cast<ODESpace*>(outer)->getSpaceID();
    dSpaceID innerID = static_cast<ODESpace*>(inner)->getSpaceID();
    EXPECT_EQ(dSpaceGetClass(outerID), dSimpleSpaceClass);
    EXPECT_EQ(dGeomGetSpace(reinterpret_cast<dGeomID>(outerID)), sim->getRootSpaceID());
    EXPECT_EQ(dGeomGetSpace(reinterpret_cast<dGeomID>(innerID)), outerID);
    // Two created spaces give a count of 2, so the root space is not counted.
    EXPECT_EQ(sim->getNumSpaces(), 2u);
}

TEST(WorldConstructionTest, ForeignSpaceFallsBackToTheRootSpace) {
    auto sim = makeODESimulator();
    auto other = makeODESimulator();
    Space* foreign = other->createSpace();
    Solid* s = nullptr;
    const std::string out =
        pelktest::captured([&] { s = sim->createSolid(true, Matrix44(), foreign); });
    EXPECT_EQ(out,
              "Warning in pelk::ODESimulator::createSolid: Space does not belong to this "
              "Simulator; using the root space\n");
    EXPECT_EQ(static_cast<ODESolid*>(s)->getSpaceID(), sim->getRootSpaceID());
}

TEST(WorldConstructionTest, SolidRefusesAForeignOrMissingSpace) {
    auto sim = makeODESimulator();
    auto other = makeODESimulator();
    Space* foreign = other->createSpace();
    Space* mine = sim->createSpace();
    auto* s = static_cast<ODESolid*>(sim->createSolid(false, Matrix44()));
    s->addSphere(0.5f, Matrix44(), defaultMaterial);
    // Two refused moves print one line each, in call order, and the solid stays in the root space.
    const std::string out = pelktest::captured([&] {
        s->setSpace(foreign);
        s->setSpace(nullptr);
    });
    EXPECT_EQ(out,
              "Warning in pelk::ODESolid::setSpace: Space belongs to another Simulator; the "
              "solid stays where it is\n"
              "Warning in pelk::ODESolid::setSpace: No space given; the solid stays where it "
              "is\n");
    EXPECT_EQ(s->getSpaceID(), sim->getRootSpaceID());
    s->setSpace(mine);
    const dSpaceID mineID = static_cast<ODESpace*>(mine)->getSpaceID();
    EXPECT_EQ(s->getSpaceID(), mineID);
    EXPECT_EQ(dGeomGetSpace(s->getShapes().at(0)->placedGeom()), mineID);
    // Shapes added later go into the solid's space too.
    s->addBox(Vec3(1, 1, 1), pelktest::at(1, 0, 0), defaultMaterial);
    EXPECT_EQ(dGeomGetSpace(s->getShapes().at(1)->placedGeom()), mineID);
    // The other simulator is destroyed before stepping, which must not affect sim, since the
    // foreign space was never used.
    other.reset();
    sim->advance(0.1f);
}

TEST(WorldConstructionTest, BlueprintSpaceHoldsEveryShapeOfItsSolids) {
    auto sim = makeODESimulator();
    Blueprint bp;
    SolidData d;
    d.name = "a";
    ShapeData box;
    box.type = BOX_SHAPE;
    box.dimensions = Vec3(1, 1, 1);
    d.shapes.push_back(box);
    ShapeData sphere;
    sphere.type = SPHERE_SHAPE;
    sphere.radius = 0.5f;
    sphere.offset.translate(0, 1, 0);
    d.shapes.push_back(sphere);
    bp.addSolid(d);
    // addSpace groups solid "a" into a space of its own, which must not be the root space.
    bp.addSpace({"a"});
    const BlueprintInstance inst = sim->instantiateBlueprint(bp);
    auto* solid = static_cast<ODESolid*>(inst.getSolidEntry("a").solid);
    ASSERT_NE(solid->getSpaceID(), sim->getRootSpaceID());
    ASSERT_EQ(solid->getShapes().size(), 2u);
    // Every shape moved with its solid, the wrapped one too.
    for (const ODEShapeData* shape : solid->getShapes()) {
        EXPECT_EQ(dGeomGetSpace(shape->placedGeom()), solid->getSpaceID());
    }
}

// tendency is the layer value; the remaining fields are the ODE auto-disable values it should
// produce.
struct SleepCase {
    const char* name;
    float tendency;
    int flag;
    double threshold;
    int steps;
    double time;
};

class SleepTendencyTest : public testing::TestWithParam<SleepCase> {};

TEST_P(SleepTendencyTest, MapsOntoODEAutoDisable) {
    const SleepCase& c = GetParam();
    auto sim = makeODESimulator();
    sim->setSleepTendency(c.tendency);
    dWorldID world = sim->getWorldID();
    // ODE answers with its flag bit, not with 1.
    EXPECT_EQ(dWorldGetAutoDisableFlag(world) != 0, c.flag != 0);
    EXPECT_NEAR(dWorldGetAutoDisableLinearThreshold(world), c.threshold, 1e-7);
    EXPECT_NEAR(dWorldGetAutoDisableAngularThreshold(world), c.threshold, 1e-7);
    EXPECT_EQ(dWorldGetAutoDisableSteps(world), c.steps);
    EXPECT_NEAR(dWorldGetAutoDisableTime(world), c.time, 1e-7);
    EXPECT_FLOAT_EQ(sim->getSleepTendency(), c.tendency);
}

// The rows fit a threshold of 0.2 × tendency and a time of 0.4 × (1 − tendency), e.g. 0.1 gives
// 0.02 and 0.36; steps fit 60 × (1 − tendency), with 1 rather than 0 at tendency 1, and tendency 0
// turns the flag off.
INSTANTIATE_TEST_SUITE_P(Sleep, SleepTendencyTest,
                         testing::Values(SleepCase{"Never", 0.0f, 0, 0.0, 60, 0.4},
                                         SleepCase{"Half", 0.5f, 1, 0.1, 30, 0.2},
                                         SleepCase{"Soonest", 1.0f, 1, 0.2, 1, 0.0},
                                         SleepCase{"Little", 0.1f, 1, 0.02, 54, 0.36}),
                         [](const testing::TestParamInfo<SleepCase>& info) {
                             return info.param.name;
                         });

// The constructor applies tendency 0.5, so the world starts with auto-disable on and 30 steps.
TEST(SleepTendencyTest, ConstructionUsesHalf) {
    auto sim = makeODESimulator();
    EXPECT_NE(dWorldGetAutoDisableFlag(sim->getWorldID()), 0);
    EXPECT_EQ(dWorldGetAutoDisableSteps(sim->getWorldID()), 30);
    EXPECT_FLOAT_EQ(sim->getSleepTendency(), 0.5f);
}

struct QualityStep {
    SolverQuality quality;
    bool quick;
    int iterations;
};

// Qualities are applied in order, each checked before the next, so a case can show what a step
// keeps from the previous one.
struct QualityCase {
    const char* name;
    std::vector<QualityStep> steps;
};

class SolverQualityTest : public testing::TestWithParam<QualityCase> {};

TEST_P(SolverQualityTest, SelectsStepperAndIterations) {
    auto sim = makeODESimulator();
    for (const QualityStep& step : GetParam().steps) {
        sim->setSolverQuality(step.quality);
        EXPECT_EQ(sim->usesQuickStep(), step.quick);
        EXPECT_EQ(dWorldGetQuickStepNumIterations(sim->getWorldID()), step.iterations);
        EXPECT_EQ(sim->getSolverQuality(), step.quality);
    }
}

// Lowest, low and high give QuickStep with 5, 10 and 40 iterations; exact switches to the other
// stepper and leaves the count as it was; the out-of-range value 7 is only recorded, keeping the
// previous stepper and count.
INSTANTIATE_TEST_SUITE_P(
    Quality, SolverQualityTest,
    testing::Values(
        QualityCase{"Lowest", {{QUALITY_LOWEST, true, 5}}},
        QualityCase{"Low", {{QUALITY_LOW, true, 10}}},
        QualityCase{"High", {{QUALITY_HIGH, true, 40}}},
        QualityCase{"ExactKeepsIterations", {{QUALITY_EXACT, false, 20}}},
        QualityCase{"ExactThenLowest", {{QUALITY_EXACT, false, 20}, {QUALITY_LOWEST, true, 5}}},
        QualityCase{"UnknownOnlyRecorded",
                    {{QUALITY_HIGH, true, 40}, {static_cast<SolverQuality>(7), true, 40}}},
        QualityCase{"UnknownAfterExact",
                    {{QUALITY_EXACT, false, 20}, {static_cast<SolverQuality>(7), false, 20}}}),
    [](const testing::TestParamInfo<QualityCase>& info) { return info.param.name; });

// Under the exact stepper a ball dropped from y 3 still comes to rest on the box near y 1.
TEST(SolverQualityTest, ExactStepperStillSimulates) {
    auto sim = makeODESimulator();
    sim->setSolverQuality(QUALITY_EXACT);
    Solid* ground = sim->createSolid(true, Matrix44());
    ground->addBox(Vec3(10, 1, 10), Matrix44(), defaultMaterial);
    Solid* ball = pelktest::makeBall(*sim, 0, 3, 0);
    for (int i = 0; i < 30; ++i) {
        sim->advance(0.1f);
    }
    EXPECT_NEAR(ball->getPosition().y, 1.0f, 0.05f);
}

struct SurfaceCase {
    const char* name;
    ContactSurface rule;
    double mu;
};

// What ODE keeps of the layer's surface: the values as they are, in ODE's
// soft contact with bounce, and friction as a force limit per contact.
class ContactSurfaceTest : public testing::TestWithParam<SurfaceCase> {};

TEST_P(ContactSurfaceTest, TranslatesTheLayersSurface) {
    const SurfaceCase& c = GetParam();
    const dSurfaceParameters s = ODESimulator::contactSurface(c.rule);
    EXPECT_EQ(s.mode, dContactBounce | dContactSoftERP | dContactSoftCFM);
    // Pins the combined mode as a number as well as the OR of the three flags.
    EXPECT_EQ(s.mode, 0x1C);
    // Exact comparison: the layer's values are converted to dReal, not rescaled.
    EXPECT_EQ(s.soft_erp, static_cast<dReal>(c.rule.erp));
    EXPECT_EQ(s.soft_cfm, static_cast<dReal>(c.rule.cfm));
    EXPECT_EQ(s.mu, c.mu);
    EXPECT_EQ(s.bounce, static_cast<dReal>(c.rule.bounce));
    EXPECT_EQ(s.bounce_vel, static_cast<dReal>(c.rule.bounceSpeed));
}

// Friction becomes mu: the limited rule gives 250, the rule with no friction gives 0 and the
// unlimited rule gives dInfinity.
INSTANTIATE_TEST_SUITE_P(
    Surfaces, ContactSurfaceTest,
    testing::Values(
        SurfaceCase{"LimitedFriction", ContactSurface{0.55f, 1e-8f, false, 0.25f, 0.5f, 5.0f}, 250},
        SurfaceCase{"NoFriction", ContactSurface{0.2f, 1e-8f, false, 0.0f, 0.0f, 10.0f}, 0},
        SurfaceCase{"UnlimitedFriction", ContactSurface{0.9f, 1e-8f, true, 1.0f, 1.0f, 0.0f},
                    dInfinity}),
    [](const testing::TestParamInfo<SurfaceCase>& info) { return info.param.name; });

// The root space a simulator gets through the factory: hash unless the
// options, or PELK_SPACE for the programs and the tool, name another kind.
struct RootSpaceCase {
    const char* name;
    // Null means the variable is unset for the case.
    const char* environment;  // PELK_SPACE; null: unset
    bool fromOptions;         // the kind given in the options instead
    RootSpace optionsKind;
    int expectedClass;
    const char* expectedOutput;
};

// Gives Google Test the case's name when printing the parameter, instead of its raw bytes.
void PrintTo(const RootSpaceCase& c, std::ostream* out) {
    *out << c.name;
}

class RootSpaceOptionTest : public testing::TestWithParam<RootSpaceCase> {
protected:
    // Unsets PELK_SPACE after each case so that no later test reads a value left by this one.
    void TearDown() override { unsetenv("PELK_SPACE"); }
};

TEST_P(RootSpaceOptionTest, FactoryBuildsTheKindAsked) {
    const RootSpaceCase& c = GetParam();
    if (c.environment != nullptr) {
        setenv("PELK_SPACE", c.environment, 1);
    } else {
        unsetenv("PELK_SPACE");
    }
    // Capture starts before fromEnvironment so that its warning about an unknown name is part of
    // the checked output.
    testing::internal::CaptureStdout();
    SimulatorOptions options = SimulatorOptions::fromEnvironment();
    options.engine = ENGINE_ODE;
    // The options' kind is set after the environment is read, so it overrides PELK_SPACE.
    if (c.fromOptions) {
        options.rootSpace = c.optionsKind;
    }
    std::unique_ptr<Simulator> sim = makeSimulator(Vec3(), 0.01f, options);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, c.expectedOutput);
    auto* ode = dynamic_cast<ODESimulator*>(sim.get());
    ASSERT_NE(ode, nullptr);
    EXPECT_EQ(dSpaceGetClass(ode->getRootSpaceID()), c.expectedClass);
}

// Names from PELK_SPACE are matched in any case, e.g. "QuadTree"; an unknown name prints one
// warning and falls back to hash.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RootSpaceOptionTest,
    testing::Values(
        RootSpaceCase{"DefaultIsHash", nullptr, false, RootSpace::HASH, dHashSpaceClass, ""},
        RootSpaceCase{"EnvironmentSap", "sap", false, RootSpace::HASH, dSweepAndPruneSpaceClass,
                      ""},
        RootSpaceCase{"EnvironmentInAnyCase", "QuadTree", false, RootSpace::HASH,
                      dQuadTreeSpaceClass, ""},
        RootSpaceCase{"OptionsSap", nullptr, true, RootSpace::SWEEP_AND_PRUNE,
                      dSweepAndPruneSpaceClass, ""},
        RootSpaceCase{"UnknownNameWarnsAndGivesHash", "octree", false, RootSpace::HASH,
                      dHashSpaceClass,
                      "Warning in pelk::rootSpaceFromEnvironment: Unknown root space \"octree\" "
                      "in PELK_SPACE; using hash (accepted: hash, sap, quadtree)\n"}),
    [](const testing::TestParamInfo<RootSpaceCase>& info) { return info.param.name; });

TEST(RootSpaceNameTest, NamesGoBothWays) {
    for (RootSpace kind : {RootSpace::HASH, RootSpace::SWEEP_AND_PRUNE, RootSpace::QUAD_TREE}) {
        RootSpace read = RootSpace::HASH;
        EXPECT_TRUE(rootSpaceFromName(rootSpaceName(kind), read)) << rootSpaceName(kind);
        EXPECT_EQ(read, kind);
    }
    // Starts from QUAD_TREE rather than HASH so that a failed lookup that wrote hash would be
    // caught.
    RootSpace unchanged = RootSpace::QUAD_TREE;
    EXPECT_FALSE(rootSpaceFromName("sweep", unchanged));
    EXPECT_EQ(unchanged, RootSpace::QUAD_TREE);
}

}  // namespace
