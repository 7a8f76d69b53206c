// The contact rule both engines apply: the listeners' say, the mass rule and
// the surface of two materials. The solids only carry the listeners; masses
// and static-ness come as an engine hands them over.

#include <optional>
#include <vector>

#include "pelk/rules/ContactRule.h"
#include "pelk/world/EngineSolid.h"
#include "pelk/world/PhysicsListener.h"
#include "support/PelkTestSupport.h"

using namespace pelk;

namespace {

// Answers every contact the same way and keeps what it was told.
class FixedAnswer : public PhysicsListener {
public:
    // The fixed answer is what every call to onContact returns, whatever the event.
    explicit FixedAnswer(bool answer) : answer_(answer) {}
    // Each event is stored before the answer is returned. This lets a test check how many times a
    // listener was asked, and with which solids, point, normal and depth.
    bool onContact(const ContactEvent& event) override {
        heard.push_back(event);
        return answer_;
    }
    std::vector<ContactEvent> heard;

private:
    bool answer_;
};

// One solid of a contact. It gives whether the solid moves, the mass the engine would hand over (0
// for the static cases), and an optional fixed listener answer.
struct Party {
    bool dynamic;
    double mass;
    std::optional<bool> answer;  // none: no listener
};

// The value passed to the name generator in the instantiation becomes the name suffix of the test.
// expected is the ContactPush that ContactRule::decide must return for the pair.
struct PushCase {
    const char* name;
    Party first;
    Party second;
    ContactPush expected;
};

class ContactPushTest : public testing::TestWithParam<PushCase> {
protected:
    // side attaches a FixedAnswer only when the party has an answer. The listener lives in a
    // fixture optional, so the pointer given to setListener stays valid after this call returns.
    ContactSide side(const Party& party, std::optional<FixedAnswer>& listener) {
        // createSolid takes static-ness as its first argument, hence the negation.
        // ContactListenersTest pairs false with a dynamic side and true with a static one.
        auto* solid = static_cast<EngineSolid*>(sim_->createSolid(!party.dynamic, Matrix44()));
        if (party.answer) {
            listener.emplace(*party.answer);
            solid->setListener(&*listener);
        }
        return ContactSide{solid, &defaultMaterial, party.dynamic, party.mass};
    }

    pelktest::SimulatorPtr sim_ = pelktest::makeQuietSimulator();
    std::optional<FixedAnswer> listener1_;
    std::optional<FixedAnswer> listener2_;
};

// Point, normal and depth are fixed, because only the push is checked here.
TEST_P(ContactPushTest, DecidesWhomTheContactPushes) {
    const PushCase& c = GetParam();
    const ContactSide first = side(c.first, listener1_);
    const ContactSide second = side(c.second, listener2_);
    const ContactDecision decision =
        ContactRule::decide(first, second, Point3(1, 2, 3), Vec3(0, 1, 0), 0.25f);
    EXPECT_EQ(decision.push, c.expected);
}

// Cases at exactly kLimit still give BOTH, so the mass rule treats the limit as allowed. At twice
// the limit, only the lighter solid is pushed.
constexpr double kLimit = ContactRule::kMassRatioLimit;

// For example, in LightFirstRejectsTheHeavy the mass ratio alone would push only the light first
// solid, and its rejection then leaves NONE. With a static party, one rejection still gives BOTH,
// and only both rejecting gives NONE.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ContactPushTest,
    testing::Values(
        PushCase{"TwoBodies", {true, 1, {}}, {true, 2, {}}, ContactPush::BOTH},
        PushCase{"RatioAtTheLimit", {true, kLimit, {}}, {true, 1, {}}, ContactPush::BOTH},
        PushCase{"InverseRatioAtTheLimit", {true, 1, {}}, {true, kLimit, {}}, ContactPush::BOTH},
        PushCase{
            "FirstFarHeavier", {true, 2 * kLimit, {}}, {true, 1, {}}, ContactPush::SECOND_ONLY},
        PushCase{
            "SecondFarHeavier", {true, 1, {}}, {true, 2 * kLimit, {}}, ContactPush::FIRST_ONLY},
        PushCase{"BothAccept", {true, 1, true}, {true, 1, true}, ContactPush::BOTH},
        PushCase{"FirstRejects", {true, 1, false}, {true, 1, {}}, ContactPush::SECOND_ONLY},
        PushCase{"SecondRejects", {true, 1, {}}, {true, 1, false}, ContactPush::FIRST_ONLY},
        PushCase{"BothReject", {true, 1, false}, {true, 1, false}, ContactPush::NONE},
        PushCase{"HeavyFirstRejects",
                 {true, 2 * kLimit, false},
                 {true, 1, true},
                 ContactPush::SECOND_ONLY},
        PushCase{"LightFirstRejectsTheHeavy",
                 {true, 1, false},
                 {true, 2 * kLimit, true},
                 ContactPush::NONE},
        PushCase{"LightSecondRejectsTheHeavy",
                 {true, 2 * kLimit, true},
                 {true, 1, false},
                 ContactPush::NONE},
        PushCase{"StaticFirst", {false, 0, {}}, {true, 1, {}}, ContactPush::BOTH},
        PushCase{"StaticSecond", {true, 1, {}}, {false, 0, {}}, ContactPush::BOTH},
        PushCase{"DynamicRejectsAStatic", {true, 1, false}, {false, 0, true}, ContactPush::BOTH},
        PushCase{"StaticRejectsADynamic", {true, 1, true}, {false, 0, false}, ContactPush::BOTH},
        PushCase{"BothRejectAStatic", {true, 1, false}, {false, 0, false}, ContactPush::NONE},
        PushCase{"TwoStatics", {false, 0, {}}, {false, 0, {}}, ContactPush::NONE}),
    [](const testing::TestParamInfo<PushCase>& info) { return info.param.name; });

