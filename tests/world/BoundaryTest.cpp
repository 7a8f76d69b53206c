// Nothing non-finite reaches the engine from the layer: each such value is
// refused with one warning line and the engine keeps what it had. Without
// these checks ODE either stops the program in its own checks or carries NaN
// into the next collision pass, which stops it there; Bullet carries it on
// until every pose is lost.

#include <functional>
#include <limits>

#include "pelk/world/EngineSolid.h"
#include "support/PelkTestSupport.h"

using namespace pelk;
using pelktest::makeQuietSimulator;

namespace {

// Checks that non-finite or invalid values given to Solid and Simulator are refused with a single
// line of output, leaving the engine as it was. Each BoundaryCase holds an action and the parts of
// its expected line. The parameterized test sets a ball on a ground box, records engine-side
// position, velocities, mass and inertia through the pelktest accessors, runs the action with
// output captured, and requires the exact line, bit-identical engine values and unchanged gravity;
// ten further steps must then settle the ball normally. Two more tests cover non-finite values
// given when a solid or simulator is created.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// act receives both the simulator and the ball, because some cases act on the simulator and not on
// the solid.
struct BoundaryCase {
    const char* name;
    std::function<void(Simulator&, Solid&)> act;
    // The line without its class: "Warning in " + origin(where) + ": " + text.
    const char* severity;
    // Left null when the engine under test has nothing to refuse for the action.
    const char* where;
    const char* text;
};

// The line a case expects on the engine under test; empty when the engine
// has nothing to refuse.
std::string expectedLine(const BoundaryCase& c) {
    // In that case the captured output must be empty.
    if (c.where == nullptr) {
        return "";
    }
    // For the Gravity row this gives "Warning in " + origin("Simulator::setGravity") + ":
    // Non-finite gravity ignored\n".
    return std::string(c.severity) + " in " + pelktest::origin(c.where) + ": " + c.text + "\n";
}

class NonFiniteInputTest : public testing::TestWithParam<BoundaryCase> {};

// A ball resting on a box: after the refused call the scene goes on exactly
// as before, with a finite pose and the same velocities in the engine.
TEST_P(NonFiniteInputTest, IsRefusedWithAWarningAndTheEngineKeepsItsState) {
    const BoundaryCase& c = GetParam();
    // Gravity of -10 gives the ball a known rest height, and is checked again after the action.
    auto sim = makeQuietSimulator(Vec3(0, -10, 0));
    Solid* ground = sim->createSolid(true, Matrix44());
    ground->addBox(Vec3(10, 1, 10), Matrix44(), defaultMaterial);
    Solid* ball = pelktest::makeBall(*sim, 0, 2, 0);
    ball->setWorldLinearVelocity(Vec3(1, 0, 0));
    ball->setWorldAngularVelocity(Vec3(0, 10, 0));
    // A zero-length step lets the layer hand the velocities set above to the engine before its
    // values are read; the TransformPushedByAdvance row relies on the same push.
    sim->advance(0.0f);
    const pelktest::EngineVec pos = pelktest::enginePosition(ball);
    // Only the components that were set to non-zero values above are recorded, so a change by the
    // action would show in them.
    const double vel = pelktest::engineLinearVelocity(ball).x;
    const double ang = pelktest::engineAngularVelocity(ball).y;
    const double mass = pelktest::engineMass(ball);
    const double inertia = pelktest::engineInertia(ball).x;

    const std::string out = pelktest::captured([&] { c.act(*sim, *ball); });
    EXPECT_EQ(out, expectedLine(c));
    const pelktest::EngineVec p = pelktest::enginePosition(ball);
    // Exact comparison: a refused call must leave the engine values unchanged, not merely close.
    EXPECT_DOUBLE_EQ(p.x, pos.x);
    EXPECT_DOUBLE_EQ(p.y, pos.y);
    EXPECT_DOUBLE_EQ(p.z, pos.z);
    EXPECT_DOUBLE_EQ(pelktest::engineLinearVelocity(ball).x, vel);
    EXPECT_DOUBLE_EQ(pelktest::engineAngularVelocity(ball).y, ang);
    EXPECT_DOUBLE_EQ(pelktest::engineMass(ball), mass);
    EXPECT_DOUBLE_EQ(pelktest::engineInertia(ball).x, inertia);
    EXPECT_FLOAT_EQ(sim->getGravity().y, -10.0f);

    // Ten steps of 0.1 make one second, enough for the ball to settle on the box.
    for (int i = 0; i < 10; ++i) {
        sim->advance(0.1f);
    }
    EXPECT_TRUE(std::isfinite(ball->getPosition().x));
    // The box's top face is at 0.5, and the ball is expected to settle with its centre near y = 1.
    EXPECT_NEAR(ball->getPosition().y, 1.0f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, NonFiniteInputTest,
    testing::Values(
        BoundaryCase{"WorldLinearVelocity",
                     [](Simulator&, Solid& s) { s.setWorldLinearVelocity(Vec3(kNaN, 0, 0)); },
                     "Warning", "Solid::setWorldLinearVelocity", "Non-finite velocity ignored"},
        BoundaryCase{"BodyLinearVelocity",
                     [](Simulator&, Solid& s) { s.setBodyLinearVelocity(Vec3(0, kInf, 0)); },
                     "Warning", "Solid::setBodyLinearVelocity", "Non-finite velocity ignored"},
        BoundaryCase{"WorldAngularVelocity",
                     [](Simulator&, Solid& s) { s.setWorldAngularVelocity(Vec3(0, 0, -kInf)); },
                     "Warning", "Solid::setWorldAngularVelocity", "Non-finite velocity ignored"},
        BoundaryCase{"BodyAngularVelocity",
                     [](Simulator&, Solid& s) { s.setBodyAngularVelocity(Vec3(kNaN, 0, 0)); },
                     "Warning", "Solid::setBodyAngularVelocity", "Non-finite velocity ignored"},
        BoundaryCase{"Position", [](Simulator&, Solid& s) { s.setPosition(0, kNaN, 0); }, "Warning",
                     "Solid::setPosition", "Non-finite position ignored"},
        BoundaryCase{"PositionPoint",
                     [](Simulator&, Solid& s) { s.setPosition(Point3(kInf, 0, 0)); }, "Warning",
                     "Solid::setPosition", "Non-finite position ignored"},
        BoundaryCase{"MassShift", [](Simulator&, Solid& s) { s.shiftMassCenter(Vec3(kNaN, 0, 0)); },
                     "Warning", "Solid::shiftMassCenter", "Non-finite shift ignored"},
        BoundaryCase{"FiniteRotationAxis",
                     [](Simulator&, Solid& s) { s.setFiniteRotationAxis(kNaN, 0, 0); }, "Warning",
                     // Bullet has no finite rotation axis: nothing to refuse.
                     pelktest::onBullet() ? nullptr : "Solid::setFiniteRotationAxis",
                     "Non-finite axis ignored"},
        BoundaryCase{"Gravity", [](Simulator& sim, Solid&) { sim.setGravity(Vec3(0, kNaN, 0)); },
                     "Warning", "Simulator::setGravity", "Non-finite gravity ignored"},
        BoundaryCase{"SleepTendency", [](Simulator& sim, Solid&) { sim.setSleepTendency(kNaN); },
                     "Warning", "Simulator::setSleepTendency", "Non-finite sleep tendency ignored"},
        BoundaryCase{"TransformPushedByAdvance",
                     [](Simulator& sim, Solid& s) {
                         // Writes into the transform the solid returns by reference, which
                         // setPosition never sees; the next advance passes it to
                         // applyTransformToEngine, the origin the expected line names.
                         s.getTransform()[13] = kNaN;
                         sim.advance(0.0f);
                     },
                     "Warning", "Solid::applyTransformToEngine",
                     "Non-finite transform ignored; the engine keeps the previous pose"},
        BoundaryCase{"ForceBypassingTheQueueCheck",
                     [](Simulator&, Solid& s) {
                         // Scaling a huge force for a partial step stays finite; a force
                         // that is already infinite is stopped at the engine's door too.
                         struct Door : EngineSolid {
                             using EngineSolid::applyForceToEngine;
                         };
                         // Door only makes the protected applyForceToEngine usable as a member
                         // pointer, so the force goes straight to the engine without the queue's
                         // check.
                         TimedForce f{WORLD_FORCE, -1.0f, Vec3(kInf, 0, 0), Point3()};
                         (static_cast<EngineSolid&>(s).*(&Door::applyForceToEngine))(f);
                     },
                     "Warning", "Solid::applyForceToEngine", "Non-finite force ignored"},
        BoundaryCase{
            "BoxOfNaNSize",
            [](Simulator&, Solid& s) { s.addBox(Vec3(1, kNaN, 1), Matrix44(), defaultMaterial); },
            "Error", "Solid::addBox",
            "Shape size must be a finite, non-negative number; ignoring Shape"},
        BoundaryCase{"NegativeSphere",
                     [](Simulator&, Solid& s) { s.addSphere(-1, Matrix44(), defaultMaterial); },
                     "Error", "Solid::addSphere",
                     "Shape size must be a finite, non-negative number; ignoring Shape"},
        BoundaryCase{
            "InfiniteCapsule",
            [](Simulator&, Solid& s) { s.addCapsule(1, kInf, Matrix44(), defaultMaterial); },
            "Error", "Solid::addCapsule",
            "Shape size must be a finite, non-negative number; ignoring Shape"},
        BoundaryCase{"NaNOffset",
                     [](Simulator&, Solid& s) {
                         // Puts NaN into one entry of an otherwise identity offset matrix.
                         Matrix44 offset;
                         offset[12] = kNaN;
                         s.addSphere(1, offset, defaultMaterial);
                     },
                     "Error", "Solid::addSphere", "Non-finite shape offset; ignoring Shape"},
        BoundaryCase{"NaNMaterial",
                     [](Simulator&, Solid& s) {
                         // A copy of the default material with only its friction made non-finite.
                         Material m = defaultMaterial;
                         m.friction = kNaN;
                         s.addBox(Vec3(1, 1, 1), Matrix44(), m);
                     },
                     "Error", "Solid::addBox", "Non-finite material value; ignoring Shape"},
        BoundaryCase{"RayWithoutDirection",
                     [](Simulator&, Solid& s) {
                         // The default-constructed direction is what the row calls no direction;
                         // the expected text shows that the direction must be finite and non-zero.
                         s.addRay(Point3(), Vec3(), 1, Matrix44(), defaultMaterial);
                     },
                     "Error", "Solid::addRay",
                     "Ray needs a finite origin and a finite, non-zero direction; ignoring Shape"}),
    [](const testing::TestParamInfo<BoundaryCase>& info) { return info.param.name; });

// A NaN in the creation transform is reported by the Solid constructor and replaced by the
// identity, whose first entry reads 1; a sphere added afterwards then steps to a finite pose.
TEST(NonFiniteCreationTest, SolidCreatedFromANonFiniteTransformStartsAtTheOrigin) {
    auto sim = makeQuietSimulator();
    Matrix44 bad;
    bad[0] = kNaN;
    Solid* s = nullptr;
    const std::string out = pelktest::captured([&] { s = sim->createSolid(false, bad); });
    EXPECT_EQ(out, "Warning in " + pelktest::constructor("Solid") +
                       ": Non-finite transform ignored; using the identity\n");
    EXPECT_FLOAT_EQ(s->getTransform()[0], 1.0f);
    s->addSphere(1, Matrix44(), defaultMaterial);
    sim->advance(0.1f);
    EXPECT_TRUE(std::isfinite(s->getPosition().x));
}

// Gravity given at creation goes through setGravity, so the warning names setGravity, and the
// refused value leaves gravity at zero.
TEST(NonFiniteCreationTest, SimulatorWithNonFiniteGravityHasNone) {
    Simulator* raw = nullptr;
    const std::string out = pelktest::captured(
        [&] { raw = createSimulator(Vec3(kInf, 0, 0), 0.01f, pelktest::engine()); });
    // The raw pointer is wrapped right after creation so the simulator is released when the test
    // ends.
    pelktest::SimulatorPtr sim(raw);
    EXPECT_EQ(out, "Warning in " + pelktest::origin("Simulator::setGravity") +
                       ": Non-finite gravity ignored\n");
    EXPECT_FLOAT_EQ(sim->getGravity().x, 0.0f);
}

}  // namespace
