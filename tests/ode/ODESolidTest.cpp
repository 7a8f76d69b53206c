// ODE solids: masses, shape placement, planes, poses, velocities, sleeping and
// the static/dynamic switch, all read back from ODE.

#include <cmath>

#include "pelk/ode/ODESimulator.h"
#include "pelk/world/EngineSolid.h"
#include "support/ODETestSupport.h"
#include "support/PelkTestSupport.h"

using namespace pelk;
using pelktest::makeQuietSimulator;

namespace {

// Checks ODE solids through values read back from ODE itself: body mass per shape type, how a
// shape offset is placed (a wrapping geom only for a non-identity offset), planes, static
// placement and poses. It also covers orientation as a quaternion, velocities in world and body
// frames in degrees, behaviour of static and sleeping solids, the static/dynamic round trip,
// mass-centre shifts and finite rotation. The expected masses assume a body that starts at mass 1
// and adds each shape's density times volume. Most tests cast to ODESolid or use the test helpers
// to reach ODE ids and read geoms and bodies directly.
constexpr double kPi = 3.14159265358979;

// Copies the default material so only the density differs between cases.
Material withDensity(float density) {
    Material m = defaultMaterial;
    m.density = density;
    return m;
}

// One shape added to a fresh dynamic solid; mass is the expected body mass and warns says whether
// the refusal line for a shape without a valid mass must be printed.
struct MassCase {
    const char* name;
    ShapeType type;
    float a;  // box side, sphere or capsule radius
    float b;  // capsule length
    float density;
    double mass;
    bool warns;
};

class ShapeMassTest : public testing::TestWithParam<MassCase> {};

// The expected masses add the shape to a base of 1: a unit box at density 2 gives 1 + 2 = 3; a
// unit sphere at density 3 gives 1 + 3 × 4/3 π = 1 + 4π; a capsule of radius 1 and length 2 at
// density 1 gives 1 + 2π for the cylinder + 4/3 π for the two end caps.
TEST_P(ShapeMassTest, BodyMassIsOnePlusTheShapesMass) {
    const MassCase& c = GetParam();
    auto sim = makeQuietSimulator();
    Solid* s = sim->createSolid(false, Matrix44());
    const std::string out = pelktest::captured([&] {
        switch (c.type) {
            case BOX_SHAPE:
                s->addBox(Vec3(c.a, c.a, c.a), Matrix44(), withDensity(c.density));
                break;
            case SPHERE_SHAPE:
                s->addSphere(c.a, Matrix44(), withDensity(c.density));
                break;
            default:
                s->addCapsule(c.a, c.b, Matrix44(), withDensity(c.density));
                break;
        }
    });
    // Relative tolerance of 1e-4 of the expected mass, since the volumes involve π and float
    // inputs.
    EXPECT_NEAR(pelktest::massOf(s), c.mass, 1e-4 * c.mass);
    EXPECT_EQ(out, c.warns ? "Warning in pelk::ODESolid::addMass: Shape without a valid mass "
                             "(zero size or density); the body keeps its mass\n"
                           : "");
    // The shape is kept for collision even when its mass is refused; only the body's mass stays
    // unchanged.
    EXPECT_EQ(static_cast<ODESolid*>(s)->getShapes().size(), 1u);
    // Stepping checks that a body left at mass 1 still simulates to a finite position.
    sim->advance(0.1f);
    EXPECT_TRUE(std::isfinite(s->getPosition().y));
}

INSTANTIATE_TEST_SUITE_P(
    Masses, ShapeMassTest,
    testing::Values(MassCase{"UnitBoxDensity2", BOX_SHAPE, 1, 0, 2, 3.0, false},
                    MassCase{"Sphere", SPHERE_SHAPE, 1, 0, 3, 1 + 4 * kPi, false},
                    MassCase{"Capsule", CAPSULE_SHAPE, 1, 2, 1, 1 + 2 * kPi + 4.0 / 3 * kPi, false},
                    MassCase{"ZeroSizeBox", BOX_SHAPE, 0, 0, 2, 1.0, true},
                    MassCase{"ZeroRadiusSphere", SPHERE_SHAPE, 0, 0, 2, 1.0, true},
                    MassCase{"ZeroDensity", BOX_SHAPE, 1, 0, 0, 1.0, true},
                    MassCase{"NegativeDensity", SPHERE_SHAPE, 1, 0, -1, 1.0, true}),
    [](const testing::TestParamInfo<MassCase>& info) { return info.param.name; });

// A static solid has no body, so even a zero density has no mass to refuse and prints nothing.
TEST(ShapeMassTest, StaticSolidTakesNoMassAndSaysNothing) {
    auto sim = makeQuietSimulator();
    Solid* s = sim->createSolid(true, Matrix44());
    const std::string out =
        pelktest::captured([&] { s->addBox(Vec3(1, 1, 1), Matrix44(), withDensity(0.0f)); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(pelktest::bodyOf(s), nullptr);
}

// Only an offset that is exactly the identity matrix skips the wrapping transform geom; a 1e-7
// translation is enough to wrap, while the modified mark has no effect.
TEST(ShapePlacementTest, OnlyAnExactIdentityOffsetIsLeftUnwrapped) {
    auto sim = makeQuietSimulator();
    auto* s = static_cast<ODESolid*>(sim->createSolid(false, Matrix44()));
    Matrix44 nearly;
    nearly[12] = 1e-7f;
    Matrix44 marked;
    marked.modified = false;  // the mark does not count
    s->addBox(Vec3(1, 1, 1), Matrix44(), defaultMaterial);
    s->addBox(Vec3(1, 1, 1), nearly, defaultMaterial);
    s->addBox(Vec3(1, 1, 1), marked, defaultMaterial);
    const auto& shapes = s->getShapes();
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[0]->transformGeom, nullptr);
    EXPECT_NE(shapes[1]->transformGeom, nullptr);
    EXPECT_EQ(shapes[2]->transformGeom, nullptr);
    // placedGeom is the geom that sits in the space: the wrapper when there is one, otherwise the
    // shape's own geom. All three must share the solid's space and body and point back at their
    // record.
    for (const ODEShapeData* shape : shapes) {
        EXPECT_EQ(dGeomGetSpace(shape->placedGeom()), s->getSpaceID());
        EXPECT_EQ(dGeomGetBody(shape->placedGeom()), s->getBodyID());
        EXPECT_EQ(dGeomGetData(shape->placedGeom()), shape);
        EXPECT_EQ(shape->solid, s);
    }
    // The wrapped geom is in no space and carries no record.
    EXPECT_EQ(dGeomGetSpace(shapes[1]->geom), nullptr);
    EXPECT_EQ(dGeomGetData(shapes[1]->geom), nullptr);
}

TEST(ShapePlacementTest, OffsetSphereSitsAtItsOffsetAndWidensTheInertia) {
    auto sim = makeQuietSimulator();
    // A centred sphere on a second solid gives the reference mass and inertia for the same radius
    // and density.
    Solid* centred = sim->createSolid(false, pelktest::at(10, 0, 0));
    centred->addSphere(0.5f, Matrix44(), withDensity(1.0f));
    Solid* s = sim->createSolid(false, Matrix44());
    s->addSphere(0.5f, pelktest::at(0, 1, 0), withDensity(1.0f));
    // The ray finds the sphere's surface where the offset put it.
    RayHit hit;
    // The ray along +x at height 1 hits the sphere of radius 0.5 centred at (0, 1, 0) on its near
    // side, x = -0.5.
    sim->castRay(Point3(-5, 1, 0), Vec3(1, 0, 0), 10, hit);
    EXPECT_EQ(hit.solid, s);
    EXPECT_NEAR(hit.point.x, -0.5f, 1e-5f);
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-5f);

    dMass off;
    dMass on;
    dBodyGetMass(pelktest::bodyOf(s), &off);
    dBodyGetMass(pelktest::bodyOf(centred), &on);
    EXPECT_NEAR(off.mass, on.mass, 1e-9);
    // Parallel axes: the offset adds m * 1^2 about x and z, nothing about y.
    const double sphereMass = on.mass - 1.0;
    // I[0], I[5] and I[10] are the diagonal entries xx, yy and zz of ODE's 3×4 inertia layout; a
    // distance of 1 along y adds m × 1² to xx and zz only.
    EXPECT_NEAR(off.I[0], on.I[0] + sphereMass, 1e-9);
    EXPECT_NEAR(off.I[5], on.I[5], 1e-9);
    EXPECT_NEAR(off.I[10], on.I[10] + sphereMass, 1e-9);
    // ODE keeps the centre of mass at the body origin.
    EXPECT_DOUBLE_EQ(off.c[1], 0.0);
}

TEST(PlaneTest, NormalIsMadeUnitAndWrittenBack) {
    auto sim = makeQuietSimulator();
    auto* ground = static_cast<ODESolid*>(sim->createSolid(true, Matrix44()));
    // Normal (0, 2, 0) has length 2; it is divided down to (0, 1, 0) while d stays 4, so the plane
    // is y = 4, not y = 2.
    float abcd[4] = {0, 2, 0, 4};
    ground->addPlane(abcd, defaultMaterial);
    // The normalized values are written back into the caller's array as well as into the shape
    // record and ODE.
    EXPECT_FLOAT_EQ(abcd[1], 1.0f);
    EXPECT_FLOAT_EQ(abcd[3], 4.0f);
    const ODEShapeData* shape = ground->getShapes().at(0);
    EXPECT_EQ(shape->type, PLANE_SHAPE);
    EXPECT_FLOAT_EQ(shape->b, 1.0f);
    EXPECT_FLOAT_EQ(shape->d, 4.0f);
    dVector4 params;
    dGeomPlaneGetParams(shape->geom, params);
    EXPECT_DOUBLE_EQ(params[1], 1.0);
    EXPECT_DOUBLE_EQ(params[3], 4.0);
    // The plane is y = 4.
    RayHit hit;
    sim->castRay(Point3(0, 10, 0), Vec3(0, -1, 0), 20, hit);
    EXPECT_NEAR(hit.point.y, 4.0f, 1e-5f);
}

// A plane on a dynamic solid is reported but still added, without being attached to the body.
TEST(PlaneTest, PlaneOnADynamicSolidIsReportedAndStaysInTheWorld) {
    auto sim = makeQuietSimulator(Vec3(0, -10, 0));
    Solid* s = sim->createSolid(false, Matrix44());
    float abcd[4] = {0, 1, 0, -5};
    const std::string out = pelktest::captured([&] { s->addPlane(abcd, defaultMaterial); });
    EXPECT_EQ(out,
              "Error in pelk::ODESolid::addPlane: Plane shape added to a non-static \t\t\t\t\t "
              "solid\n");
    const ODEShapeData* plane = static_cast<ODESolid*>(s)->getShapes().at(0);
    EXPECT_EQ(dGeomGetBody(plane->geom), nullptr);
    s->addSphere(0.5f, Matrix44(), defaultMaterial);
    for (int i = 0; i < 5; ++i) {
        sim->advance(0.1f);
    }
    // After five steps of 0.1 under gravity -10 the sphere has fallen below -0.5, while a ray at x
    // 20, away from the sphere, still hits the plane at y -5.
    EXPECT_LT(s->getPosition().y, -0.5f);  // it falls; the plane does not follow
    RayHit hit;
    sim->castRay(Point3(20, 0, 0), Vec3(0, -1, 0), 20, hit);
    EXPECT_NEAR(hit.point.y, -5.0f, 1e-5f);
}

struct BadPlaneCase {
    const char* name;
    float abcd[4];
};

class BadPlaneTest : public testing::TestWithParam<BadPlaneCase> {};

// Each bad plane prints one line and leaves no shape on the solid.
TEST_P(BadPlaneTest, IsRefusedWithoutReachingODE) {
    auto sim = makeQuietSimulator();
    auto* s = static_cast<ODESolid*>(sim->createSolid(true, Matrix44()));
    float abcd[4];
    // Copied so that a write-back into abcd could not change the shared parameter.
    std::copy(GetParam().abcd, GetParam().abcd + 4, abcd);
    const std::string out = pelktest::captured([&] { s->addPlane(abcd, defaultMaterial); });
    EXPECT_EQ(out,
              "Error in pelk::ODESolid::addPlane: Plane needs a finite, non-zero normal and a "
              "finite offset; ignoring Shape\n");
    EXPECT_TRUE(s->getShapes().empty());
}

INSTANTIATE_TEST_SUITE_P(BadInput, BadPlaneTest,
                         testing::Values(BadPlaneCase{"ZeroNormal", {0, 0, 0, 1}},
                                         BadPlaneCase{"NaNNormal", {0, NAN, 0, 1}},
                                         BadPlaneCase{"InfiniteOffset", {0, 1, 0, INFINITY}}),
                         [](const testing::TestParamInfo<BadPlaneCase>& info) {
                             return info.param.name;
                         });

// The static solid sits at x 5; a box before the plane is placed there, while the box after it
// stays at the origin.
TEST(StaticPlacementTest, ShapesAfterAPlaneStayAtTheOrigin) {
    auto sim = makeQuietSimulator();
    auto* s = static_cast<ODESolid*>(sim->createSolid(true, pelktest::at(5, 0, 0)));
    s->addBox(Vec3(1, 1, 1), Matrix44(), defaultMaterial);
    float abcd[4] = {0, 1, 0, -10};
    s->addPlane(abcd, defaultMaterial);
    s->addBox(Vec3(1, 1, 1), Matrix44(), defaultMaterial);
    const auto& shapes = s->getShapes();
    EXPECT_DOUBLE_EQ(dGeomGetPosition(shapes[0]->geom)[0], 5.0);
    EXPECT_DOUBLE_EQ(dGeomGetPosition(shapes[2]->geom)[0], 0.0);
    // Once the plane is on the solid, a pushed transform does not move the first box: it stays at
    // x 5.
    s->setTransform(pelktest::at(7, 0, 0));
    sim->advance(0.01f);
    EXPECT_DOUBLE_EQ(dGeomGetPosition(shapes[0]->geom)[0], 5.0);
}

TEST(StaticPlacementTest, StaticShapesFollowPushedTransformsAndSetPosition) {
    auto sim = makeQuietSimulator();
    auto* s = static_cast<ODESolid*>(sim->createSolid(true, Matrix44()));
    s->addBox(Vec3(1, 1, 1), Matrix44(), defaultMaterial);
    s->addSphere(1, pelktest::at(0, 2, 0), defaultMaterial);
    Matrix44 pose = pelktest::at(1, 0, 0);
    // The pose translates to (1, 0, 0) and turns 90° about z; advance(0) pushes it to ODE without
    // stepping time.
    pose.rotate(90.0f, 0, 0, 1);
    s->setTransform(pose);
    sim->advance(0.0f);
    const auto& shapes = s->getShapes();
    EXPECT_DOUBLE_EQ(dGeomGetPosition(shapes[0]->geom)[0], 1.0);
    // The sphere's offset turns with the solid: (0, 2, 0) becomes (-2, 0, 0).
    RayHit hit;
    sim->castRay(Point3(-1, 5, 0), Vec3(0, -1, 0), 10, hit);
    EXPECT_EQ(hit.solid, s);
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);

