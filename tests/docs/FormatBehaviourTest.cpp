// Behaviours of blueprint worlds that the format reference describes and that
// a reader of the format would not guess: that a ray shape pushes nothing, that a
// static solid collides with the solid jointed to it, that a plane ignores
// poses, where a solid's mass is centred, and which way joint limits count.
// Each world is written as a blueprint file and built as the programs build
// theirs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "DocsSupport.h"
#include "pelk/blueprint/BlueprintInstance.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "pelk/world/Solid.h"
#include "support/WorldRun.h"

namespace {

using pelk::Point3;

// A world built from a blueprint file; the blueprint is called `name`.
class World {
public:
    World(const std::string& name, const std::string& xml) {
        docs::ScratchDir dir;
        const std::string file =
            dir.write("world.xml", "<Scene><PelkBlueprint name='" + name + "'>" + xml +
                                       "</PelkBlueprint></Scene>");
        sim_ = worldtest::programSimulator();
        messages_ = worldtest::captured([&] {
            pelk::BlueprintManager& manager = pelk::BlueprintManager::getInstance();
            manager.loadFile(file);
            instance_ = sim_->instantiateBlueprint(manager.getBlueprint(name));
        });
    }

    // What loading and building printed; the worlds here are all sound.
    const std::string& messages() const { return messages_; }

    pelk::Solid* solid(const std::string& name) const {
        pelk::Solid* s = instance_.getSolidEntry(name).solid;
        EXPECT_NE(s, nullptr) << name;
        return s;
    }
    Point3 at(const std::string& name) const { return solid(name)->getPosition(); }

