/*
 * Tests the first-person Player. Its body is a dynamic solid whose position is the eye, and move
 * sets its velocity directly from the view's yaw and pitch. update keeps the body upright and puts
 * the camera at the eye. grab holds a dynamic solid with a spring motor that pulls it to a point
 * ahead of the eye. PlayerTest builds a ground plane and a player with a camera, and run steps the
 * simulator before each player update. Grab tests count motors in the simulator, and the last
 * tests cover a held solid that is destroyed, released or pulled too far.
 */
#include <OgreCamera.h>
#include <OgreMath.h>
#include <gtest/gtest.h>

#include <cmath>

#include "app/demo/scene/Player.h"
#include "pelk/motors/SpringMotor.h"
#include "pelk/world/Material.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"
#include "tests/support/demo/DemoTestSupport.h"

namespace {

// A player standing on flat ground at the origin, eye at (0, 1.5, 0), looking along -z.
class PlayerTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // A static solid with an identity transform and a plane with normal (0, 1, 0) and offset
        // 0: the ground is y = 0.
        pelk::Solid* ground = simulator->createSolid(true, pelk::Matrix44(), nullptr);
        float plane[4] = {0.0F, 1.0F, 0.0F, 0.0F};
        ground->addPlane(plane, pelk::defaultMaterial);
        camera = newCamera();
        player = new Player(0.0F, 0.0F, 0.0F, 1.5F, simulator);
        player->setCamera(camera);
        entities.push_back(player);
    }

    // Frames of 1/60 s: the simulation steps, then the player updates.
    void run(float seconds) {
        // Each frame advances the simulator first, so the player update sees the pose the step
        // produced.
        for (float t = 0.0F; t < seconds; t += 1.0F / 60.0F) {
            simulator->advance(1.0F / 60.0F);
            player->update(1.0F / 60.0F);
        }
    }

    pelk::Vec3 velocity() const { return player->getSolid()->getWorldLinearVelocity(); }

    static float distanceBetween(const pelk::Point3& a, const pelk::Point3& b) {
        return pelk::distance(a, b);
    }

    Ogre::Camera* camera = nullptr;
    Player* player = nullptr;
};

TEST_F(PlayerTest, BodyIsTwoSpheresWithTheEyeASizeAboveTheFeet) {
    EXPECT_EQ(player->getKind(), PLAYER_ENTITY);
    // 0.375 is a quarter of the 1.5 eye height. The player has no scene node, only the camera.
    EXPECT_FLOAT_EQ(player->getRadius(), 0.375F);
    EXPECT_EQ(player->getNode(), nullptr);
    const pelk::Point3 eye = player->getSolid()->getPosition();
    EXPECT_FLOAT_EQ(eye.y, 1.5F);
    EXPECT_FALSE(player->getSolid()->isStatic());
    EXPECT_EQ(player->getSolid()->getUserData(), static_cast<PhysicalEntity*>(player));
    // Standing on the ground, it does not sink: the lower sphere reaches the feet.
    run(1.0F);
    EXPECT_NEAR(player->getSolid()->getPosition().y, 1.5F, 0.02F);
}

struct WalkCase {
    const char* name;
    float yawDegrees;
    float pitchDegrees;
    int direction;
    pelk::Vec3 expected;
};

class PlayerWalkTest : public PlayerTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(PlayerWalkTest, SetsTheBodysVelocityFromTheView) {
    const WalkCase& c = GetParam();
    player->yaw(Ogre::Math::DegreesToRadians(c.yawDegrees));
    player->pitch(Ogre::Math::DegreesToRadians(c.pitchDegrees));
    player->move(c.direction);
    // move sets the velocity at once, with no simulator step between.
    const pelk::Vec3 v = velocity();
    EXPECT_NEAR(v.x, c.expected.x, 1e-4F);
    EXPECT_NEAR(v.y, c.expected.y, 1e-4F);
    EXPECT_NEAR(v.z, c.expected.z, 1e-4F);
}

constexpr float DIAGONAL = 2.1213203F;  // 3 / sqrt(2)

