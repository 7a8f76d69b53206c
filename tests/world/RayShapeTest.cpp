// A ray shape starts at its origin and points along its direction, in the
// frame of its offset on its solid, whatever the solid's pose, static or
// dynamic. Seen through the touching query, which collides the shapes where
// the engine placed them.
#include <algorithm>
#include <vector>

#include "pelk/world/ContactEvent.h"
#include "pelk/world/PhysicsListener.h"
#include "support/PelkTestSupport.h"

using namespace pelk;
using pelktest::at;
using pelktest::makeQuietSimulator;

namespace {

struct RayCase {
    const char* name;
    bool dynamicSensor;
    Matrix44 pose;
    Matrix44 offset;
    Point3 origin;
    Vec3 direction;
    Point3 hitBox;   // a box the ray crosses
    Point3 missBox;  // a box it would cross if origin and direction were ignored
};

Matrix44 turnedAboutY(float degrees) {
    Matrix44 m;
    m.rotate(degrees, 0, 1, 0);
    return m;
}

class RayShapeTest : public testing::TestWithParam<RayCase> {};

TEST_P(RayShapeTest, RayLiesWhereItsOriginAndDirectionSay) {
    const RayCase& c = GetParam();
    auto sim = makeQuietSimulator();
    Solid* sensor = sim->createSolid(!c.dynamicSensor, c.pose);
    sensor->addRay(c.origin, c.direction, 5.0f, c.offset, defaultMaterial);
    auto box = [&](const Point3& p) {
        Solid* s = sim->createSolid(false, at(p.x, p.y, p.z));
        s->addBox(Vec3(0.5f, 0.5f, 0.5f), Matrix44(), defaultMaterial);
        return s;
    };
    Solid* hit = box(c.hitBox);
    Solid* miss = box(c.missBox);
    sim->advance(0.0f);  // the poses reach the engine

    std::vector<Solid*> touching;
    sim->findTouchingSolids(sensor, touching);
    EXPECT_NE(std::find(touching.begin(), touching.end(), hit), touching.end());
    EXPECT_EQ(std::find(touching.begin(), touching.end(), miss), touching.end());
}

INSTANTIATE_TEST_SUITE_P(
    Rays, RayShapeTest,
    testing::Values(RayCase{"OriginAndDirection", false, Matrix44(), Matrix44(), Point3(0, 1, 0),
                            Vec3(1, 0, 0), Point3(3, 1, 0), Point3(0, 0, 3)},
                    RayCase{"BackwardsAlongZ", false, Matrix44(), Matrix44(), Point3(0, 0, 0),
                            Vec3(0, 0, -2), Point3(0, 0, -3), Point3(0, 0, 3)},
                    RayCase{"OnTopOfAnOffset", false, Matrix44(), at(0, 2, 0), Point3(1, 0, 0),
                            Vec3(0, 1, 0), Point3(1, 4, 0), Point3(0, 2, 3)},
                    RayCase{"TurnedSolid", false, turnedAboutY(90), Matrix44(), Point3(0, 0, 0),
                            Vec3(1, 0, 0), Point3(0, 0, -3), Point3(3, 0, 0)},
                    RayCase{"DynamicSolid", true, at(0, 0, 0), Matrix44(), Point3(0, 1, 0),
                            Vec3(1, 0, 0), Point3(3, 1, 0), Point3(0, 0, 3)},
                    RayCase{"StraightUp", false, at(2, 0, 0), Matrix44(), Point3(0, 0, 0),
                            Vec3(0, 1, 0), Point3(2, 3, 0), Point3(2, 0, 3)}),
    [](const testing::TestParamInfo<RayCase>& info) { return info.param.name; });

class Hearing : public PhysicsListener {
public:
    bool onContact(const ContactEvent& e) override {
        events.push_back(e);
        return true;
    }
    std::vector<ContactEvent> events;
};

// A ray shape is a sensor: its solid's listener hears the solid it crosses,
// the depth being the distance from the ray's start, and nothing is pushed,
// however far along the ray the crossing is.
TEST(RayShapeTest, RayIsASensorThatPushesNothing) {
    auto sim = makeQuietSimulator(Vec3(0, -10, 0));
    Solid* ground = sim->createSolid(true, Matrix44());
    ground->addBox(Vec3(20, 1, 20), at(0, -0.5f, 0), defaultMaterial);
    Solid* sensor = sim->createSolid(true, at(0, 0.5f, 0));
    sensor->addRay(Point3(0, 0, 0), Vec3(1, 0, 0), 5.0f, Matrix44(), defaultMaterial);
    Hearing hearing;
    sensor->setListener(&hearing);
    // A ball on the ground across the ray's far part, and a feeler whose
    // downward ray reaches 2 m into the ground from where it is dropped.
    Solid* ball = pelktest::makeBall(*sim, 3.5f, 0.5f, 0.0f, 0.5f);
    Solid* feeler = pelktest::makeBall(*sim, -3.0f, 1.0f, 0.0f, 0.2f);
    feeler->addRay(Point3(0, 0, 0), Vec3(0, -1, 0), 3.0f, Matrix44(), defaultMaterial);

    float highest = feeler->getPosition().y;
    for (int i = 0; i < 200; ++i) {
        sim->advance(0.01f);
        highest = std::max(highest, feeler->getPosition().y);
    }
    ASSERT_FALSE(hearing.events.empty());
    const ContactEvent& e = hearing.events.back();
    EXPECT_EQ(e.solid, sensor);
    EXPECT_EQ(e.otherSolid, ball);
    EXPECT_NEAR(e.depth, 3.0f, 1e-3f);
    EXPECT_NEAR(e.point.x, 3.0f, 1e-3f);
    // The ball is not pushed off the ray; the feeler falls onto its own
    // sphere and stays there.
    EXPECT_NEAR(ball->getPosition().x, 3.5f, 1e-3f);
    EXPECT_LE(highest, 1.0f);
    EXPECT_NEAR(feeler->getPosition().y, 0.2f, 0.02f);
}

}  // namespace
