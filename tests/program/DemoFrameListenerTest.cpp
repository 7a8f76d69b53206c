/*
 * Drives DemoFrameListener on the real window, one frame at a time, through injected input
 * snapshots. The tests cover walking-key priority, the flammable keys, Escape, a text field that
 * captures the keyboard, the repeat delays of the toggle keys, mouse look, grabbing, zero-length
 * frames and the removal of finished fires. ListenerTest builds a small world of ground, player
 * and two boxes, and frame or frameWith injects a snapshot before calling frameStarted. Test
 * participants record the turns they take within each FramePart. A test SceneSource checks that
 * the listener switches to whichever simulator the scene currently shows.
 */
#include <OgreCamera.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/demo/frame/FrameParticipant.h"
#include "app/demo/frame/FrameState.h"
#include "app/demo/program/DemoFrameListener.h"
#include "app/demo/program/SceneSource.h"
#include "app/demo/scene/FireEntity.h"
#include "app/demo/scene/FlammableEntity.h"
#include "app/demo/scene/Player.h"
#include "app/demo/scene/SceneContext.h"
#include "app/shell/InputKey.h"
#include "pelk/world/Material.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"
#include "tests/support/demo/DemoTestSupport.h"

namespace {

bool fileExists(const std::string& name) {
    // Opening the file for reading is only a test that it exists; the file is closed again right
    // away.
    if (FILE* f = std::fopen(name.c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    return false;
}

// The demo's listener on the real window, with a player on flat ground at the
// origin looking along -z, a static flammable box floating far ahead and a static plain one.
class ListenerTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // A static plane with normal (0, 1, 0) through the origin acts as the floor the player
        // stands on.
        pelk::Solid* ground = simulator->createSolid(true, pelk::Matrix44(), nullptr);
        float plane[4] = {0.0F, 1.0F, 0.0F, 0.0F};
        ground->addPlane(plane, pelk::defaultMaterial);
        camera = newCamera();
        // The player is pushed onto entities first, so it is always at index 0. The test below
        // shows its camera at (0, 1.5, 0).
        player = new Player(0.0F, 0.0F, 0.0F, 1.5F, simulator);
        player->setCamera(camera);
        entities.push_back(player);
        // The flammable box floats at y = 5, so any velocity it gets comes from the listener's
        // keys and not from resting contact.
        flammable = addFlammable(addBox(true, poseAt(3.0F, 5.0F, -20.0F), 1, 1, 1));
        plain = addPlain(addBox(true, poseAt(-3.0F, 0.5F, -20.0F), 1, 1, 1));
        listener =
            std::make_unique<DemoFrameListener>(engine().getWindow(), player, entities, simulator);
    }

    void TearDown() override {
        // The listener is destroyed before the base fixture tears down the world it points into.
        // The camera-details flag is static, so it is reset here to keep it from leaking into
        // later tests.
        listener.reset();
        BaseFrameListener::setShowCameraDetails(false);
        SceneTest::TearDown();
    }

    // One frame with the given keys held.
    bool frame(std::initializer_list<int> keys, float dt = 0.0F) {
        InputSnapshot snapshot;
        for (int key : keys) {
            snapshot.setKeyDown(key);
        }
        return frameWith(snapshot, dt);
    }

    // Returns frameStarted's result, which is false once the frame asks the loop to end.
    bool frameWith(const InputSnapshot& snapshot, float dt = 0.0F) {
        listener->injectSnapshot(snapshot);
        return listener->frameStarted(frameOf(dt));
    }

    pelk::Vec3 velocity() const { return player->getSolid()->getWorldLinearVelocity(); }

    Ogre::Camera* camera = nullptr;
    Player* player = nullptr;
    FlammableEntity* flammable = nullptr;
    PhysicalEntity* plain = nullptr;
    std::unique_ptr<DemoFrameListener> listener;
};

// direction is the Player constant that the listener should report. velocity is the player's world
// velocity after a single frame.
struct MovementCase {
    const char* name;
    std::vector<int> keys;
    int direction;
    pelk::Vec3 velocity;
};

class MovementKeyTest : public ListenerTest, public ::testing::WithParamInterface<MovementCase> {};

// The frame has dt 0, so the velocity checked here is what the controls set, with no stepping. The
// cases show A beats W and D, D beats S, and W beats S, so the priority is A, D, W, S regardless
// of the order the keys are pressed. The speed is 3, and forward is -z.
TEST_P(MovementKeyTest, FirstHeldKeyInPriorityOrderMovesThePlayer) {
    const MovementCase& c = GetParam();
    InputSnapshot snapshot;
    for (int key : c.keys) {
        snapshot.setKeyDown(key);
    }
    ASSERT_TRUE(frameWith(snapshot));
    EXPECT_EQ(listener->movementDirection(), c.direction);
    const pelk::Vec3 v = velocity();
    EXPECT_NEAR(v.x, c.velocity.x, 1e-4F);
    EXPECT_NEAR(v.y, c.velocity.y, 1e-4F);
    EXPECT_NEAR(v.z, c.velocity.z, 1e-4F);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MovementKeyTest,
    ::testing::Values(MovementCase{"None", {}, Player::NONE, {0, 0, 0}},
                      MovementCase{"A", {KC_A}, Player::LEFT, {-3, 0, 0}},
                      MovementCase{"D", {KC_D}, Player::RIGHT, {3, 0, 0}},
                      MovementCase{"W", {KC_W}, Player::FORWARD, {0, 0, -3}},
                      MovementCase{"S", {KC_S}, Player::BACKWARD, {0, 0, 3}},
                      MovementCase{"AAndWMovesLeftOnly", {KC_W, KC_A}, Player::LEFT, {-3, 0, 0}},
                      MovementCase{"AAndD", {KC_D, KC_A}, Player::LEFT, {-3, 0, 0}},
                      MovementCase{"DAndS", {KC_S, KC_D}, Player::RIGHT, {3, 0, 0}},
                      MovementCase{"WAndS", {KC_S, KC_W}, Player::FORWARD, {0, 0, -3}},
                      MovementCase{"ArrowsDoNotWalk", {KC_UP, KC_LEFT}, Player::NONE, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<MovementCase>& info) { return info.param.name; });

TEST_F(ListenerTest, KeyOneMakesEveryFlammableDynamicAndNothingElse) {
    // Key 1 only turns the solid dynamic and queues no force. It also starts a 0.5 s delay before
    // the key can repeat.
    ASSERT_TRUE(frame({KC_1}));
    EXPECT_FALSE(flammable->getSolid()->isStatic());
    EXPECT_TRUE(plain->getSolid()->isStatic());
    EXPECT_EQ(flammable->getSolid()->getNumQueuedForces(), 0U);
    EXPECT_FLOAT_EQ(listener->getToggleDelay(), 0.5F);
}

TEST_F(ListenerTest, KeyTwoBlowsTheFlammablesAwayFromTheOrigin) {
    ASSERT_TRUE(frame({KC_2}));
    EXPECT_FALSE(flammable->getSolid()->isStatic());
    EXPECT_TRUE(plain->getSolid()->isStatic());
    EXPECT_EQ(flammable->getSolid()->getNumQueuedForces(), 1U);
    // The queued force takes effect during a 0.05 s step. The velocity points from the origin
    // toward the box at (3, 5, -20), so x/z comes out near 3 / -20 = -0.15, within 0.02.
    ASSERT_TRUE(frame({}, 0.05F));
    const pelk::Vec3 v = flammable->getSolid()->getWorldLinearVelocity();
    EXPECT_GT(v.x, 0.0F);  // the flammable box floats at (3, 5, -20)
    EXPECT_LT(v.z, 0.0F);
    EXPECT_NEAR(v.x / v.z, 3.0F / -20.0F, 0.02F);
}

TEST_F(ListenerTest, KeysOneAndTwoTogetherOnlyOneActs) {
    // The result is identical to key 1 alone: the box is dynamic and no force is queued, so key 2
    // has no effect.
    ASSERT_TRUE(frame({KC_1, KC_2}));
    EXPECT_FALSE(flammable->getSolid()->isStatic());
    EXPECT_EQ(flammable->getSolid()->getNumQueuedForces(), 0U);
}

TEST_F(ListenerTest, EscapeEndsTheLoopAfterMovementAndTheFlammableKeys) {
    // The loop ends on Escape, yet W's velocity of -3 along z and key 1's change to dynamic still
    // take effect in that frame.
    EXPECT_FALSE(frame({KC_ESCAPE, KC_W, KC_1}));
    EXPECT_NEAR(velocity().z, -3.0F, 1e-4F);
    EXPECT_FALSE(flammable->getSolid()->isStatic());
}

// A window of the test's own with a text field that takes the keyboard, as
// a text field of a panel would.
class TypingPanel : public FrameParticipant {
public:
    // Keyboard focus is requested only on the first turn, so the field holds focus without asking
    // for it again every frame.
    bool takePart(FramePart /*part*/, FrameState& /*frame*/) override {
        ImGui::Begin("typing");
        if (!focused) {
            ImGui::SetKeyboardFocusHere();
            focused = true;
        }
        ImGui::InputText("name", text, sizeof text);
        ImGui::End();
        return true;
    }

private:
    // 32 bytes, terminator included.
    char text[32] = "";
    bool focused = false;
};

// The playground's keys rest while a text field has the keyboard; Escape
// still ends the program.
TEST_F(ListenerTest, EscapeEndsTheLoopAlsoWhileATextFieldHasTheKeyboard) {
    TypingPanel panel;
    listener->addParticipant(FramePart::PANELS, panel);
    // Three empty frames give the focus request time to take effect before wantsKeyboard is
    // checked.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(frame({}));
    }
    ASSERT_TRUE(listener->getPanels()->wantsKeyboard());
    ASSERT_TRUE(frame({KC_W, KC_1}));
    EXPECT_NEAR(velocity().z, 0.0F, 1e-4F) << "W walked while typing";
    EXPECT_TRUE(flammable->getSolid()->isStatic()) << "1 acted while typing";
    EXPECT_FALSE(frame({KC_ESCAPE}));
    // The panel is a local object, so it is removed before it goes out of scope.
    listener->removeParticipant(panel);
}

TEST_F(ListenerTest, EscapeIsNotDelayedByOtherToggles) {
    ASSERT_TRUE(frame({KC_1}));
    // Key 1 started a 0.5 s delay, but Escape ends the loop after only 0.01 s.
    EXPECT_FALSE(frame({KC_ESCAPE}, 0.01F));
}

TEST_F(ListenerTest, HoldingFTogglesTheOverlayEveryTenthOfASecondPlusAFrame) {
    int toggles = 0;
    bool visible = listener->isStatsVisible();
    ASSERT_TRUE(visible);
    // 120 frames at 1/60 s make 2 s. The first frame toggles, and then every seventh frame toggles
    // again: frames 1, 8, ..., 1 + 7k with k <= 17, which gives 18 toggles.
    for (int i = 0; i < 120; ++i) {
        ASSERT_TRUE(frame({KC_F}, 1.0F / 60.0F));
        if (listener->isStatsVisible() != visible) {
            ++toggles;
            visible = listener->isStatsVisible();
        }
    }
    // Seven frames per toggle: the delay of 0.1 s runs out a little below 0.
    EXPECT_EQ(toggles, 18);
}

TEST_F(ListenerTest, PrintScreenWritesNumberedScreenshotsFromOne) {
    // Leftover files from an earlier run are removed first so the existence checks only see this
    // run's files.
    std::remove("screenshot_1.png");
    std::remove("screenshot_2.png");
    ASSERT_TRUE(frame({KC_SYSRQ}));
    EXPECT_TRUE(fileExists("screenshot_1.png"));
    EXPECT_EQ(listener->getDebugText(), "Wrote screenshot_1.png");
    EXPECT_EQ(listener->getScreenshotCount(), 1U);
    // At 0.25 s the delay has not run out. After 0.3 s more, making 0.55 s in total, it has, so
    // the delay lies between these two values.
    ASSERT_TRUE(frame({KC_SYSRQ}, 0.25F));  // still held back by the delay
    EXPECT_FALSE(fileExists("screenshot_2.png"));
    ASSERT_TRUE(frame({KC_SYSRQ}, 0.3F));
    EXPECT_TRUE(fileExists("screenshot_2.png"));
    EXPECT_EQ(listener->getDebugText(), "Wrote screenshot_2.png");
}

TEST_F(ListenerTest, CameraDetailsReplaceTheScreenshotMessageInTheSameFrame) {
    std::remove("screenshot_1.png");
    BaseFrameListener::setShowCameraDetails(true);
    ASSERT_TRUE(frame({KC_SYSRQ}));
    EXPECT_TRUE(fileExists("screenshot_1.png"));
    // The debug text must begin with "P: ", and the message also has to contain " O: ".
    EXPECT_EQ(listener->getDebugText().rfind("P: ", 0), 0U) << listener->getDebugText();
    EXPECT_NE(listener->getDebugText().find(" O: "), std::string::npos);
    // The 1 s frame is long enough for any toggle delay to run out. P turns the details off and
    // clears the text.
    ASSERT_TRUE(frame({KC_P}, 1.0F));
    EXPECT_FALSE(BaseFrameListener::isShowingCameraDetails());
    EXPECT_EQ(listener->getDebugText(), "");
}

TEST_F(ListenerTest, RCyclesSolidWireframeAndPoints) {
    // The camera starts in solid mode, so three presses go to wireframe, then points, then back to
    // solid. 0.2 s per frame clears the repeat delay each time.
    const Ogre::PolygonMode expected[] = {Ogre::PM_WIREFRAME, Ogre::PM_POINTS, Ogre::PM_SOLID};
    for (Ogre::PolygonMode mode : expected) {
        ASSERT_TRUE(frame({KC_R}, 0.2F));
        EXPECT_EQ(camera->getPolygonMode(), mode);
    }
}

TEST_F(ListenerTest, MouseTurnsTheViewRightAndDown) {
    InputSnapshot snapshot;
    snapshot.setRelativeMotion(100, 0);
    ASSERT_TRUE(frameWith(snapshot));
    Ogre::Vector3 d = camera->getDerivedDirection();
    // 100 units of horizontal motion turn the view 13 degrees to the right. Starting from -z, the
    // direction's x becomes sin(13°) ≈ 0.225.
    EXPECT_NEAR(d.x, std::sin(Ogre::Math::DegreesToRadians(13.0F)), 1e-4F);
    snapshot.setRelativeMotion(0, 100);
    ASSERT_TRUE(frameWith(snapshot));
    d = camera->getDerivedDirection();
    EXPECT_LT(d.y, -0.2F);
}

TEST_F(ListenerTest, LeftButtonGrabsAndLettingGoReleases) {
    // The box sits 2 units directly in front of the eye at height 1.5, so it is what the left
    // button picks up.
    pelk::Solid* box = addBox(false, poseAt(0.0F, 1.5F, -2.0F), 0.5F, 0.5F, 0.5F);
    InputSnapshot pressed;
    pressed.setButtonDown(MB_LEFT);
    ASSERT_TRUE(frameWith(pressed, 1.0F / 60.0F));
    EXPECT_EQ(player->getHeldSolid(), box);
    ASSERT_TRUE(frameWith(pressed, 1.0F / 60.0F));
    EXPECT_EQ(player->getHeldSolid(), box);
    ASSERT_TRUE(frame({}, 1.0F / 60.0F));
    // A frame without the button down is enough to release the held solid.
    EXPECT_EQ(player->getHeldSolid(), nullptr);
}

TEST_F(ListenerTest, ZeroFrameTimeStepsNothingButUpdatesEveryEntity) {
    // The node is moved away from its solid on purpose. The entity update must move it back, even
    // though a frame of zero length steps nothing.
    plain->getNode()->setPosition(100.0F, 100.0F, 100.0F);
    ASSERT_TRUE(frame({}, 0.0F));
    EXPECT_FLOAT_EQ(simulator->getAccumulatedTime(), 0.0F);
    EXPECT_EQ(plain->getNode()->getPosition(), Ogre::Vector3(-3.0F, 0.5F, -20.0F));
    EXPECT_TRUE(camera->getDerivedPosition().positionEquals(Ogre::Vector3(0, 1.5F, 0), 1e-5F));
}

TEST_F(ListenerTest, FinishedFiresAreRemovedOnePerFrame) {
    // Six 60 s updates run this fire until it is finished. The next frame then takes it out of the
    // entity list.
    SceneContext::getInstance().ignite(flammable, pelk::Vec3());
    FireEntity* fire = lastFire();
    for (int i = 0; i < 6; ++i) {
        fire->update(60.0F);
    }
    ASSERT_TRUE(fire->isFinished());
    const size_t before = entities.size();
    ASSERT_TRUE(frame({}, 0.0F));
    EXPECT_EQ(entities.size(), before - 1);
}

// ---------------------------------------------------------------- the frame's turns

const char* nameOf(FramePart part) {
    // "?" covers values outside the enum, such as the -1 that Noting uses for endsAt.
    switch (part) {
        case FramePart::KEYS:
            return "keys";
        case FramePart::CONTROLS:
            return "controls";
        case FramePart::SWITCHES:
            return "switches";
        case FramePart::MOUSE:
            return "mouse";
        case FramePart::ADVANCE:
            return "advance";
        case FramePart::ENTITIES:
            return "entities";
        case FramePart::PANELS:
            return "panels";
        case FramePart::VIEWS:
            return "views";
    }
    return "?";
}

// A participant of the test's own: notes every turn it takes, with the time
// the entities advance by as it sees it; at ADVANCE it may set that time, and
// at one part it may end the loop.
class Noting : public FrameParticipant {
public:
    // worldDt < 0 means the participant never overrides the frame's time. endsAt starts at -1,
    // which matches no part, so by default the participant never ends the loop.
    Noting(std::string name, std::vector<std::string>& notes)
        : name(std::move(name)), notes(notes) {}