// Solid b is static, which shows that a static solid's listener is also asked.
TEST(ContactListenersTest, EachSolidHearsThePairFromItsOwnSide) {
    auto sim = pelktest::makeQuietSimulator();
    auto* a = static_cast<EngineSolid*>(sim->createSolid(false, Matrix44()));
    auto* b = static_cast<EngineSolid*>(sim->createSolid(true, Matrix44()));
    FixedAnswer hearA(true);
    FixedAnswer hearB(true);
    a->setListener(&hearA);
    b->setListener(&hearB);
    // The normal (0.6, 0.8, 0) has exact float negations, so exact equality holds for the flipped
    // normal the second solid hears.
    const ContactSide first{a, &defaultMaterial, true, 1.0};
    const ContactSide second{b, &defaultMaterial, false, 0.0};
    ContactRule::decide(first, second, Point3(1, 2, 3), Vec3(0.6f, 0.8f, 0), 0.25f);
    ASSERT_EQ(hearA.heard.size(), 1U);
    ASSERT_EQ(hearB.heard.size(), 1U);
    const ContactEvent& toA = hearA.heard[0];
    const ContactEvent& toB = hearB.heard[0];
    // Each side hears the contact from its own point of view: solid and otherSolid are swapped and
    // the normal is negated. Point and depth are the same for both.
    EXPECT_EQ(toA.solid, a);
    EXPECT_EQ(toA.otherSolid, b);
    EXPECT_EQ(toB.solid, b);
    EXPECT_EQ(toB.otherSolid, a);
    EXPECT_EQ(toA.normal.x, 0.6f);
    EXPECT_EQ(toA.normal.y, 0.8f);
    EXPECT_EQ(toB.normal.x, -0.6f);
    EXPECT_EQ(toB.normal.y, -0.8f);
    for (const ContactEvent* e : {&toA, &toB}) {
        EXPECT_EQ(e->point.x, 1.0f);
        EXPECT_EQ(e->point.y, 2.0f);
        EXPECT_EQ(e->point.z, 3.0f);
        EXPECT_EQ(e->depth, 0.25f);
    }
}

