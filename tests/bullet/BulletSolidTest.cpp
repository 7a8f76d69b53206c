// Solids as Bullet holds them: one body each, the mass of the layer's rule,
// shapes as the body's shape or compound children, planes fixed in the world,
// rays outside Bullet's world, and the pose, velocity and sleep protocol.

#include <cmath>
#include <memory>

#include "pelk/bullet/BulletSimulator.h"
#include "pelk/bullet/BulletSolid.h"
#include "support/PelkTestSupport.h"

using namespace pelk;
using pelktest::makeQuietSimulator;

namespace {

// A plain static_cast; it holds only for solids created by a BulletSimulator.
BulletSolid* bulletSolid(Solid* s) {
    return static_cast<BulletSolid*>(s);
}

// Casts the simulator to BulletSimulator to reach Bullet's world directly.
btDiscreteDynamicsWorld& worldOf(Simulator& sim) {
    return *static_cast<BulletSimulator&>(sim).getWorld();
}

// mass and inertiaX give the expected total body mass and inertia about x. warns says whether
// adding the shape should print the invalid-mass warning.
struct MassCase {
    const char* name;
    ShapeType type;
    float size;  // box side, sphere radius, capsule radius (length 2)
    float density;
    double mass;
    double inertiaX;
    bool warns;
};

class ShapeMassTest : public testing::TestWithParam<MassCase> {};

// A new body weighs 1 with a unit inertia; each shape adds its own.
TEST_P(ShapeMassTest, BodyMassIsOnePlusTheShapesMass) {
    const MassCase& c = GetParam();
    auto sim = makeQuietSimulator();
    BulletSolid* s = bulletSolid(sim->createSolid(false, Matrix44()));
    Material m = defaultMaterial;
    m.density = c.density;
    const std::string out = pelktest::captured([&] {
        if (c.type == BOX_SHAPE) {
            s->addBox(Vec3(c.size, c.size, c.size), Matrix44(), m);
        } else if (c.type == SPHERE_SHAPE) {
            s->addSphere(c.size, Matrix44(), m);
        } else {
            s->addCapsule(c.size, 2.0f, Matrix44(), m);
        }
    });
    // Tolerances are relative, 1e-5 of the expected value, so large and small masses are checked
    // alike.
    EXPECT_NEAR(pelktest::engineMass(s), c.mass, 1e-5 * c.mass);
    EXPECT_NEAR(s->getBodyMass(), c.mass, 1e-5 * c.mass);
    EXPECT_NEAR(pelktest::engineInertia(s).x, c.inertiaX, 1e-5 * c.inertiaX);
    EXPECT_EQ(out, c.warns ? "Warning in pelk::BulletSolid::addMass: Shape without a valid mass "
                             "(zero size or density); the body keeps its mass\n"
                           : "");
    // A shape whose mass is rejected is still recorded as a shape.
    EXPECT_EQ(s->getShapes().size(), 1u);
}

constexpr double kPi = 3.14159265358979323846;

// Worked values. Box of side 1 and density 2: mass 1 + 2 = 3, inertia about 1.333. Unit sphere:
// mass about 5.189, inertia about 2.676. Capsule: mass about 11.47. A box of side 1e5 and density
// 1e20 would weigh 1e35, near float's limit of about 3.4e38, so it warns and the mass stays 1.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeMassTest,
    testing::Values(
        // m = 2, I = 1 + 2 / 12 * (1 + 1)
        MassCase{"UnitBoxDensityTwo", BOX_SHAPE, 1.0f, 2.0f, 3.0, 1.0 + 2.0 / 6.0, false},
        // m = 4/3 pi, I = 1 + 0.4 m
        MassCase{"UnitSphere", SPHERE_SHAPE, 1.0f, 1.0f, 1.0 + 4.0 / 3.0 * kPi,
                 1.0 + 0.4 * 4.0 / 3.0 * kPi, false},
        // cylinder 2 pi, caps 4/3 pi; across the axis ODE's formula
        MassCase{"Capsule", CAPSULE_SHAPE, 1.0f, 1.0f, 1.0 + 2.0 * kPi + 4.0 / 3.0 * kPi,
                 1.0 + 2.0 * kPi*(0.25 + 4.0 / 12.0) + 4.0 / 3.0 * kPi*(0.4 + 0.75 + 1.0), false},
        MassCase{"ZeroDensity", BOX_SHAPE, 1.0f, 0.0f, 1.0, 1.0, true},
        MassCase{"ZeroSize", SPHERE_SHAPE, 0.0f, 1.0f, 1.0, 1.0, true},
        // Weight and impulses of a mass near the float range would be infinite.
        MassCase{"BeyondBulletsRange", BOX_SHAPE, 1e5f, 1e20f, 1.0, 1.0, true}),
    [](const testing::TestParamInfo<MassCase>& info) { return info.param.name; });