    bool takePart(FramePart part, FrameState& frame) override {
        if (part == FramePart::ADVANCE && worldDt >= 0.0F) {
            frame.worldDt = worldDt;
        }
        // The note is made after any override, so the ADVANCE note shows the new time.
        // std::to_string prints six decimals, for example "0.100000".
        notes.push_back(name + " " + nameOf(part) + " " + std::to_string(frame.worldDt));
        if (part == FramePart::CONTROLS && onControls) {
            onControls();
        }
        return part != endsAt;
    }

    std::string name;
    std::vector<std::string>& notes;
    float worldDt = -1.0F;
    FramePart endsAt = static_cast<FramePart>(-1);
    std::function<void()> onControls;
};

// The sandbox takes the CONTROLS, ADVANCE and PANELS turns. Its 0.25 s at ADVANCE is what every
// later part sees, and the simulator itself is not stepped.
TEST_F(ListenerTest, ParticipantsTakeTheirTurnsPartByPartInTheOrderTheyWereAdded) {
    std::vector<std::string> notes;
    Noting late("late", notes);
    Noting first("first", notes);
    Noting second("second", notes);
    Noting sandbox("sandbox", notes);
    sandbox.worldDt = 0.25F;
    listener->addParticipant(FramePart::VIEWS, late);
    listener->addParticipant(FramePart::SWITCHES, first);
    listener->addParticipant(FramePart::SWITCHES, second);
    listener->setSandbox(&sandbox);
    EXPECT_EQ(listener->getSandbox(), &sandbox);

    const std::uint64_t steps = simulator->getStepCount();
    ASSERT_TRUE(frame({}, 0.1F));
    EXPECT_EQ(notes,
              (std::vector<std::string>{"sandbox controls 0.100000", "first switches 0.100000",
                                        "second switches 0.100000", "sandbox advance 0.250000",
                                        "sandbox panels 0.250000", "late views 0.250000"}));
    EXPECT_EQ(simulator->getStepCount(), steps) << "the sandbox advances the world instead";

    // Without the sandbox the listener advances the world by the frame time.
    notes.clear();
    listener->setSandbox(nullptr);
    listener->removeParticipant(second);
    ASSERT_TRUE(frame({}, 0.1F));
    // Once the sandbox is cleared and second is removed, only the participants that were added
    // remain, and both see the real 0.1 s.
    EXPECT_EQ(notes, (std::vector<std::string>{"first switches 0.100000", "late views 0.100000"}));
    EXPECT_GT(simulator->getStepCount(), steps);
    EXPECT_EQ(listener->getSandbox(), nullptr);
}

TEST_F(ListenerTest, EscapeOrAParticipantEndsTheLoopBeforeTheRestOfTheFrame) {
    std::vector<std::string> notes;
    Noting controls("controls", notes);
    listener->addParticipant(FramePart::CONTROLS, controls);
    // Escape stops the frame before any participant gets a turn.
    EXPECT_FALSE(frame({KC_ESCAPE}, 0.1F));
    EXPECT_TRUE(notes.empty()) << "Escape ends the frame with the listener's own keys";

    // Returning false at CONTROLS ends the loop and also skips the advance, so the step count does
    // not change.
    controls.endsAt = FramePart::CONTROLS;
    const std::uint64_t steps = simulator->getStepCount();
    EXPECT_FALSE(frame({}, 0.1F));
    EXPECT_EQ(notes, std::vector<std::string>{"controls controls 0.100000"});
    EXPECT_EQ(simulator->getStepCount(), steps) << "nothing moved";
}

// The scene the listener follows, of the test's own: its build number
// changes whenever the test makes it show another simulator.
class TestScene : public SceneSource {
public:
    // build starts at an arbitrary value and changes only in show, which is how the listener can
    // tell the scene was rebuilt.
    std::uint64_t getBuildNumber() const override { return build; }
    Player* getPlayer() const override { return player; }
    pelk::Simulator* getSimulator() const override { return simulator; }
    bool lacksMeshes() const override { return false; }
    const std::map<const pelk::Joint*, std::string>& getJointNames() const override {
        return names;
    }