// Walking speed is 3. A 90° yaw turns forward from -z to -x. Looking straight up leaves no
// horizontal part, and the upward part is dropped. Looking 45° down keeps the downward part of the
// view. Backward while looking down would point upward, and the expected velocity is (0, 0, 3).
INSTANTIATE_TEST_SUITE_P(
    Directions, PlayerWalkTest,
    ::testing::Values(
        WalkCase{"NoneStandsStill", 0, 0, Player::NONE, {0, 0, 0}},
        WalkCase{"Forward", 0, 0, Player::FORWARD, {0, 0, -3}},
        WalkCase{"Backward", 0, 0, Player::BACKWARD, {0, 0, 3}},
        WalkCase{"Left", 0, 0, Player::LEFT, {-3, 0, 0}},
        WalkCase{"Right", 0, 0, Player::RIGHT, {3, 0, 0}},
        WalkCase{"ForwardAfterTurningLeft", 90, 0, Player::FORWARD, {-3, 0, 0}},
        WalkCase{"ForwardLookingStraightUpStandsStill", 0, 90, Player::FORWARD, {0, 0, 0}},
        WalkCase{"ForwardLookingDownKeepsTheDownwardPart",
                 0,
                 -45,
                 Player::FORWARD,
                 {0, -DIAGONAL, -DIAGONAL}},
        WalkCase{"BackwardLookingDownDoesNotLift", 0, -45, Player::BACKWARD, {0, 0, 3}},
        WalkCase{"UnknownDirectionStandsStill", 0, 0, 9, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return info.param.name; });

// Sixty frames at 3 units/s carry the body about 3 units along -z. The camera ends exactly on the
// eye.
TEST_F(PlayerTest, WalkingCarriesTheBodyAndTheCamera) {
    for (int frame = 0; frame < 60; ++frame) {
        player->move(Player::FORWARD);
        simulator->advance(1.0F / 60.0F);
        player->update(1.0F / 60.0F);
    }
    const pelk::Point3 p = player->getSolid()->getPosition();
    EXPECT_NEAR(p.z, -3.0F, 0.15F);
    EXPECT_NEAR(p.x, 0.0F, 1e-3F);
    EXPECT_TRUE(camera->getDerivedPosition().positionEquals(Ogre::Vector3(p.x, p.y, p.z), 1e-5F));
}

TEST_F(PlayerTest, StandingStillZeroesTheVelocityEveryFrameAlsoInTheAir) {
    // At height 20 each advance adds downward speed from gravity. move(NONE) right after it must
    // zero all three parts, y included.
    player->getSolid()->setPosition(0.0F, 20.0F, 0.0F);
    for (int frame = 0; frame < 10; ++frame) {
        simulator->advance(1.0F / 60.0F);
        player->move(Player::NONE);
        const pelk::Vec3 v = velocity();
        EXPECT_FLOAT_EQ(v.x, 0.0F);
        EXPECT_FLOAT_EQ(v.y, 0.0F);
        EXPECT_FLOAT_EQ(v.z, 0.0F);
    }
}

TEST_F(PlayerTest, UpdateKeepsTheBodyUprightAndPutsTheCameraAtTheEye) {
    pelk::Matrix44 tilted;
    tilted.translate(1.0F, 2.0F, 3.0F);
    // A 40° tilt about x at (1, 2, 3). The expected transform is the untilted pose at the same
    // position, compared element by element.
    tilted.rotate(40.0F, 1.0F, 0.0F, 0.0F);
    player->getSolid()->setTransform(tilted);
    player->update(0.0F);
    const pelk::Matrix44& m = static_cast<const pelk::Solid*>(player->getSolid())->getTransform();
    const pelk::Matrix44 expected = poseAt(1.0F, 2.0F, 3.0F);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(m[i], expected[i]) << "element " << i;
    }
    EXPECT_TRUE(m.modified);  // the engine takes the upright pose at the next advance
    EXPECT_TRUE(camera->getDerivedPosition().positionEquals(Ogre::Vector3(1, 2, 3), 1e-5F));
    // update also wakes the body so the simulator acts on the straightened pose.
    EXPECT_FALSE(player->getSolid()->isAsleep());
}