    void run(float seconds) { worldtest::runSteps(*sim_, worldtest::stepsFor(seconds)); }
    // Runs and returns the lowest height the solid had on the way.
    float lowestWhileRunning(const std::string& name, float seconds) {
        float lowest = at(name).y;
        for (int i = 0; i < worldtest::stepsFor(seconds); ++i) {
            worldtest::runSteps(*sim_, 1);
            lowest = std::fmin(lowest, at(name).y);
        }
        return lowest;
    }

private:
    std::unique_ptr<pelk::Simulator> sim_;
    pelk::BlueprintInstance instance_;
    std::string messages_;
};

std::string ball(const std::string& name, float x, float y, float z) {
    return "<Solid name='" + name + "'><Offset><Transform type='translate' x='" +
           std::to_string(x) + "' y='" + std::to_string(y) + "' z='" + std::to_string(z) +
           "'/></Offset><Shape type='sphere'><Dimensions radius='0.1'/></Shape></Solid>";
}

// The angle in degrees, counter-clockwise about +z, of the line from `from`
// to `to` in the x-y plane.
float angleAboutZ(const Point3& from, const Point3& to) {
    return std::atan2(to.y - from.y, to.x - from.x) * 57.29578f;
}

TEST(FormatBehaviour, RayShapeHoldsNothingUp) {
    // A ray is a sensor: it starts 4 m above its solid and points along +x,
    // 3 m long, and the ball dropped onto it falls through like the others.
    World w("ray-placement",
            "<Solid name='sensor'><Params><Param static='true'/></Params>"
            "<Offset><Transform type='translate' x='0' y='1' z='0'/></Offset>"
            "<Shape type='ray'><Dimensions originx='0' originy='4' originz='0' dirx='1' diry='0' "
            "dirz='0' length='3'/></Shape></Solid>" +
                ball("overZAxis", 0, 1.5f, 1.5f) + ball("overXAxis", 1.5f, 1.5f, 0) +
                ball("overDeclaredRay", 1.5f, 5.5f, 0));
    ASSERT_EQ(w.messages(), "");
    EXPECT_LT(w.lowestWhileRunning("overDeclaredRay", 1.5f), 0.0f);
    EXPECT_LT(w.at("overZAxis").y, 0.0f);
    EXPECT_LT(w.at("overXAxis").y, 0.0f);
}

TEST(FormatBehaviour, StaticSolidCollidesWithTheSolidJointedToIt) {
    // A bar hinged at its top end to a post: swinging down, its lower end
    // turns into the post when the two touch, and clears it when they are apart.
    const auto bar = [](float postX) {
        return "<Solid name='post'><Params><Param static='true'/></Params><Offset>"
               "<Transform type='translate' x='" +
               std::to_string(postX) +
               "' y='0' z='0'/></Offset><Shape type='box'><Dimensions x='1' y='1' z='1'/>"
               "</Shape></Solid>"
               "<Solid name='bar'><Offset><Transform type='translate' x='1.5' y='0' z='0'/>"
               "</Offset><Shape type='box'><Dimensions x='2' y='0.2' z='0.2'/></Shape></Solid>"
               "<Joint name='hinge' type='hinge'><Anchor x='0.5' y='0.1' z='0'/>"
               "<Axis0><Direction x='0' y='0' z='1'/></Axis0><Solids name1='bar' name2='post'/>"
               "</Joint>";
    };
    World touching("jointed-touching", bar(0.0f));
    World apart("jointed-apart", bar(-0.4f));
    ASSERT_EQ(touching.messages(), "");
    ASSERT_EQ(apart.messages(), "");
    EXPECT_GT(touching.lowestWhileRunning("bar", 2.0f), -0.1f);
    EXPECT_LT(apart.lowestWhileRunning("bar", 2.0f), -0.7f);
}

TEST(FormatBehaviour, PlaneIgnoresItsSolidsPoseAndItsOffset) {
    World w("plane-in-world",
            "<Solid name='ground'><Params><Param static='true'/></Params><Offset>"
            "<Transform type='translate' x='0' y='5' z='0'/><Transform type='rotate' x='30' y='0' "
            "z='0'/></Offset><Shape type='plane'><Dimensions a='0' b='2' c='0' d='0'/><Offset>"
            "<Transform type='translate' x='0' y='3' z='0'/></Offset></Shape></Solid>" +
                ball("ball", 0, 2, 0));
    ASSERT_EQ(w.messages(), "");
    w.run(2.0f);
    EXPECT_NEAR(w.at("ball").y, 0.1f, 0.05f);
}

TEST(FormatBehaviour, MassIsCentredOnTheSolidsOriginWhateverTheShapeOffsets) {
    // Two solids with the same box resting on the ground: one's origin is the
    // box's centre, the other's lies 1.5 m beside the box, over nothing.
    World w("mass-centre",
            "<Solid name='ground'><Params><Param static='true'/></Params>"
            "<Shape type='plane'><Dimensions a='0' b='1' c='0' d='0'/></Shape></Solid>"
            "<Solid name='centred'><Offset><Transform type='translate' x='-3' y='0.5' z='0'/>"
            "</Offset><Shape type='box'><Dimensions x='1' y='1' z='1'/></Shape></Solid>"
            "<Solid name='beside'><Offset><Transform type='translate' x='1.5' y='0.5' z='0'/>"
            "</Offset><Shape type='box'><Dimensions x='1' y='1' z='1'/><Offset>"
            "<Transform type='translate' x='1.5' y='0' z='0'/></Offset></Shape></Solid>");
    ASSERT_EQ(w.messages(), "");
    w.run(2.0f);
    EXPECT_GT(worldtest::upAxis(w.solid("centred")).y, 0.99f);
    EXPECT_LT(worldtest::upAxis(w.solid("beside")).y, 0.9f);
}

struct HingeLimitCase {
    const char* name;
    bool barFirst;
    float low;
    float high;
    float barAngle;  // where gravity leaves the bar, in degrees about +z
};

void PrintTo(const HingeLimitCase& c, std::ostream* out) {
    *out << c.name;
}

class HingeLimits : public testing::TestWithParam<HingeLimitCase> {};

// A bar hinged at one end to a post, level at the start; gravity turns it
// clockwise about +z, so its angle against the post counts down from 0 and
// the post's angle against the bar counts up.
TEST_P(HingeLimits, CountTheAngleOfSolidOneAgainstSolidTwoCounterClockwise) {
    const HingeLimitCase& c = GetParam();
    const std::string solids = c.barFirst ? "name1='bar' name2='post'" : "name1='post' name2='bar'";
    World w(std::string("hinge-limits-") + c.name,
            "<Solid name='post'><Params><Param static='true'/></Params>"
            "<Shape type='box'><Dimensions x='0.2' y='0.2' z='0.2'/></Shape></Solid>"
            "<Solid name='bar'><Offset><Transform type='translate' x='1.2' y='0' z='0'/></Offset>"
            "<Shape type='box'><Dimensions x='2' y='0.2' z='0.2'/></Shape></Solid>"
            "<Joint name='hinge' type='hinge'>"
            "<Params kd='1' ks='0' breakMode='unbreakable' breakThresh='0' accumThresh='0'/>"
            "<Anchor x='0' y='0' z='0'/><Axis0><Direction x='0' y='0' z='1'/><Limits low='" +
                std::to_string(c.low) + "' high='" + std::to_string(c.high) +
                "'/></Axis0><Solids " + solids + "/></Joint>");
    ASSERT_EQ(w.messages(), "");
    w.run(4.0f);
    EXPECT_NEAR(angleAboutZ(Point3(0, 0, 0), w.at("bar")), c.barAngle, 4.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HingeLimits,
    testing::Values(HingeLimitCase{"BarFirstStopsBelow", true, -30, 90, -30},
                    HingeLimitCase{"BarFirstCannotGoBelowZero", true, 0, 90, 0},
                    HingeLimitCase{"PostFirstStopsAbove", false, -90, 30, -30},
                    HingeLimitCase{"PostFirstCannotGoBelowZero", false, -90, 0, 0}),
    [](const testing::TestParamInfo<HingeLimitCase>& info) { return info.param.name; });

struct SteeringCase {
    const char* name;
    const char* axis0Limits;
    const char* axis1Limits;
    // How far the wheel turns down about the steering axis at most, in degrees.
    float lowestTurn;
    float highestTurn;
};

void PrintTo(const SteeringCase& c, std::ostream* out) {
    *out << c.name;
}

class Hinge2Limits : public testing::TestWithParam<SteeringCase> {};

// A wheel on a hinge-2 joint whose steering axis is level, so that the
// wheel's weight, hanging 1 m out along the axle, steers it downwards.
TEST_P(Hinge2Limits, ApplyToTheSteeringAxisAndOnlyAfterAxisZero) {
    const SteeringCase& c = GetParam();
    World w(std::string("hinge2-limits-") + c.name,
            "<Solid name='stand'><Params><Param static='true'/></Params>"
            "<Offset><Transform type='translate' x='0' y='0' z='-1'/></Offset>"
            "<Shape type='box'><Dimensions x='0.2' y='0.2' z='0.2'/></Shape></Solid>"
            "<Solid name='carrier'><Shape type='box'><Dimensions x='0.2' y='0.2' z='0.2'/></Shape>"
            "</Solid>"
            "<Solid name='wheel'><Offset><Transform type='translate' x='0' y='0' z='1'/></Offset>"
            "<Shape type='sphere'><Dimensions radius='0.2'/></Shape></Solid>"
            "<Joint name='mount' type='fixed'><Anchor x='0' y='0' z='0'/>"
            "<Solids name1='carrier' name2='stand'/></Joint>"
            "<Joint name='axle' type='hinge2'>"
            "<Params kd='1' ks='0' breakMode='unbreakable' breakThresh='0' accumThresh='0'/>"
            "<Anchor x='0' y='0' z='0'/>"
            "<Axis0><Direction x='1' y='0' z='0'/>" +
                std::string(c.axis0Limits) +
                "</Axis0>"
                "<Axis1><Direction x='0' y='0' z='1'/>" +
                c.axis1Limits +
                "</Axis1>"
                "<Solids name1='carrier' name2='wheel'/></Joint>");
    ASSERT_EQ(w.messages(), "");
    float turn = 0.0f;
    for (int i = 0; i < worldtest::stepsFor(3.0f); ++i) {
        w.run(worldtest::kStep);
        const Point3 wheel = w.at("wheel");
        turn = std::fmax(turn, std::atan2(-wheel.y, wheel.z) * 57.29578f);
    }
    EXPECT_GE(turn, c.lowestTurn);
    EXPECT_LE(turn, c.highestTurn);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Hinge2Limits,
    testing::Values(SteeringCase{"SteeringLimited", "<Limits low='-30' high='30'/>", "", 25, 36},
                    SteeringCase{"AxleLimitsGoToTheSteering", "<Limits low='-30' high='30'/>",
                                 "<Limits low='0' high='0'/>", 0, 5},
                    SteeringCase{"AxleLimitsAloneAreIgnored", "", "<Limits low='0' high='0'/>", 80,
                                 180}),
    [](const testing::TestParamInfo<SteeringCase>& info) { return info.param.name; });

struct SliderCase {
    const char* name;
    bool blockFirst;
    float low;
    float high;
    float drop;  // how far the block ends below where it started
};

void PrintTo(const SliderCase& c, std::ostream* out) {
    *out << c.name;
}

class SliderLimits : public testing::TestWithParam<SliderCase> {};

// A block on an upright slider under a static post: gravity slides it down.
TEST_P(SliderLimits, CountMetresThatSolidOneMovesAlongTheAxis) {
    const SliderCase& c = GetParam();
    const std::string solids =
        c.blockFirst ? "name1='block' name2='post'" : "name1='post' name2='block'";
    World w(std::string("slider-limits-") + c.name,
            "<Solid name='post'><Params><Param static='true'/></Params>"
            "<Offset><Transform type='translate' x='0' y='5' z='0'/></Offset>"
            "<Shape type='box'><Dimensions x='0.2' y='0.2' z='0.2'/></Shape></Solid>"
            "<Solid name='block'><Offset><Transform type='translate' x='0' y='3' z='0'/></Offset>"
            "<Shape type='box'><Dimensions x='0.5' y='0.5' z='0.5'/></Shape></Solid>"
            "<Joint name='rail' type='slider'>"
            "<Params kd='1' ks='0' breakMode='unbreakable' breakThresh='0' accumThresh='0'/>"
            "<Anchor x='0' y='0' z='0'/><Axis0><Direction x='0' y='1' z='0'/><Limits low='" +
                std::to_string(c.low) + "' high='" + std::to_string(c.high) +
                "'/></Axis0><Solids " + solids + "/></Joint>");
    ASSERT_EQ(w.messages(), "");
    w.run(3.0f);
    EXPECT_NEAR(3.0f - w.at("block").y, c.drop, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderLimits,
                         testing::Values(SliderCase{"BlockFirst", true, -0.5f, 2, 0.5f},
                                         SliderCase{"PostFirst", false, -2, 0.8f, 0.8f}),
                         [](const testing::TestParamInfo<SliderCase>& info) {
                             return info.param.name;
                         });

}  // namespace
