// Ray casts, touching-solids queries and nested spaces on the real engine.

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include "pelk/world/PhysicsListener.h"
#include "support/PelkTestSupport.h"

using namespace pelk;
using pelktest::makeQuietSimulator;

namespace {

// Makes a static solid (the true flag) at (x, y, z) carrying one sphere centred on it. A null
// space leaves it in the root space, as the nested-space tests below rely on.
Solid* staticBall(Simulator& sim, float x, float y, float z, float radius, Space* space = nullptr) {
    Solid* s = sim.createSolid(true, pelktest::at(x, y, z), space);
    s->addSphere(radius, Matrix44(), defaultMaterial);
    return s;
}

// A miss must overwrite every field of the hit, not just clear the solid. That means a null solid,
// the origin as point, normal (1, 0, 0) and distance 0, whatever the hit held before.
void expectMiss(const RayHit& hit) {
    EXPECT_EQ(hit.solid, nullptr);
    EXPECT_FLOAT_EQ(hit.point.x, 0.0f);
    EXPECT_FLOAT_EQ(hit.point.y, 0.0f);
    EXPECT_FLOAT_EQ(hit.point.z, 0.0f);
    EXPECT_FLOAT_EQ(hit.normal.x, 1.0f);
    EXPECT_FLOAT_EQ(hit.normal.y, 0.0f);
    EXPECT_FLOAT_EQ(hit.normal.z, 0.0f);
    EXPECT_FLOAT_EQ(hit.distance, 0.0f);
}

TEST(RayCastTest, MissLeavesTheDocumentedDefaults) {
    auto sim = makeQuietSimulator();
    staticBall(*sim, 0, 0, 0, 1);
    RayHit hit;
    // Any non-null pointer serves here, and so does distance 7. A cast that left the old contents
    // in place would fail expectMiss.
    hit.solid = reinterpret_cast<Solid*>(&hit);  // stale contents are cleared
    hit.distance = 7;
    // At y = 5 the ray passes four units above the unit sphere.
    sim->castRay(Point3(0, 5, 0), Vec3(1, 0, 0), 10, hit);
    expectMiss(hit);
    // Too short to reach.
    sim->castRay(Point3(5, 0, 0), Vec3(-1, 0, 0), 3.5f, hit);
    // From x = 5 the sphere's surface at x = 1 lies 4 away, beyond the length 3.5, so this cast is
    // also a miss.
    expectMiss(hit);
}

TEST(RayCastTest, NearestOfTwoWithTheNormalIntoTheShape) {
    auto sim = makeQuietSimulator();
    Solid* far = staticBall(*sim, -4, 0, 0, 1);
    Solid* near = staticBall(*sim, 0, 0, 0, 1);
    RayHit hit;
    // The direction has length 2, yet the distance is 4, the world distance from x = 5 to the near
    // surface at x = 1. The far ball's surface at x = -3 would be 8 away, so the nearest hit wins.
    sim->castRay(Point3(5, 0, 0), Vec3(-2, 0, 0), 20, hit);
    EXPECT_EQ(hit.solid, near);
    EXPECT_NEAR(hit.point.x, 1.0f, 1e-5f);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-5f);
    // From the hit point towards the sphere's centre.
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-5f);
    EXPECT_NEAR(hit.normal.y, 0.0f, 1e-5f);

    // From the other side the far ball at x = -4 comes first. Its surface at x = -5 is 5 from the
    // origin, and the normal again points into the shape, here along +x.
    sim->castRay(Point3(-10, 0, 0), Vec3(1, 0, 0), 20, hit);
    EXPECT_EQ(hit.solid, far);
    EXPECT_NEAR(hit.distance, 5.0f, 1e-5f);
    EXPECT_NEAR(hit.normal.x, 1.0f, 1e-5f);
}