TEST_F(PlayerTest, WithoutCameraUpdateDoesNothing) {
    Player lonely(10.0F, 0.0F, 0.0F, 1.5F, simulator);
    pelk::Matrix44 tilted = poseAt(10.0F, 1.5F, 0.0F, 30.0F);
    lonely.getSolid()->setTransform(tilted);
    // Without a camera, update leaves the 30° tilt in place and grab takes nothing.
    lonely.update(0.0F);
    const pelk::Matrix44& m = static_cast<const pelk::Solid*>(lonely.getSolid())->getTransform();
    EXPECT_FLOAT_EQ(m[0], tilted[0]);
    EXPECT_FLOAT_EQ(m[2], tilted[2]);
    lonely.grab();
    EXPECT_EQ(lonely.getHeldSolid(), nullptr);
}

TEST_F(PlayerTest, HoldPointIsFiveRadiiAheadOfTheEye) {
    // The eye is (0, 1.5, 0) and the view is -z. Five radii are 5 × 0.375 = 1.875 along it.
    const pelk::Point3 hold = player->getHoldPoint();
    EXPECT_NEAR(hold.x, 0.0F, 1e-5F);
    EXPECT_NEAR(hold.y, 1.5F, 1e-5F);
    EXPECT_NEAR(hold.z, -1.875F, 1e-5F);
}

struct GrabCase {
    const char* name;
    bool placeBox;
    bool isStatic;
    float z;  // centre of a 1 m box at eye height
    bool held;
};

class PlayerGrabTest : public PlayerTest, public ::testing::WithParamInterface<GrabCase> {};

TEST_P(PlayerGrabTest, GrabsOnlyADynamicSolidWithinReach) {
    const GrabCase& c = GetParam();
    pelk::Solid* box = nullptr;
    if (c.placeBox) {
        box = addBox(c.isStatic, poseAt(0.0F, 1.5F, c.z), 1, 1, 1);
    }
    player->grab();
    if (c.held) {
        EXPECT_EQ(player->getHeldSolid(), box);
        ASSERT_NE(player->getSpring(), nullptr);
        EXPECT_EQ(simulator->getNumMotors(), 1U);
        // Spring constants: linear stiffness 250 with damping 15, angular stiffness 5 with damping
        // 1, both springs on.
        EXPECT_FLOAT_EQ(player->getSpring()->getLinearStiffness(), 250.0F);
        EXPECT_FLOAT_EQ(player->getSpring()->getLinearDamping(), 15.0F);
        EXPECT_FLOAT_EQ(player->getSpring()->getAngularStiffness(), 5.0F);
        EXPECT_FLOAT_EQ(player->getSpring()->getAngularDamping(), 1.0F);
        EXPECT_TRUE(player->getSpring()->isSpringEnabled(pelk::LINEAR_SPRING));
        EXPECT_TRUE(player->getSpring()->isSpringEnabled(pelk::ANGULAR_SPRING));
    } else {
        EXPECT_EQ(player->getHeldSolid(), nullptr);
        EXPECT_EQ(player->getSpring(), nullptr);
        EXPECT_EQ(simulator->getNumMotors(), 0U);
    }
}

// Dynamic 1 m boxes centred 2 and 3.4 ahead of the eye are grabbed, 3.7 ahead is not, and 2 behind
// is not. A static box is never grabbed.
INSTANTIATE_TEST_SUITE_P(Targets, PlayerGrabTest,
                         ::testing::Values(GrabCase{"DynamicInReach", true, false, -2.0F, true},
                                           GrabCase{"DynamicJustInReach", true, false, -3.4F, true},
                                           GrabCase{"StaticInReach", true, true, -2.0F, false},
                                           GrabCase{"DynamicOutOfReach", true, false, -3.7F, false},
                                           GrabCase{"DynamicBehind", true, false, 2.0F, false},
                                           GrabCase{"Nothing", false, false, 0.0F, false}),
                         [](const ::testing::TestParamInfo<GrabCase>& info) {
                             return info.param.name;
                         });