    void show(pelk::Simulator* newSimulator) {
        simulator = newSimulator;
        ++build;
    }

    std::uint64_t build = 7;
    Player* player = nullptr;
    pelk::Simulator* simulator = nullptr;
    std::map<const pelk::Joint*, std::string> names;
};

TEST_F(ListenerTest, AFollowedSceneBuiltAgainIsDrivenFromTheFramesNextPartOn) {
    std::unique_ptr<pelk::Simulator> rebuilt(
        pelk::createSimulator(pelk::Vec3(0.0F, -19.62F, 0.0F), 0.01F));
    TestScene scene;
    scene.player = player;
    scene.simulator = simulator;
    listener->follow(&scene);

    // Built again by the controls: the same frame advances the new world.
    std::vector<std::string> notes;
    Noting controls("controls", notes);
    // The rebuild happens during the CONTROLS turn, so the same frame's advance steps the rebuilt
    // world and not the old one.
    controls.onControls = [&] { scene.show(rebuilt.get()); };
    listener->addParticipant(FramePart::CONTROLS, controls);
    const std::uint64_t steps = simulator->getStepCount();
    ASSERT_TRUE(frame({}, 0.1F));
    EXPECT_EQ(simulator->getStepCount(), steps);
    EXPECT_GT(rebuilt->getStepCount(), 0U);

    // Built again between frames: the next frame drives it from its start.
    listener->removeParticipant(controls);
    // This switch happens between frames, so the next frame steps the original simulator again and
    // leaves the rebuilt one alone.
    scene.show(simulator);
    const std::uint64_t rebuiltSteps = rebuilt->getStepCount();
    ASSERT_TRUE(frame({}, 0.1F));
    EXPECT_GT(simulator->getStepCount(), steps);
    EXPECT_EQ(rebuilt->getStepCount(), rebuiltSteps);
    // The scene is a local object, so the listener stops following it before the test ends.
    listener->follow(nullptr);
}

}  // namespace