TEST(RayCastTest, FindsDynamicSleepingNestedAndPlaneShapes) {
    auto sim = makeQuietSimulator();
    Solid* ground = sim->createSolid(true, Matrix44());
    // The hit at y = -3 below shows that this plane lies at y = -3 in world space.
    float abcd[4] = {0, 1, 0, -3};
    ground->addPlane(abcd, defaultMaterial);
    // This space sits inside another space, two levels below the root. The ball in it at z = 10 is
    // met at z = 9 by the ray along +z.
    Space* space = sim->createSpace(sim->createSpace());
    Solid* nested = staticBall(*sim, 0, 0, 10, 1, space);
    // A dynamic ball put to sleep is still hit. The distance 9.5 to its surface means its radius
    // is 0.5.
    Solid* sleeper = pelktest::makeBall(*sim, 10, 0, 0);
    sleeper->setAsleep(true);
    Solid* box = sim->createSolid(false, pelktest::at(-10, 0, 0));
    // The box size is its full extent: centred at y = 0 with height 2, its top is at y = 1. The
    // downward ray from y = 5 hits there, with normal -y pointing into the box.
    box->addBox(Vec3(2, 2, 2), Matrix44(), defaultMaterial);

    RayHit hit;
    sim->castRay(Point3(0, 0, 0), Vec3(0, 0, 1), 20, hit);
    EXPECT_EQ(hit.solid, nested);
    sim->castRay(Point3(0, 0, 0), Vec3(1, 0, 0), 20, hit);
    EXPECT_EQ(hit.solid, sleeper);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-5f);
    sim->castRay(Point3(-10, 5, 0), Vec3(0, -1, 0), 20, hit);
    EXPECT_EQ(hit.solid, box);
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-5f);
    EXPECT_NEAR(hit.normal.y, -1.0f, 1e-5f);
    // This ray at x = 5, z = 5 passes every other solid and falls 8 units, from y = 5 to the
    // plane.
    sim->castRay(Point3(5, 5, 5), Vec3(0, -1, 0), 20, hit);
    EXPECT_EQ(hit.solid, ground);
    EXPECT_NEAR(hit.point.y, -3.0f, 1e-5f);
    EXPECT_NEAR(hit.distance, 8.0f, 1e-5f);
}

TEST(RayCastTest, RayShapesOfSolidsAreNoObstacle) {
    auto sim = makeQuietSimulator();
    Solid* sensor = sim->createSolid(true, Matrix44());
    sensor->addRay(Point3(0, 0, 0), Vec3(1, 0, 0), 10, Matrix44(), defaultMaterial);
    Solid* ball = staticBall(*sim, 5, 0, 3, 1);
    RayHit hit;
    // The ray crosses the sensor's ray shape at z = 0 before it reaches the ball's surface at z =
    // 2, yet the ball is what is reported.
    sim->castRay(Point3(5, 0, -5), Vec3(0, 0, 1), 20, hit);
    EXPECT_EQ(hit.solid, ball);
}

// Each case carries one invalid input. The name becomes the test's suffix through the generator
// passed to INSTANTIATE_TEST_SUITE_P.
struct BadRayCase {
    const char* name;
    Point3 origin;
    Vec3 direction;
    float length;
};

class BadRayTest : public testing::TestWithParam<BadRayCase> {};

TEST_P(BadRayTest, IsRefusedAsAMiss) {
    const BadRayCase& c = GetParam();
    auto sim = makeQuietSimulator();
    staticBall(*sim, 0, 0, 0, 1);
    RayHit hit;
    // captured returns what was printed while the lambda ran. The whole warning text, including
    // its origin prefix, must match exactly, and the hit must still be reset as for a miss.
    const std::string out =
        pelktest::captured([&] { sim->castRay(c.origin, c.direction, c.length, hit); });
    EXPECT_EQ(out, "Warning in " + pelktest::origin("Simulator::castRay") +
                       ": Ray needs a finite origin, a finite non-zero direction and a finite, "
                       "non-negative length; nothing hit\n");
    expectMiss(hit);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Each case breaks exactly one rule from the warning: a zero direction, a NaN origin, a negative
// length or an infinite length. All other values are valid, so the refusal comes from that one
// field.
INSTANTIATE_TEST_SUITE_P(
    BadInput, BadRayTest,
    testing::Values(BadRayCase{"ZeroDirection", Point3(5, 0, 0), Vec3(), 10},
                    BadRayCase{"NaNOrigin", Point3(kNaN, 0, 0), Vec3(-1, 0, 0), 10},
                    BadRayCase{"NegativeLength", Point3(5, 0, 0), Vec3(-1, 0, 0), -1},
                    BadRayCase{"InfiniteLength", Point3(5, 0, 0), Vec3(-1, 0, 0),
                               std::numeric_limits<float>::infinity()}),
    [](const testing::TestParamInfo<BadRayCase>& info) { return info.param.name; });

// Each test gets its own quiet simulator. touching wraps findTouchingSolids with a fresh vector,
// so its results start empty.
class TouchFixture : public testing::Test {
protected:
    std::vector<Solid*> touching(Solid* probe) {
        std::vector<Solid*> out;
        sim->findTouchingSolids(probe, out);
        return out;
    }

    pelktest::SimulatorPtr sim = makeQuietSimulator();
};

TEST_F(TouchFixture, ListsEachNeighbourOnceAndNeverTheProbe) {
    Solid* a = staticBall(*sim, 1, 0, 0, 0.6f);
    Solid* b = pelktest::makeBall(*sim, -1, 0, 0, 0.6f);
    b->setAsleep(true);
    Solid* twoShapes = sim->createSolid(true, pelktest::at(0, 1, 0));
    twoShapes->addSphere(0.6f, Matrix44(), defaultMaterial);
    twoShapes->addSphere(0.6f, pelktest::at(0.2f, 0, 0), defaultMaterial);
    staticBall(*sim, 5, 0, 0, 0.5f);  // too far

    // The probe's two spheres reach to x = 0.5 and x = 0.6, while a's sphere at x = 1 with radius
    // 0.6 starts at x = 0.4. So both probe spheres touch a, several shape pairs touch twoShapes,
    // and yet each neighbour must be listed once.
    Solid* probe = sim->createSolid(true, Matrix44());
    probe->addSphere(0.5f, Matrix44(), defaultMaterial);
    probe->addSphere(0.5f, pelktest::at(0.1f, 0, 0), defaultMaterial);
    // findTouchingSolids appends instead of clearing, so the probe placed here stays at index 0
    // and the three finds follow it; the probe itself is never added.
    std::vector<Solid*> out{probe};  // not cleared: the first entry stays
    sim->findTouchingSolids(probe, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], probe);
    for (Solid* s : {a, b, twoShapes}) {
        EXPECT_EQ(std::count(out.begin(), out.end(), s), 1) << s;
    }
    // A second query finds the same again.
    EXPECT_EQ(touching(probe).size(), 3u);
}