TEST_F(PlayerTest, CarriesTheHeldSolidToTheHoldPointAndAroundWhenTurning) {
    pelk::Solid* box = addBox(false, poseAt(0.0F, 1.5F, -2.2F), 0.5F, 0.5F, 0.5F);
    player->grab();
    ASSERT_EQ(player->getHeldSolid(), box);
    run(2.0F);
    // After 2 s the box is within 0.25 of the hold point (0, 1.5, -1.875).
    EXPECT_LT(distanceBetween(box->getPosition(), player->getHoldPoint()), 0.25F);

    // The hold point turns with the view to (-1.875, 1.5, 0), and the box is expected to follow it
    // there.
    player->yaw(Ogre::Math::DegreesToRadians(90.0F));  // now looking along -x
    run(2.0F);
    ASSERT_EQ(player->getHeldSolid(), box);
    const pelk::Point3 p = box->getPosition();
    EXPECT_NEAR(p.x, -1.875F, 0.25F);
    EXPECT_NEAR(p.z, 0.0F, 0.25F);
}

// Whatever destroys the held solid (a game rule, a listener, a reset), the
// player lets go of it and of its spring, which the simulator destroyed with
// it, and can grab again.
TEST_F(PlayerTest, DestroyedHeldSolidIsLetGoCleanly) {
    pelk::Solid* box = addBox(false, poseAt(0.0F, 1.5F, -2.0F), 0.5F, 0.5F, 0.5F);
    player->grab();
    ASSERT_EQ(player->getHeldSolid(), box);
    run(0.2F);
    // Destroying the solid through the simulator alone clears the held solid and the spring
    // pointer.
    simulator->destroySolid(box);
    EXPECT_EQ(player->getHeldSolid(), nullptr);
    EXPECT_EQ(player->getSpring(), nullptr);
    EXPECT_EQ(simulator->getNumMotors(), 0U);
    run(0.5F);          // held solid, spring and drop distance are not looked at
    player->release();  // nor destroyed a second time
    pelk::Solid* other = addBox(false, poseAt(0.0F, 1.5F, -2.0F), 0.5F, 0.5F, 0.5F);
    player->grab();
    EXPECT_EQ(player->getHeldSolid(), other);
    EXPECT_EQ(simulator->getNumMotors(), 1U);
    run(0.5F);
}

TEST_F(PlayerTest, ReleaseLetsTheSolidFall) {
    pelk::Solid* box = addBox(false, poseAt(0.0F, 1.5F, -2.0F), 0.5F, 0.5F, 0.5F);
    player->grab();
    run(0.5F);
    player->release();
    EXPECT_EQ(player->getHeldSolid(), nullptr);
    EXPECT_EQ(player->getSpring(), nullptr);
    EXPECT_EQ(simulator->getNumMotors(), 0U);
    run(1.0F);
    // The 0.5 box rests with its centre half its height above the y = 0 ground.
    EXPECT_NEAR(box->getPosition().y, 0.25F, 0.05F);  // on the ground
    player->release();                                // releasing again is harmless
}

TEST_F(PlayerTest, DropsASolidPulledTooFarAndGrabsAgainWhenBackInReach) {
    pelk::Solid* box = addBox(false, poseAt(0.0F, 1.5F, -2.0F), 0.5F, 0.5F, 0.5F);
    player->grab();
    ASSERT_EQ(player->getHeldSolid(), box);
    box->setPosition(0.0F, 1.5F, -3.6F);  // 3.6 from the body: more than 8 radii
    // Eight radii are 3.0. Finding the box 3.6 away, the next update drops it and removes the
    // motor.
    player->update(0.0F);
    EXPECT_EQ(player->getHeldSolid(), nullptr);
    EXPECT_EQ(simulator->getNumMotors(), 0U);

    player->grab();  // the button is still held: out of reach now
    EXPECT_EQ(player->getHeldSolid(), nullptr);
    box->setPosition(0.0F, 1.5F, -2.0F);
    // Back at 2.0 units, the same box can be grabbed again.
    player->grab();
    EXPECT_EQ(player->getHeldSolid(), box);
}

TEST_F(PlayerTest, StaysWithinReachWhileHeldAtThreeUnits) {
    pelk::Solid* box = addBox(false, poseAt(0.0F, 1.5F, -2.0F), 0.5F, 0.5F, 0.5F);
    player->grab();
    box->setPosition(0.0F, 1.5F, -2.9F);  // within 3 units of the body
    // 2.9 is under the 3.0 drop distance, so update keeps the box.
    player->update(0.0F);
    EXPECT_EQ(player->getHeldSolid(), box);
}

}  // namespace
