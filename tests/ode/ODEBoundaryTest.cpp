// Nothing non-finite reaches ODE from the layer: each such value is refused
// with one warning line and ODE keeps what it had. Without these checks ODE
// either stops the program in its own checks or carries NaN into the next
// collision pass, which stops it there.

#include <functional>
#include <limits>

#include "support/PelkTestSupport.h"
#include "pelk/ode/ODESimulator.h"

using namespace pelk;
using pelktest::makeSimulator;

namespace {

// Checks that non-finite or invalid input given to the layer is refused with exactly one printed
// line and never reaches ODE. A parameterized test sets up a ball resting on a box, runs each
// case's bad call through its act function and compares the captured output and ODE's body state
// before and after. It then steps the scene to show that nothing poisoned the later collision
// passes. The cases cover velocities, positions, mass shift, rotation axis, gravity, sleep
// tendency, a pushed transform, a direct engine call and refused shapes. Two plain tests cover a
// solid created from a bad transform and a simulator built with infinite gravity.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The name becomes the test's suffix through the instantiation's name generator, so it must be
// unique and usable as an identifier; message is the expected line without its trailing newline,
// which the test appends.
struct BoundaryCase {
    const char* name;
    std::function<void(Simulator&, Solid&)> act;
    const char* message;
};

// Fixture with no state of its own; every case builds a fresh simulator, so no refused call can
// leak into another case.
class NonFiniteInputTest : public testing::TestWithParam<BoundaryCase> {};

// A ball resting on a box: after the refused call the scene goes on exactly
// as before, with a finite pose and the same velocities in ODE.
TEST_P(NonFiniteInputTest, IsRefusedWithAWarningAndTheEngineKeepsItsState) {
    const BoundaryCase& c = GetParam();
    auto sim = makeSimulator(Vec3(0, -10, 0));
    Solid* ground = sim->createSolid(true, Matrix44());
    ground->addBox(Vec3(10, 1, 10), Matrix44(), defaultMaterial);
    Solid* ball = pelktest::makeBall(*sim, 0, 2, 0);
    ball->setWorldLinearVelocity(Vec3(1, 0, 0));
    ball->setWorldAngularVelocity(Vec3(0, 10, 0));
    // A zero-length advance pushes the pose and velocities set above into ODE without moving time,
    // so the snapshot below is what ODE really held before the bad call.
    sim->advance(0.0f);
    dBodyID body = pelktest::bodyOf(ball);
    const dReal* p = dBodyGetPosition(body);
    // The values are copied because p points at ODE's live position; only copies can show whether
    // the call changed it.
    const double pos[3] = {p[0], p[1], p[2]};
    const double vel = dBodyGetLinearVel(body)[0];
    const double ang = dBodyGetAngularVel(body)[1];
    dMass mass;
    dBodyGetMass(body, &mass);

    const std::string out = pelktest::captured([&] { c.act(*sim, *ball); });
    // Exact comparison: a second line, a different wording or a silent refusal all fail the case.
    EXPECT_EQ(out, std::string(c.message) + "\n");
    p = dBodyGetPosition(body);
    EXPECT_DOUBLE_EQ(p[0], pos[0]);
    EXPECT_DOUBLE_EQ(p[1], pos[1]);
    EXPECT_DOUBLE_EQ(p[2], pos[2]);
    EXPECT_DOUBLE_EQ(dBodyGetLinearVel(body)[0], vel);
    EXPECT_DOUBLE_EQ(dBodyGetAngularVel(body)[1], ang);
    dMass massAfter;
    dBodyGetMass(body, &massAfter);
    // Mass and one inertia entry show that a refused shape or mass shift left the body's mass
    // alone.
    EXPECT_DOUBLE_EQ(massAfter.mass, mass.mass);
    EXPECT_DOUBLE_EQ(massAfter.I[0], mass.I[0]);
    // Cases that act only on the solid must also leave the simulator's gravity at -10.
    EXPECT_FLOAT_EQ(sim->getGravity().y, -10.0f);

    // Ten steps of 0.1 run the collision passes that a NaN in ODE would stop; the ball must still
    // end resting on the box near y 1.
    for (int i = 0; i < 10; ++i) {
        sim->advance(0.1f);
    }
    EXPECT_TRUE(std::isfinite(ball->getPosition().x));
    EXPECT_NEAR(ball->getPosition().y, 1.0f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, NonFiniteInputTest,
    testing::Values(
        BoundaryCase{"WorldLinearVelocity",
                     [](Simulator&, Solid& s) { s.setWorldLinearVelocity(Vec3(kNaN, 0, 0)); },
                     "Warning in pelk::ODESolid::setWorldLinearVelocity: Non-finite velocity "
                     "ignored"},
        BoundaryCase{"BodyLinearVelocity",
                     [](Simulator&, Solid& s) { s.setBodyLinearVelocity(Vec3(0, kInf, 0)); },
                     "Warning in pelk::ODESolid::setBodyLinearVelocity: Non-finite velocity "
                     "ignored"},
        BoundaryCase{"WorldAngularVelocity",
                     [](Simulator&, Solid& s) { s.setWorldAngularVelocity(Vec3(0, 0, -kInf)); },
                     "Warning in pelk::ODESolid::setWorldAngularVelocity: Non-finite velocity "
                     "ignored"},
        BoundaryCase{"BodyAngularVelocity",
                     [](Simulator&, Solid& s) { s.setBodyAngularVelocity(Vec3(kNaN, 0, 0)); },
                     "Warning in pelk::ODESolid::setBodyAngularVelocity: Non-finite velocity "
                     "ignored"},
        BoundaryCase{"Position", [](Simulator&, Solid& s) { s.setPosition(0, kNaN, 0); },
                     "Warning in pelk::ODESolid::setPosition: Non-finite position ignored"},
        BoundaryCase{"PositionPoint",
                     [](Simulator&, Solid& s) { s.setPosition(Point3(kInf, 0, 0)); },
                     "Warning in pelk::ODESolid::setPosition: Non-finite position ignored"},
        BoundaryCase{"MassShift", [](Simulator&, Solid& s) { s.shiftMassCenter(Vec3(kNaN, 0, 0)); },
                     "Warning in pelk::ODESolid::shiftMassCenter: Non-finite shift ignored"},
        BoundaryCase{"FiniteRotationAxis",
                     [](Simulator&, Solid& s) { s.setFiniteRotationAxis(kNaN, 0, 0); },
                     "Warning in pelk::ODESolid::setFiniteRotationAxis: Non-finite axis "
                     "ignored"},
        BoundaryCase{"Gravity", [](Simulator& sim, Solid&) { sim.setGravity(Vec3(0, kNaN, 0)); },
                     "Warning in pelk::ODESimulator::setGravity: Non-finite gravity ignored"},
        BoundaryCase{"SleepTendency", [](Simulator& sim, Solid&) { sim.setSleepTendency(kNaN); },
                     "Warning in pelk::ODESimulator::setSleepTendency: Non-finite sleep "
                     "tendency ignored"},
        BoundaryCase{"TransformPushedByAdvance",
                     [](Simulator& sim, Solid& s) {
                         // Writing through the transform changes only the layer's copy; the
                         // warning comes from the following advance, when that copy is pushed to
                         // ODE.
                         s.getTransform()[13] = kNaN;
                         sim.advance(0.0f);
                     },
                     "Warning in pelk::ODESolid::applyTransformToEngine: Non-finite transform "
                     "ignored; the engine keeps the previous pose"},
        BoundaryCase{"ForceBypassingTheQueueCheck",
                     [](Simulator&, Solid& s) {
                         // Scaling a huge force for a partial step stays finite; a force
                         // that is already infinite is stopped at the engine's door too.
                         struct Door : Solid {
                             using Solid::applyForceToEngine;
                         };
                         // Door's using-declaration makes the protected applyForceToEngine
                         // nameable as a member pointer, and calling it through s reaches the
                         // solid's engine step directly, without going through the force queue.
                         TimedForce f{WORLD_FORCE, -1.0f, Vec3(kInf, 0, 0), Point3()};
                         (s.*(&Door::applyForceToEngine))(f);
                     },
                     "Warning in pelk::ODESolid::applyForceToEngine: Non-finite force ignored"},
        BoundaryCase{
            "BoxOfNaNSize",
            [](Simulator&, Solid& s) { s.addBox(Vec3(1, kNaN, 1), Matrix44(), defaultMaterial); },
            "Error in pelk::ODESolid::addBox: Shape size must be a finite, "
            "non-negative number; ignoring Shape"},
        BoundaryCase{"NegativeSphere",
                     [](Simulator&, Solid& s) { s.addSphere(-1, Matrix44(), defaultMaterial); },
                     "Error in pelk::ODESolid::addSphere: Shape size must be a finite, "
                     "non-negative number; ignoring Shape"},
        BoundaryCase{
            "InfiniteCapsule",
            [](Simulator&, Solid& s) { s.addCapsule(1, kInf, Matrix44(), defaultMaterial); },
            "Error in pelk::ODESolid::addCapsule: Shape size must be a finite, "
            "non-negative number; ignoring Shape"},
        BoundaryCase{"NaNOffset",
                     [](Simulator&, Solid& s) {
                         Matrix44 offset;
                         // Index 12 holds the x translation, so only the offset is bad while the
                         // size and material stay valid.
                         offset[12] = kNaN;
                         s.addSphere(1, offset, defaultMaterial);
                     },
                     "Error in pelk::ODESolid::addSphere: Non-finite shape offset; ignoring "
                     "Shape"},
        BoundaryCase{"NaNMaterial",
                     [](Simulator&, Solid& s) {
                         Material m = defaultMaterial;
                         // Only the friction is non-finite, so the refusal must come from the
                         // material check, not the size check.
                         m.friction = kNaN;
                         s.addBox(Vec3(1, 1, 1), Matrix44(), m);
                     },
                     "Error in pelk::ODESolid::addBox: Non-finite material value; ignoring "
                     "Shape"},
        BoundaryCase{"RayWithoutDirection",
                     [](Simulator&, Solid& s) {
                         // Vec3() is the zero vector, so the ray has no direction even though the
                         // origin and length are finite.
                         s.addRay(Point3(), Vec3(), 1, Matrix44(), defaultMaterial);
                     },
                     "Error in pelk::ODESolid::addRay: Ray needs a finite origin and a finite, "
                     "non-zero direction; ignoring Shape"}),
    [](const testing::TestParamInfo<BoundaryCase>& info) { return info.param.name; });

// A bad creation transform is replaced by the identity, so the solid starts at the origin instead
// of being refused.
TEST(NonFiniteCreationTest, SolidCreatedFromANonFiniteTransformStartsAtTheOrigin) {
    auto sim = makeSimulator();
    Matrix44 bad;
    bad[0] = kNaN;
    Solid* s = nullptr;
    const std::string out = pelktest::captured([&] { s = sim->createSolid(false, bad); });
    EXPECT_EQ(out,
              "Warning in pelk::ODESolid::ODESolid: Non-finite transform ignored; using the "
              "identity\n");
    // Element 0 is 1 in the identity, where the NaN was written.
    EXPECT_FLOAT_EQ(s->getTransform()[0], 1.0f);
    s->addSphere(1, Matrix44(), defaultMaterial);
    // Adding a shape and stepping shows the replaced pose is usable by ODE.
    sim->advance(0.1f);
    EXPECT_TRUE(std::isfinite(s->getPosition().x));
}

TEST(NonFiniteCreationTest, SimulatorWithNonFiniteGravityHasNone) {
    Simulator* raw = nullptr;
    // The warning comes from setGravity, so the constructor goes through the same check as a later
    // call.
    const std::string out =
        pelktest::captured([&] { raw = createSimulator(Vec3(kInf, 0, 0), 0.01f); });
    // Ownership is taken only after capture so that the simulator is deleted when the test ends.
    pelktest::SimulatorPtr sim(raw);
    EXPECT_EQ(out, "Warning in pelk::ODESimulator::setGravity: Non-finite gravity ignored\n");
    // Refused gravity at construction leaves none, since there is no earlier value to keep.
    EXPECT_FLOAT_EQ(sim->getGravity().x, 0.0f);
}

}  // namespace