// Only b has a listener, and that listener rejects.
TEST(ContactListenersTest, OneListenerMakesBothSolidsAsked) {
    auto sim = pelktest::makeQuietSimulator();
    auto* a = static_cast<EngineSolid*>(sim->createSolid(false, Matrix44()));
    auto* b = static_cast<EngineSolid*>(sim->createSolid(false, Matrix44()));
    FixedAnswer hearB(false);
    b->setListener(&hearB);
    // The flags start opposite to the expected results, so the expectations prove that
    // askListeners writes both. Solid a, which has no listener, comes out accepting, and b takes
    // its listener's false.
    bool accept1 = false;
    bool accept2 = true;
    EXPECT_TRUE(ContactRule::askListeners(ContactSide{a, &defaultMaterial, true, 1.0},
                                          ContactSide{b, &defaultMaterial, true, 1.0}, Point3(),
                                          Vec3(0, 1, 0), 0.0f, accept1, accept2));
    EXPECT_TRUE(accept1);
    EXPECT_FALSE(accept2);
    EXPECT_EQ(hearB.heard.size(), 1U);
}

// These cases fit three relations. erp = 0.2 + 0.7 × the mean of the first Material arguments (0
// and 1 give 0.55). frictionProduct is the product of the second arguments, and becomes unlimited
// only when the product reaches 1 (1 × 0.999 stays limited). bounce is the mean of the third
// arguments, and bounceSpeed = 10 × (1 − bounce).
struct SurfaceCase {
    const char* name;
    Material first;
    Material second;
    float erp;
    bool unlimitedFriction;
    float frictionProduct;
    float bounce;
    float bounceSpeed;
};

class ContactSurfaceTest : public testing::TestWithParam<SurfaceCase> {};

TEST_P(ContactSurfaceTest, FollowsTheTwoMaterials) {
    const SurfaceCase& c = GetParam();
    // Both argument orders are checked, so surface must not depend on which material comes first.
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "swapped" : "in order");
        const ContactSurface s = swapped ? ContactRule::surface(c.second, c.first)
                                         : ContactRule::surface(c.first, c.second);
        EXPECT_FLOAT_EQ(s.erp, c.erp);
        // cfm is compared exactly and is the same for every pair of materials.
        EXPECT_EQ(s.cfm, 1e-8f);
        EXPECT_EQ(s.unlimitedFriction, c.unlimitedFriction);
        EXPECT_FLOAT_EQ(s.frictionProduct, c.frictionProduct);
        EXPECT_FLOAT_EQ(s.bounce, c.bounce);
        EXPECT_FLOAT_EQ(s.bounceSpeed, c.bounceSpeed);
    }
}

// DefaultMaterials pins the surface that two default materials produce. Its expected numbers
// change whenever defaultMaterial does.
INSTANTIATE_TEST_SUITE_P(
    Materials, ContactSurfaceTest,
    testing::Values(SurfaceCase{"SoftSurfaces", Material(0, 0.5f, 0, 1), Material(0, 0.5f, 0, 1),
                                0.2f, false, 0.25f, 0, 10},
                    SurfaceCase{"HardSurfaces", Material(1, 0.5f, 0, 1), Material(1, 0.5f, 0, 1),
                                0.9f, false, 0.25f, 0, 10},
                    SurfaceCase{"SoftAgainstHard", Material(0, 0.5f, 0, 1), Material(1, 0.5f, 0, 1),
                                0.55f, false, 0.25f, 0, 10},
                    SurfaceCase{"UnlimitedFriction", Material(0.5f, 1, 0.5f, 1),
                                Material(0.5f, 1, 0.5f, 1), 0.55f, true, 1, 0.5f, 5},
                    SurfaceCase{"AlmostUnlimitedFriction", Material(0.5f, 1, 0.5f, 1),
                                Material(0.5f, 0.999f, 0.5f, 1), 0.55f, false, 0.999f, 0.5f, 5},
                    SurfaceCase{"NoFriction", Material(0.5f, 0, 0, 1), Material(0.5f, 1, 0, 1),
                                0.55f, false, 0, 0, 10},
                    SurfaceCase{"FullyBouncy", Material(0.5f, 0, 1, 1), Material(0.5f, 0, 1, 1),
                                0.55f, false, 0, 1, 0},
                    SurfaceCase{"MeanBounce", Material(0.5f, 0, 0, 1), Material(0.5f, 0, 1, 1),
                                0.55f, false, 0, 0.5f, 5},
                    SurfaceCase{"DefaultMaterials", defaultMaterial, defaultMaterial, 0.76f, true,
                                1, 0.15f, 8.5f}),
    [](const testing::TestParamInfo<SurfaceCase>& info) { return info.param.name; });

}  // namespace