TEST_F(TouchFixture, ShapesAreTestedWhereTheyReallyAre) {
    Solid* atOrigin = staticBall(*sim, 0, 0, 0, 0.5f);
    Solid* atFive = staticBall(*sim, 5, 0, 0, 0.5f);
    Solid* probe = sim->createSolid(true, Matrix44());
    // The probe solid sits at the origin, but its only sphere is offset to x = 5. It therefore
    // touches atFive and not atOrigin.
    probe->addSphere(0.5f, pelktest::at(5, 0, 0), defaultMaterial);
    std::vector<Solid*> found = touching(probe);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], atFive);

    // The same for a neighbour's shape at an offset, and for a dynamic probe.
    Solid* offsetNeighbour = sim->createSolid(true, pelktest::at(0, 10, 0));
    // The offset (0, -10, 10) on a solid at (0, 10, 0) puts the box at (0, 0, 10), exactly where
    // the dynamic probe's sphere sits.
    offsetNeighbour->addBox(Vec3(1, 1, 1), pelktest::at(0, -10, 10), defaultMaterial);
    Solid* dynamicProbe = sim->createSolid(false, pelktest::at(0, 0, 10));
    dynamicProbe->addSphere(0.2f, Matrix44(), defaultMaterial);
    found = touching(dynamicProbe);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], offsetNeighbour);
    EXPECT_EQ(std::count(found.begin(), found.end(), atOrigin), 0);
}

TEST_F(TouchFixture, FindsNeighboursInNestedSpacesAndProbesInsideThem) {
    Space* outer = sim->createSpace();
    Space* inner = sim->createSpace(outer);
    Solid* deep = staticBall(*sim, 0, 0, 0, 0.5f, inner);
    Solid* root = staticBall(*sim, 0.8f, 0, 0, 0.5f);
    // The probe at x = 0.4 with radius 0.2 spans 0.2 to 0.6. It overlaps deep, which reaches up to
    // 0.5 in the space below the probe's own, and root, which starts at 0.3 in the root space.
    Solid* probe = sim->createSolid(true, pelktest::at(0.4f, 0, 0), outer);
    probe->addSphere(0.2f, Matrix44(), defaultMaterial);
    std::vector<Solid*> found = touching(probe);
    EXPECT_EQ(found.size(), 2u);
    EXPECT_EQ(std::count(found.begin(), found.end(), deep), 1);
    EXPECT_EQ(std::count(found.begin(), found.end(), root), 1);
}

TEST_F(TouchFixture, ProbeWithoutShapesOrForeignProbeFindsNothing) {
    staticBall(*sim, 0, 0, 0, 1);
    Solid* empty = sim->createSolid(true, Matrix44());
    // A solid without shapes touches nothing, even when it sits inside the unit ball.
    EXPECT_TRUE(touching(empty).empty());

    auto other = makeQuietSimulator();
    Solid* foreign = staticBall(*other, 0, 0, 0, 1);
    std::vector<Solid*> out;
    // A solid from another simulator is refused with an error and nothing is appended. The null
    // probe below also leaves out empty.
    const std::string text = pelktest::captured([&] { sim->findTouchingSolids(foreign, out); });
    EXPECT_EQ(text, "Error in " + pelktest::origin("Simulator::findTouchingSolids") +
                        ": Solid does not belong to this Simulator; nothing found\n");
    EXPECT_TRUE(out.empty());
    sim->findTouchingSolids(nullptr, out);
    EXPECT_TRUE(out.empty());
}