// A sphere of radius 0.5 is placed 1 up on y. Its inertia about x and z grows by m × 1², about y
// it stays the same, and the total mass and the body's origin do not change.
TEST(ShapeMassTest, OffsetSphereWidensTheInertiaButKeepsTheCentre) {
    auto sim = makeQuietSimulator();
    BulletSolid* off = bulletSolid(sim->createSolid(false, Matrix44()));
    BulletSolid* centred = bulletSolid(sim->createSolid(false, pelktest::at(5, 0, 0)));
    off->addSphere(0.5f, pelktest::at(0, 1, 0), defaultMaterial);
    centred->addSphere(0.5f, Matrix44(), defaultMaterial);
    // Subtracting the body's base mass of 1 leaves the sphere's own mass.
    const double m = centred->getBodyMass() - 1.0;
    // Parallel axes: about x and z the sphere's mass sits 1 away; about y not.
    EXPECT_NEAR(pelktest::engineInertia(off).x, pelktest::engineInertia(centred).x + m, 1e-5);
    EXPECT_NEAR(pelktest::engineInertia(off).y, pelktest::engineInertia(centred).y, 1e-6);
    EXPECT_NEAR(off->getBodyMass(), centred->getBodyMass(), 1e-9);
    // The body's origin stays the solid's.
    EXPECT_DOUBLE_EQ(pelktest::enginePosition(off).y, 0.0);
}

// An empty body has an empty shape. The first shape at identity becomes the body's shape itself,
// with childIndex -1. A second shape turns the body into a compound of two children, with the
// first shape at child 0 pointing back to its BulletShape.
TEST(ShapeTest, ASingleShapeAtTheOriginIsTheBodysShapeAndAnyOtherMakesACompound) {
    auto sim = makeQuietSimulator();
    BulletSolid* s = bulletSolid(sim->createSolid(false, Matrix44()));
    EXPECT_EQ(s->getBody()->getCollisionShape()->getShapeType(), EMPTY_SHAPE_PROXYTYPE);
    s->addBox(Vec3(1, 2, 3), Matrix44(), defaultMaterial);
    EXPECT_EQ(s->getBody()->getCollisionShape(), s->getShapes()[0]->collisionShape.get());
    EXPECT_EQ(s->getShapes()[0]->childIndex, -1);

    s->addSphere(0.5f, pelktest::at(0, 2, 0), defaultMaterial);
    const btCollisionShape* shape = s->getBody()->getCollisionShape();
    ASSERT_TRUE(shape->isCompound());
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    ASSERT_EQ(compound->getNumChildShapes(), 2);
    EXPECT_EQ(s->getShapes()[1]->childIndex, 1);
    EXPECT_FLOAT_EQ(compound->getChildTransform(1).getOrigin().y(), 2.0f);
    EXPECT_EQ(compound->getChildShape(0)->getUserPointer(), s->getShapes()[0].get());

    // A lone shape at an offset needs the compound as well.
    BulletSolid* lone = bulletSolid(sim->createSolid(false, Matrix44()));
    // An offset of only 0.001 already forces a compound.
    lone->addBox(Vec3(1, 1, 1), pelktest::at(0.001f, 0, 0), defaultMaterial);
    EXPECT_TRUE(lone->getBody()->getCollisionShape()->isCompound());
}