    // setPosition moves the static geoms at once and leaves the transform unmarked, so no later
    // push repeats it.
    s->setPosition(3, 4, 5);
    EXPECT_FALSE(s->getTransform().modified);
    EXPECT_FLOAT_EQ(s->getPosition().z, 5.0f);
    EXPECT_DOUBLE_EQ(dGeomGetPosition(shapes[0]->geom)[1], 4.0);
}

struct OrientationCase {
    const char* name;
    float angle;
    Vec3 axis;
    Quaternion q;
};

class OrientationTest : public testing::TestWithParam<OrientationCase> {};

// Quaternions are compared as (w, x, y, z): a turn of angle a about a unit axis gives w = cos(a/2)
// and the axis scaled by sin(a/2), e.g. 90° about z gives 0.7071068 for both w and z.
TEST_P(OrientationTest, RotationAsAUnitQuaternion) {
    const OrientationCase& c = GetParam();
    auto sim = makeQuietSimulator();
    Matrix44 m;
    m.rotate(c.angle, c.axis.x, c.axis.y, c.axis.z);
    Solid* s = sim->createSolid(true, m);
    const Quaternion q = s->getOrientation();
    EXPECT_NEAR(q.w, c.q.w, 1e-6f);
    EXPECT_NEAR(q.x, c.q.x, 1e-6f);
    EXPECT_NEAR(q.y, c.q.y, 1e-6f);
    EXPECT_NEAR(q.z, c.q.z, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Orientations, OrientationTest,
    testing::Values(OrientationCase{"Identity", 0, Vec3(0, 0, 1), Quaternion{1, 0, 0, 0}},
                    OrientationCase{"QuarterAboutZ", 90, Vec3(0, 0, 1),
                                    Quaternion{0.7071068f, 0, 0, 0.7071068f}},
                    OrientationCase{"HalfAboutX", 180, Vec3(1, 0, 0), Quaternion{0, 1, 0, 0}},
                    OrientationCase{"HalfAboutY", 180, Vec3(0, 1, 0), Quaternion{0, 0, 1, 0}},
                    OrientationCase{"HalfAboutZ", 180, Vec3(0, 0, 1), Quaternion{0, 0, 0, 1}}),
    [](const testing::TestParamInfo<OrientationCase>& info) { return info.param.name; });

TEST(VelocityTest, AngularVelocitiesCrossInDegrees) {
    auto sim = makeQuietSimulator();
    Solid* s = pelktest::makeBall(*sim);
    s->setWorldAngularVelocity(Vec3(0, 90, 0));
    // 90 degrees per second reach ODE as π/2 ≈ 1.5707963 radians per second, and read back as 90.
    EXPECT_NEAR(dBodyGetAngularVel(pelktest::bodyOf(s))[1], 1.5707963, 1e-6);
    EXPECT_NEAR(s->getWorldAngularVelocity().y, 90.0f, 1e-4f);
}

// A 90° turn about z maps body x onto world y and body y onto world -x, so a body velocity (2, 0,
// 0) reads as world y 2, and a body spin of 30 about y reads as world x -30.
TEST(VelocityTest, BodyFrameVelocitiesTurnWithTheSolid) {
    auto sim = makeQuietSimulator();
    Matrix44 pose;
    pose.rotate(90.0f, 0, 0, 1);  // body x is world y
    Solid* s = sim->createSolid(false, pose);
    s->addSphere(0.5f, Matrix44(), defaultMaterial);
    s->setBodyLinearVelocity(Vec3(2, 0, 0));
    EXPECT_NEAR(s->getWorldLinearVelocity().y, 2.0f, 1e-6f);
    EXPECT_NEAR(s->getBodyLinearVelocity().x, 2.0f, 1e-6f);
    s->setBodyAngularVelocity(Vec3(0, 30, 0));
    EXPECT_NEAR(s->getWorldAngularVelocity().x, -30.0f, 1e-4f);
    EXPECT_NEAR(s->getBodyAngularVelocity().y, 30.0f, 1e-4f);
}

// A static solid has no body: every body operation does nothing, velocities read as zero, it
// reports being asleep and never has finite rotation, even after setAsleep(false).
TEST(StaticSolidTest, BodyOperationsAreHarmlessAndAnswerZero) {
    auto sim = makeQuietSimulator();
    Solid* s = sim->createSolid(true, Matrix44());
    s->addBox(Vec3(1, 1, 1), Matrix44(), defaultMaterial);
    s->setWorldLinearVelocity(Vec3(1, 2, 3));
    s->setBodyLinearVelocity(Vec3(1, 2, 3));
    s->setWorldAngularVelocity(Vec3(1, 2, 3));
    s->setBodyAngularVelocity(Vec3(1, 2, 3));
    s->shiftMassCenter(Vec3(1, 0, 0));
    s->setFiniteRotation(true);
    s->setFiniteRotationAxis(0, 1, 0);
    s->setAsleep(false);
    for (const Vec3& v : {s->getWorldLinearVelocity(), s->getBodyLinearVelocity(),
                          s->getWorldAngularVelocity(), s->getBodyAngularVelocity()}) {
        EXPECT_FLOAT_EQ(v.x, 0.0f);
        EXPECT_FLOAT_EQ(v.y, 0.0f);
        EXPECT_FLOAT_EQ(v.z, 0.0f);
    }
    EXPECT_TRUE(s->isAsleep());
    EXPECT_FALSE(s->hasFiniteRotation());
}

TEST(SleepTest, VelocityOnASleepingSolidDoesNotWakeItAndIsClearedByTheStep) {
    auto sim = makeQuietSimulator(Vec3(0, -10, 0));
    Solid* s = pelktest::makeBall(*sim);
    s->setAsleep(true);
    // Setting a velocity does not wake the solid; the step then zeroes that velocity and the ball
    // stays at y 0 despite gravity.
    s->setWorldLinearVelocity(Vec3(5, 0, 0));
    EXPECT_TRUE(s->isAsleep());
    sim->advance(0.01f);
    EXPECT_TRUE(s->isAsleep());
    EXPECT_FLOAT_EQ(s->getWorldLinearVelocity().x, 0.0f);
    EXPECT_FLOAT_EQ(s->getPosition().y, 0.0f);
    // Once woken, a single step under gravity gives a downward velocity.
    s->setAsleep(false);
    sim->advance(0.01f);
    EXPECT_LT(s->getWorldLinearVelocity().y, 0.0f);
}

// Switching to static drops the body and freezes the pose; switching back builds a fresh body with
// the same mass, zero velocity and the pose at the moment of the switch, and reattaches the
// shape's placed geom.
TEST(StaticSwitchTest, RoundTripBuildsAFreshBodyAtTheCurrentPose) {
    auto sim = makeQuietSimulator(Vec3(0, -10, 0));
    Solid* s = pelktest::makeBall(*sim, 0, 0, 0, 0.5f, 2.0f);
    const double mass = pelktest::massOf(s);
    sim->advance(0.1f);
    const float y = s->getPosition().y;
    s->setStatic(true);
    EXPECT_TRUE(s->isStatic());
    EXPECT_EQ(pelktest::bodyOf(s), nullptr);
    sim->advance(0.1f);
    EXPECT_FLOAT_EQ(s->getPosition().y, y);
    // A second setStatic(true) while already static changes nothing.
    s->setStatic(true);  // again: nothing happens

    s->setStatic(false);
    ASSERT_NE(pelktest::bodyOf(s), nullptr);
    EXPECT_NEAR(pelktest::massOf(s), mass, 1e-9);
    EXPECT_FLOAT_EQ(s->getWorldLinearVelocity().y, 0.0f);
    EXPECT_DOUBLE_EQ(dBodyGetPosition(pelktest::bodyOf(s))[1], static_cast<double>(y));
    const ODEShapeData* shape = static_cast<ODESolid*>(s)->getShapes().at(0);
    EXPECT_EQ(dGeomGetBody(shape->placedGeom()), pelktest::bodyOf(s));
    sim->advance(0.1f);
    EXPECT_LT(s->getPosition().y, y);
}

TEST(PoseTest, SetPositionMovesTheBodyAtOnceAndKeepsItsRotation) {
    auto sim = makeQuietSimulator();
    Matrix44 pose;
    pose.rotate(30.0f, 1, 0, 0);
    Solid* s = sim->createSolid(false, pose);
    s->addSphere(0.5f, Matrix44(), defaultMaterial);
    // The new position reaches ODE's body at once, with the transform left unmarked; the rotation
    // entries 5 and 6 keep the 30° turn about x after a step.
    s->setPosition(Point3(1, 2, 3));
    EXPECT_FALSE(s->getTransform().modified);
    EXPECT_FLOAT_EQ(s->getPosition().y, 2.0f);
    const dReal* p = dBodyGetPosition(pelktest::bodyOf(s));
    EXPECT_DOUBLE_EQ(p[2], 3.0);
    sim->advance(0.01f);
    EXPECT_NEAR(s->getTransform()[5], pose[5], 1e-6f);
    EXPECT_NEAR(s->getTransform()[6], pose[6], 1e-6f);
}

TEST(PoseTest, SyncCopiesTheEnginePoseAndClearsTheMark) {
    auto sim = makeQuietSimulator();
    Solid* s = pelktest::makeBall(*sim);
    dMatrix3 r;
    // A quarter turn about z with position (1, 2, 3) is set straight on ODE's body, bypassing the
    // layer, so that only the sync can bring it into the transform.
    dRFromAxisAndAngle(r, 0, 0, 1, kPi / 2);
    dBodySetRotation(pelktest::bodyOf(s), r);
    dBodySetPosition(pelktest::bodyOf(s), 1, 2, 3);
    static_cast<EngineSolid*>(s)->syncTransformFromEngine();
    const Matrix44& m = static_cast<const Solid*>(s)->getTransform();
    EXPECT_FALSE(m.modified);
    // Elements 12 to 14 hold the translation and elements 3 and 15 keep the homogeneous 0 and 1.
    EXPECT_NEAR(m[1], 1.0f, 1e-6f);   // x axis turned onto y
    EXPECT_NEAR(m[4], -1.0f, 1e-6f);  // y axis turned onto -x
    EXPECT_FLOAT_EQ(m[12], 1.0f);
    EXPECT_FLOAT_EQ(m[14], 3.0f);
    EXPECT_FLOAT_EQ(m[3], 0.0f);
    EXPECT_FLOAT_EQ(m[15], 1.0f);
}

TEST(MassShiftTest, ShiftKeepsTheMassAndWidensTheInertia) {
    auto sim = makeQuietSimulator();
    Solid* s = pelktest::makeBall(*sim);
    dMass before;
    dBodyGetMass(pelktest::bodyOf(s), &before);
    // A shift of 2 along z keeps the mass and adds m × 2² = 4m to the xx inertia, leaving zz
    // unchanged.
    s->shiftMassCenter(Vec3(0, 0, 2));
    dMass after;
    dBodyGetMass(pelktest::bodyOf(s), &after);
    EXPECT_NEAR(after.mass, before.mass, 1e-9);
    EXPECT_NEAR(after.I[0], before.I[0] + 4 * before.mass, 1e-9);
    EXPECT_NEAR(after.I[10], before.I[10], 1e-9);
}

// Finite rotation starts off; the axis set while it is on is what ODE reports for the body.
TEST(FiniteRotationTest, ModeAndAxisReachTheBody) {
    auto sim = makeQuietSimulator();
    Solid* s = pelktest::makeBall(*sim);
    EXPECT_FALSE(s->hasFiniteRotation());
    s->setFiniteRotation(true);
    EXPECT_TRUE(s->hasFiniteRotation());
    s->setFiniteRotationAxis(0, 1, 0);
    dVector3 axis;
    dBodyGetFiniteRotationAxis(pelktest::bodyOf(s), axis);
    EXPECT_DOUBLE_EQ(axis[1], 1.0);
    s->setFiniteRotation(false);
    EXPECT_FALSE(s->hasFiniteRotation());
}

}  // namespace