TEST_F(TouchFixture, FireStyleProbeIsCreatedQueriedAndDestroyed) {
    // The log box spans x from -1 to 1. Each probe at x = 1.2 with radius 0.3 reaches back to x =
    // 0.9, so it overlaps the log.
    Solid* log = sim->createSolid(true, pelktest::at(0, 0.5f, 0));
    log->addBox(Vec3(2, 1, 1), Matrix44(), defaultMaterial);
    for (int i = 0; i < 50; ++i) {
        Solid* probe = sim->createSolid(true, pelktest::at(1.2f, 0.5f, 0));
        probe->addSphere(0.3f, Matrix44(), defaultMaterial);
        std::vector<Solid*> found = touching(probe);
        // Each probe is destroyed right after its query, with a step between rounds. The final
        // count of one shows that none of the 50 probes remain.
        sim->destroySolid(probe);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], log);
        sim->advance(0.01f);
    }
    EXPECT_EQ(sim->getNumSolids(), 1u);
}

// Counts onContact calls per other solid. It returns true, the same answer notifyContact gives
// when no listener is set.
class PairCounter : public PhysicsListener {
public:
    bool onContact(const ContactEvent& e) override {
        ++calls[e.otherSolid];
        return true;
    }
    std::map<Solid*, int> calls;
};

TEST(NestedSpaceTest, SolidInANestedSpaceLandsOnTheGroundInTheRootSpace) {
    auto sim = makeQuietSimulator(Vec3(0, -10, 0));
    Solid* ground = sim->createSolid(true, Matrix44());
    float abcd[4] = {0, 1, 0, 0};
    ground->addPlane(abcd, defaultMaterial);
    // The space sits inside another space. The ball is created in the root space and then moved
    // into that space with setSpace.
    Space* space = sim->createSpace(sim->createSpace());
    Solid* ball = pelktest::makeBall(*sim, 0, 2, 0);
    ball->setSpace(space);
    for (int i = 0; i < 20; ++i) {
        sim->advance(0.1f);
    }
    // After 2 s at gravity -10, the ball of radius 0.5 must rest on the plane y = 0, so its centre
    // is at 0.5.
    EXPECT_NEAR(ball->getPosition().y, 0.5f, 0.02f);
}

TEST(NestedSpaceTest, MembersOfALoneNestedSpaceCollideWithEachOther) {
    // Nothing else in the world: the space meets nothing in the root space.
    auto sim = makeQuietSimulator();
    Space* space = sim->createSpace();
    Solid* a = sim->createSolid(false, Matrix44(), space);
    a->addSphere(0.5f, Matrix44(), defaultMaterial);
    Solid* b = sim->createSolid(false, pelktest::at(3, 0, 0), space);
    b->addSphere(0.5f, Matrix44(), defaultMaterial);
    a->setWorldLinearVelocity(Vec3(2, 0, 0));
    for (int i = 0; i < 20; ++i) {
        sim->advance(0.1f);
    }
    // a moves at 2 units per second towards b's surface, 2 units away. Afterwards b must move on,
    // and a gap of at least 0.99, near the radii sum of 1, shows the two do not stay sunk into
    // each other.
    EXPECT_GT(b->getWorldLinearVelocity().x, 0.5f);
    EXPECT_GE(b->getPosition().x - a->getPosition().x, 0.99f);
}

TEST(NestedSpaceTest, EachPairInsideANestedSpaceIsCollidedOncePerStep) {
    auto sim = makeQuietSimulator();
    Solid* ground = sim->createSolid(true, pelktest::at(0, -5, 0));
    float abcd[4] = {0, 1, 0, -5};
    ground->addPlane(abcd, defaultMaterial);
    // In a corner of the space's bounds, touching neither ball.
    Solid* box = sim->createSolid(true, pelktest::at(0.45f, -0.45f, 0.45f));
    // The box spans 0.4 to 0.5 on each axis. Its nearest corner (0.4, -0.4, 0.4) is about 0.69
    // from a's centre, beyond radius 0.5, yet it lies within the span the balls cover: x and z
    // from -0.5 to 0.5, y from -0.5 to 1.4.
    box->addBox(Vec3(0.1f, 0.1f, 0.1f), Matrix44(), defaultMaterial);
    Space* space = sim->createSpace();
    Solid* a = sim->createSolid(false, Matrix44(), space);
    a->addSphere(0.5f, Matrix44(), defaultMaterial);
    Solid* b = sim->createSolid(false, pelktest::at(0, 0.9f, 0), space);
    b->addSphere(0.5f, Matrix44(), defaultMaterial);
    PairCounter counter;
    a->setListener(&counter);
    sim->advance(0.01f);
    // The balls overlap, with centres 0.9 apart and radii summing to 1. a must hear b exactly once
    // in the step, and no other solid at all.
    EXPECT_EQ(counter.calls[b], 1);
    EXPECT_EQ(counter.calls.size(), 1u);
}

}  // namespace