// A static solid adds one collision object and its plane adds another, while the ray adds none.
// The plane normal of length 2 comes out as unit y, yet the plane constant reads 4.
TEST(ShapeTest, PlanesAreStaticObjectsFixedInTheWorldAndRaysAreNotInTheWorld) {
    auto sim = makeQuietSimulator();
    const int before = worldOf(*sim).getNumCollisionObjects();
    BulletSolid* s = bulletSolid(sim->createSolid(true, pelktest::at(0, 3, 0)));
    EXPECT_EQ(worldOf(*sim).getNumCollisionObjects(), before + 1);  // the body
    float abcd[4] = {0, 2, 0, 4};
    s->addPlane(abcd, defaultMaterial);
    s->addRay(Point3(), Vec3(0, -1, 0), 2, Matrix44(), defaultMaterial);
    EXPECT_EQ(worldOf(*sim).getNumCollisionObjects(), before + 2);
    const BulletShape& plane = *s->getShapes()[0];
    ASSERT_TRUE(plane.planeObject);
    EXPECT_TRUE(plane.planeObject->isStaticObject());
    EXPECT_EQ(plane.planeObject->getUserPointer(), s);
    const auto* shape = static_cast<const btStaticPlaneShape*>(plane.collisionShape.get());
    EXPECT_FLOAT_EQ(shape->getPlaneNormal().y(), 1.0f);
    EXPECT_FLOAT_EQ(shape->getPlaneConstant(), 4.0f);
    // Moving the solid leaves the plane where it is.
    s->setPosition(5, 5, 5);
    EXPECT_TRUE(plane.planeObject->getWorldTransform().getOrigin().isZero());
    // A ray has no collision shape. It is listed in the simulator's ray contacts, and destroying
    // the solid removes it there along with the plane's object.
    EXPECT_FALSE(s->getShapes()[1]->collisionShape);
    EXPECT_EQ(static_cast<BulletSimulator&>(*sim).getRayContacts().getSolids().size(), 1u);
    sim->destroySolid(s);
    EXPECT_EQ(worldOf(*sim).getNumCollisionObjects(), before);
    EXPECT_TRUE(static_cast<BulletSimulator&>(*sim).getRayContacts().getSolids().empty());
}

TEST(ShapeTest, OnlyTouchingPointsAct) {
    auto sim = makeQuietSimulator();
    BulletSolid* s = bulletSolid(sim->createSolid(true, Matrix44()));
    float abcd[4] = {0, 1, 0, 0};
    s->addPlane(abcd, defaultMaterial);
    // A contact-processing threshold of 0 on both the body and the plane object, so only contacts
    // at zero or negative distance are processed.
    EXPECT_EQ(s->getBody()->getContactProcessingThreshold(), 0.0f);
    EXPECT_EQ(s->getShapes()[0]->planeObject->getContactProcessingThreshold(), 0.0f);
}

// Side 2e6 is over the limit and prints one error. A radius of exactly 1e6 is accepted, so the
// limit is strict and one shape remains.
TEST(ShapeTest, BulletTakesNoShapeBiggerThanAMillion) {
    auto sim = makeQuietSimulator();
    Solid* s = sim->createSolid(false, Matrix44());
    const std::string out = pelktest::captured([&] {
        s->addBox(Vec3(1, 2e6f, 1), Matrix44(), defaultMaterial);
        s->addSphere(1e6f, Matrix44(), defaultMaterial);
    });
    EXPECT_EQ(out,
              "Error in pelk::BulletSolid::addBox: Shape size larger than 1e6; ignoring Shape\n");
    EXPECT_EQ(bulletSolid(s)->getShapes().size(), 1u);
}

// A unit box of density 2 gives mass 1 + 2 = 3. Static: inverse mass 0, asleep, velocity 0, and no
// fall under gravity -10. Dynamic again: mass 3 and gravity are rebuilt, but the earlier velocity
// of 3 is not restored.
TEST(StaticSwitchTest, RoundTripKeepsThePoseAndRebuildsTheMass) {
    auto sim = makeQuietSimulator(Vec3(0, -10, 0));
    BulletSolid* s = bulletSolid(sim->createSolid(false, pelktest::at(0, 2, 0)));
    s->addBox(Vec3(1, 1, 1), Matrix44(), Material(0.5f, 0.5f, 0.5f, 2.0f));
    s->setWorldLinearVelocity(Vec3(3, 0, 0));
    s->setStatic(true);
    EXPECT_TRUE(s->getBody()->isStaticObject());
    EXPECT_EQ(s->getBody()->getInvMass(), 0.0f);
    EXPECT_TRUE(s->isAsleep());
    EXPECT_FLOAT_EQ(s->getWorldLinearVelocity().x, 0.0f);
    sim->advance(0.1f);
    EXPECT_FLOAT_EQ(s->getPosition().y, 2.0f);

    s->setStatic(false);
    EXPECT_FALSE(s->getBody()->isStaticObject());
    EXPECT_NEAR(pelktest::engineMass(s), 3.0, 1e-6);
    EXPECT_FLOAT_EQ(s->getBody()->getGravity().y(), -10.0f);
    EXPECT_FALSE(s->isAsleep());
    EXPECT_FLOAT_EQ(s->getWorldLinearVelocity().x, 0.0f);
    sim->advance(0.01f);
    EXPECT_LT(s->getPosition().y, 2.0f);
}

// A rate of 0.15 per second is checked after one step as Bullet's factor 1 − e^-0.15 ≈ 0.139. The
// negative angular rate reaches Bullet as 0.
TEST(DampingTest, LayerRatesBecomeBulletsPerSecondFactors) {
    auto sim = pelktest::createSimulator(Vec3(), 0.01f);
    BulletSolid* s = bulletSolid(sim->createSolid(false, Matrix44()));
    s->addSphere(0.5f, Matrix44(), defaultMaterial);
    s->setLinearDamping(0.15f);
    s->setAngularDamping(-2.0f);  // the layer keeps it; Bullet takes no negative damping
    sim->advance(0.01f);
    EXPECT_FLOAT_EQ(s->getBody()->getLinearDamping(), 1.0f - std::exp(-0.15f));
    EXPECT_FLOAT_EQ(s->getBody()->getAngularDamping(), 0.0f);
    // A second of damping 0.15 takes a velocity down by e^-0.15, as ODE's
    // step-by-step force does within its rounding.
    s->setWorldLinearVelocity(Vec3(1, 0, 0));
    // 100 steps of 0.01 make one second, so velocity 1 should fall to about e^-0.15 ≈ 0.861.
    for (int i = 0; i < 100; ++i) {
        sim->advance(0.01f);
    }
    EXPECT_NEAR(s->getWorldLinearVelocity().x, std::exp(-0.15f), 1e-4f);
}

// The solid is turned 90 degrees about z. Angular velocity 90 degrees per second about y reaches
// Bullet as 1.5708 radians per second. Body-frame x velocity 2 appears as world y velocity 2.
TEST(VelocityTest, AnglesCrossInDegreesAndBodyFrameTurnsWithTheSolid) {
    auto sim = makeQuietSimulator();
    Matrix44 turned;
    turned.rotate(90.0f, 0, 0, 1);
    BulletSolid* s = bulletSolid(sim->createSolid(false, turned));
    s->addSphere(0.5f, Matrix44(), defaultMaterial);
    s->setWorldAngularVelocity(Vec3(0, 90, 0));
    EXPECT_NEAR(pelktest::engineAngularVelocity(s).y, 1.5707963, 1e-6);
    EXPECT_NEAR(s->getWorldAngularVelocity().y, 90.0f, 1e-4f);
    // The body's x axis is the world's y axis.
    s->setBodyLinearVelocity(Vec3(2, 0, 0));
    EXPECT_NEAR(pelktest::engineLinearVelocity(s).y, 2.0, 1e-6);
    EXPECT_NEAR(s->getBodyLinearVelocity().x, 2.0f, 1e-6f);
}

// A sleeping body keeps sleeping when given a velocity. After a step it has not moved and its
// velocity reads 0; waking it sets ACTIVE_TAG.
TEST(SleepTest, SleepingBodyIgnoresAVelocityAndTheStepClearsIt) {
    auto sim = makeQuietSimulator();
    BulletSolid* s = bulletSolid(sim->createSolid(false, Matrix44()));
    s->addSphere(0.5f, Matrix44(), defaultMaterial);
    s->setAsleep(true);
    EXPECT_EQ(s->getBody()->getActivationState(), ISLAND_SLEEPING);
    s->setWorldLinearVelocity(Vec3(3, 0, 0));
    EXPECT_TRUE(s->isAsleep());
    sim->advance(0.01f);
    EXPECT_TRUE(s->isAsleep());
    EXPECT_FLOAT_EQ(s->getPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(s->getWorldLinearVelocity().x, 0.0f);
    s->setAsleep(false);
    EXPECT_EQ(s->getBody()->getActivationState(), ACTIVE_TAG);
}

// The unit box's bounds follow setPosition at once (min x ≈ 9.5) and follow setTransform after a
// zero-length step (min y ≈ 19.5). The probe sphere at 20.8 with radius 0.5 reaches down to 20.3,
// overlapping the box top at 20.5.
TEST(PoseTest, StaticSolidMovesItsBoundsAtOnce) {
    auto sim = makeQuietSimulator();
    BulletSolid* s = bulletSolid(sim->createSolid(true, Matrix44()));
    s->addBox(Vec3(1, 1, 1), Matrix44(), defaultMaterial);
    s->setPosition(10, 0, 0);
    EXPECT_NEAR(s->getBody()->getBroadphaseHandle()->m_aabbMin.x(), 9.5f, 0.1f);
    Matrix44 moved = pelktest::at(0, 20, 0);
    s->setTransform(moved);
    sim->advance(0.0f);
    EXPECT_NEAR(s->getBody()->getBroadphaseHandle()->m_aabbMin.y(), 19.5f, 0.1f);
    // A query finds it there.
    Solid* probe = sim->createSolid(true, pelktest::at(0, 20.8f, 0));
    probe->addSphere(0.5f, Matrix44(), defaultMaterial);
    std::vector<Solid*> found;
    sim->findTouchingSolids(probe, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], s);
}

// A dynamic solid still reports finite rotation after it is switched off, while a static solid
// reports none.
TEST(FiniteRotationTest, BulletAlwaysTurnsByTheExactRotation) {
    auto sim = makeQuietSimulator();
    Solid* dynamic = pelktest::makeBall(*sim);
    Solid* fixed = sim->createSolid(true, Matrix44());
    dynamic->setFiniteRotation(false);
    EXPECT_TRUE(dynamic->hasFiniteRotation());
    EXPECT_FALSE(fixed->hasFiniteRotation());
}

// A ray is a sensor on Bullet too: it makes no contact of its own, so its
// solid falls past the ray's reach onto its sphere, and the ray still
// touches the ground it crosses.
TEST(RayTest, ABodyFallsPastItsRayOntoItsOwnShape) {
    // Gravity -10. A sphere of radius 0.2 starts at y 3 with a ray 2 long pointing down. After 200
    // steps (2 seconds) the sphere rests at y ≈ 0.2 and the ground is the only solid touched.
    auto sim = makeQuietSimulator(Vec3(0, -10, 0));
    Solid* ground = sim->createSolid(true, Matrix44());
    float abcd[4] = {0, 1, 0, 0};
    ground->addPlane(abcd, defaultMaterial);
    Solid* walker = sim->createSolid(false, pelktest::at(0, 3, 0));
    walker->addSphere(0.2f, Matrix44(), defaultMaterial);
    walker->addRay(Point3(), Vec3(0, -1, 0), 2.0f, Matrix44(), defaultMaterial);
    for (int i = 0; i < 200; ++i) {
        sim->advance(0.01f);
    }
    EXPECT_NEAR(walker->getPosition().y, 0.2f, 0.01f);
    std::vector<Solid*> found;
    sim->findTouchingSolids(walker, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], ground);
}

}  // namespace
