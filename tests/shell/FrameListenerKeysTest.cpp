/*
 * Drives BaseFrameListener one frame at a time through ListenerTestBase's frame helper, which
 * takes a frame time and the held keys and returns false when the loop should end. Movement keys
 * move the camera 100 units per second along its own axes, and arrow keys turn it 36 degrees per
 * second. A zero frame time falls back to fixed steps. Toggle keys share one delay that counts
 * down each frame and blocks every other toggle until it runs out. Further tests cover screenshot
 * numbering, camera details kept as class state, buffered-input switches, and SDL close and quit
 * events.
 */
#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "ListenerTestBase.h"
#include "app/shell/InputKey.h"

namespace {

// Keys held for one frame and the move vector they should give, in camera space.
struct MoveCase {
    const char* name;
    std::vector<int> keys;
    Ogre::Vector3 expected;
};

// dt 0.5 s at 100 units per second: every movement key sets one component to ±50.
const MoveCase MOVE_CASES[] = {
    {"A_left", {KC_A}, {-50, 0, 0}},
    {"D_right", {KC_D}, {50, 0, 0}},
    {"W_forward", {KC_W}, {0, 0, -50}},
    {"Up_forward", {KC_UP}, {0, 0, -50}},
    {"S_backward", {KC_S}, {0, 0, 50}},
    {"Down_backward", {KC_DOWN}, {0, 0, 50}},
    {"PageUp_up", {KC_PGUP}, {0, 50, 0}},
    {"PageDown_down", {KC_PGDOWN}, {0, -50, 0}},
    {"W_and_S_S_wins", {KC_W, KC_S}, {0, 0, 50}},
    {"Up_and_Down_Down_wins", {KC_UP, KC_DOWN}, {0, 0, 50}},
    {"A_and_D_D_wins", {KC_A, KC_D}, {50, 0, 0}},
    {"PageUp_and_PageDown_PageDown_wins", {KC_PGUP, KC_PGDOWN}, {0, -50, 0}},
    {"three_axes_at_once", {KC_A, KC_W, KC_PGUP}, {-50, 50, -50}},
    {"no_key", {}, {0, 0, 0}},
};

// GoogleTest names a failing case by its name rather than by its bytes.
void PrintTo(const MoveCase& moveCase, std::ostream* out) {
    *out << moveCase.name;
}

// Builds input with every listed key down and no mouse motion or buttons.
InputSnapshot snapshotOf(const std::vector<int>& down) {
    InputSnapshot snapshot;
    for (int key : down) {
        snapshot.setKeyDown(key);
    }
    return snapshot;
}

}  // namespace

class MovementKeysTest : public ListenerTestBase, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MovementKeysTest, SetsOneComponentPerKeyAndMovesTheCameraAlongItsAxes) {
    // Yawing first makes camera space differ from world space, so moving along world axes would
    // fail the position check.
    camera->yaw(Ogre::Degree(90));  // the camera's axes, not the world's
    ASSERT_TRUE(frame(0.5F, snapshotOf(GetParam().keys)));
    expectVector(GetParam().expected, listener->getMoveVector());
    // The camera starts at the origin, so its new position is the move vector rotated by its
    // orientation.
    expectVector(camera->getOrientation() * GetParam().expected, camera->getPosition());
}

INSTANTIATE_TEST_SUITE_P(Keys, MovementKeysTest, ::testing::ValuesIn(MOVE_CASES),
                         [](const ::testing::TestParamInfo<MoveCase>& info) {
                             return std::string(info.param.name);
                         });

using FrameListenerKeysTest = ListenerTestBase;

// With dt 0 the steps fall back to 1 unit and 0.1 degree. The expected position is the forward
// step rotated by the -0.1 degree turn, so the turn is applied before the move in the same frame.
TEST_F(FrameListenerKeysTest, FirstFrameWithoutTimeMovesOneUnitAndTurnsATenthOfADegree) {
    ASSERT_TRUE(frame(0.0F, {KC_W, KC_RIGHT}));
    EXPECT_FLOAT_EQ(1.0F, listener->getMoveStep());
    EXPECT_FLOAT_EQ(0.1F, listener->getTurnStep());
    const Ogre::Quaternion turned(Ogre::Degree(-0.1F), Ogre::Vector3::UNIT_Y);
    expectOrientation(turned, camera->getOrientation());
    expectVector(turned * Ogre::Vector3(0, 0, -1), camera->getPosition());
}

TEST_F(FrameListenerKeysTest, ArrowKeysTurnByTheTurnRateAtOnce) {
    ASSERT_TRUE(frame(0.5F, {KC_LEFT}));  // 36 degrees per second
    // Left turns 36 × 0.5 = 18 degrees about Y. Right then turns -36 × 0.25 = -9, leaving 9,
    // because each turn adds to the current orientation.
    expectOrientation(Ogre::Quaternion(Ogre::Degree(18), Ogre::Vector3::UNIT_Y),
                      camera->getOrientation());
    ASSERT_TRUE(frame(0.25F, {KC_RIGHT}));
    expectOrientation(Ogre::Quaternion(Ogre::Degree(9), Ogre::Vector3::UNIT_Y),
                      camera->getOrientation());
}

TEST_F(FrameListenerKeysTest, EscapeEndsTheLoopBeforeTheCameraMoves) {
    // Escape returns false and W is not applied, so the camera stays at the origin.
    EXPECT_FALSE(frame(0.5F, {KC_ESCAPE, KC_W}));
    expectVector(Ogre::Vector3::ZERO, camera->getPosition());
    // Toggle keys after Escape are not looked at.
    EXPECT_FALSE(frame(0.5F, {KC_ESCAPE, KC_F}));
    EXPECT_TRUE(listener->isStatsVisible());
}

// A toggle key and the delay it sets once it acts: 1 s for F and T, 0.5 s for the others.
struct ToggleCase {
    const char* name;
    int key;
    float delayAfter;
};

void PrintTo(const ToggleCase& toggleCase, std::ostream* out) {
    *out << toggleCase.name;
}

const ToggleCase TOGGLE_CASES[] = {
    {"F_statistics", KC_F, 1.0F},         {"T_filtering", KC_T, 1.0F},
    {"SysRq_screenshot", KC_SYSRQ, 0.5F}, {"R_detail", KC_R, 0.5F},
    {"P_camera_details", KC_P, 0.5F},
};

class ToggleDelayTest : public ListenerTestBase,
                        public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(ToggleDelayTest, EachToggleKeySetsItsDelay) {
    // The frame's 0.1 s is taken off before the key is read, so the value read back is exactly the
    // delay the key set.
    ASSERT_TRUE(frame(0.1F, {GetParam().key}));
    EXPECT_FLOAT_EQ(GetParam().delayAfter, listener->getToggleDelay());
    // Removes the file that the SysRq case writes.
    std::remove("screenshot_1.png");
}

INSTANTIATE_TEST_SUITE_P(Keys, ToggleDelayTest, ::testing::ValuesIn(TOGGLE_CASES),
                         [](const ::testing::TestParamInfo<ToggleCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(FrameListenerKeysTest, HeldToggleKeyActsAgainOnlyAfterTheDelayRunsOut) {
    Ogre::Overlay* overlay = Ogre::OverlayManager::getSingleton().getByName("Core/DebugOverlay");
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(overlay, listener->getDebugOverlay());
    // F waits 1 s; frames of 0.25 s: it acts in the first and the fifth frame.
    const bool expected[] = {false, false, false, false, true, true, true, true, false};
    // Trace: frame 1 hides the statistics and sets 1 s. Frames 2 to 4 bring the delay to 0.75, 0.5
    // and 0.25. Frame 5 brings it to 0 and shows the statistics again, and frame 9 hides them.
    for (bool visible : expected) {
        ASSERT_TRUE(frame(0.25F, {KC_F}));
        EXPECT_EQ(visible, listener->isStatsVisible());
        EXPECT_EQ(visible, overlay->isVisible());
    }
}

TEST_F(FrameListenerKeysTest, OneToggleBlocksTheOthersInTheSameFrame) {
    // F is handled and hides the statistics. Its delay then keeps R and P from acting, so the
    // detail index stays 0 and camera details stay off.
    ASSERT_TRUE(frame(0.1F, {KC_F, KC_R, KC_P}));
    EXPECT_FALSE(listener->isStatsVisible());
    EXPECT_EQ(0, listener->getDetailIndex());
    EXPECT_FALSE(BaseFrameListener::isShowingCameraDetails());
}

TEST_F(FrameListenerKeysTest, DelayCountsDownOnlyWhileNotNegative) {
    // R sets 0.5, and the next two frames bring it to 0.2 and then -0.1. Once it is below zero it
    // stops counting, so a further 0.3 s leaves it at -0.1.
    ASSERT_TRUE(frame(0.1F, {KC_R}));
    ASSERT_TRUE(frame(0.3F));
    ASSERT_TRUE(frame(0.3F));
    EXPECT_FLOAT_EQ(-0.1F, listener->getToggleDelay());
    ASSERT_TRUE(frame(0.3F));
    EXPECT_FLOAT_EQ(-0.1F, listener->getToggleDelay());
}

TEST_F(FrameListenerKeysTest, TextureFilteringCyclesBilinearTrilinearAnisotropic) {
    struct Step {
        int filtering;
        int anisotropy;
        Ogre::FilterOptions min;
        Ogre::FilterOptions mip;
    };
    const Step steps[] = {
        {2, 1, Ogre::FO_LINEAR, Ogre::FO_LINEAR},
        {3, 8, Ogre::FO_ANISOTROPIC, Ogre::FO_LINEAR},
        {1, 1, Ogre::FO_LINEAR, Ogre::FO_POINT},
        {2, 1, Ogre::FO_LINEAR, Ogre::FO_LINEAR},
    };
    EXPECT_EQ(1, listener->getTextureFiltering());
    EXPECT_EQ(1, listener->getAnisotropy());
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    for (const Step& step : steps) {
        // 1.1 s outlasts T's 1 s delay, so each frame toggles once. Filtering runs 1, 2, 3, 1, 2:
        // 2 is linear minification and mip filtering, 3 is anisotropic with anisotropy 8, and 1 is
        // linear minification with point mip.
        ASSERT_TRUE(frame(1.1F, {KC_T}));
        EXPECT_EQ(step.filtering, listener->getTextureFiltering());
        EXPECT_EQ(step.anisotropy, listener->getAnisotropy());
        EXPECT_EQ(static_cast<unsigned>(step.anisotropy), materials.getDefaultAnisotropy());
        EXPECT_EQ(step.min, materials.getDefaultTextureFiltering(Ogre::FT_MIN));
        EXPECT_EQ(step.mip, materials.getDefaultTextureFiltering(Ogre::FT_MIP));
    }
    // The overlay keeps the visibility the statistics flag asks for.
    EXPECT_TRUE(listener->getDebugOverlay()->isVisible());
}

TEST_F(FrameListenerKeysTest, DetailLevelCyclesSolidWireframePoints) {
    const Ogre::PolygonMode modes[] = {Ogre::PM_WIREFRAME, Ogre::PM_POINTS, Ogre::PM_SOLID,
                                       Ogre::PM_WIREFRAME};
    int index = 0;
    for (Ogre::PolygonMode mode : modes) {
        // 0.6 s outlasts R's 0.5 s delay; the index runs 1, 2, 0, 1, giving wireframe, points,
        // solid, wireframe.
        ASSERT_TRUE(frame(0.6F, {KC_R}));
        index = (index + 1) % 3;
        EXPECT_EQ(index, listener->getDetailIndex());
        EXPECT_EQ(mode, camera->getPolygonMode());
    }
}

TEST_F(FrameListenerKeysTest, ScreenshotsAreNumberedFromOneAndAnnounced) {
    // Stale files go first, so the later checks see only what this test writes.
    std::remove("screenshot_1.png");
    std::remove("screenshot_2.png");
    // One frame is rendered first so that the window has contents to save.
    app->getRoot()->renderOneFrame();
    ASSERT_TRUE(frame(0.6F, {KC_SYSRQ}));
    EXPECT_EQ(1U, listener->getScreenshotCount());
    EXPECT_EQ("Wrote screenshot_1.png", listener->getDebugText());
    ASSERT_TRUE(frame(0.6F, {KC_SYSRQ}));
    EXPECT_EQ("Wrote screenshot_2.png", listener->getDebugText());

    std::ifstream file("screenshot_2.png", std::ios::binary);
    ASSERT_TRUE(file.good());
    Ogre::DataStreamPtr stream(new Ogre::FileStreamDataStream(&file, false));
    Ogre::Image written;
    written.load(stream, "png");
    // The saved image has the window's 1024 by 768 size.
    EXPECT_EQ(1024U, written.getWidth());
    EXPECT_EQ(768U, written.getHeight());
    std::FILE* first = std::fopen("screenshot_1.png", "rb");
    EXPECT_NE(first, nullptr);
    if (first != nullptr) {
        std::fclose(first);
    }
    // Numbering starts at 1, so no screenshot_0.png may exist.
    std::FILE* zeroth = std::fopen("screenshot_0.png", "rb");
    EXPECT_EQ(zeroth, nullptr);
    std::remove("screenshot_1.png");
    std::remove("screenshot_2.png");
}

TEST_F(FrameListenerKeysTest, CameraDetailsShowPositionAndOrientationUntilSwitchedOff) {
    camera->setPosition(1, 2, 3);
    ASSERT_TRUE(frame(0.6F, {KC_P}));
    EXPECT_TRUE(BaseFrameListener::isShowingCameraDetails());
    // The identity orientation prints as w x y z = 1 0 0 0.
    EXPECT_EQ("P: 1 2 3 O: 1 0 0 0", listener->getDebugText());

    // Every frame, replacing the screenshot message of the same frame.
    camera->setPosition(4, 5, 6);
    // SysRq still counts a screenshot, but the camera details written in the same frame replace
    // its message.
    ASSERT_TRUE(frame(0.6F, {KC_SYSRQ}));
    EXPECT_EQ(1U, listener->getScreenshotCount());
    EXPECT_EQ("P: 4 5 6 O: 1 0 0 0", listener->getDebugText());
    std::remove("screenshot_1.png");

    ASSERT_TRUE(frame(0.6F, {KC_P}));
    EXPECT_FALSE(BaseFrameListener::isShowingCameraDetails());
    EXPECT_EQ("", listener->getDebugText());
}

TEST_F(FrameListenerKeysTest, CameraDetailsBelongToTheClassNotToOneListener) {
    // Details are switched on through the first listener and shown by the replacement at its first
    // frame, because the flag belongs to the class. The camera is still at the origin.
    ASSERT_TRUE(frame(0.6F, {KC_P}));
    listener = makeListener(false, false);
    ASSERT_TRUE(frame(0.6F));
    EXPECT_EQ("P: 0 0 0 O: 1 0 0 0", listener->getDebugText());
}

TEST_F(FrameListenerKeysTest, InputSwitchKeysOnlyActWithBufferedInput) {
    // The fixture's listener ignores M and K and sets no delay; 0 minus 0.1 leaves -0.1.
    ASSERT_TRUE(frame(0.1F, {KC_M, KC_K}));
    EXPECT_FALSE(listener->isBufferedMouse());
    EXPECT_FALSE(listener->isBufferedKeys());
    EXPECT_FLOAT_EQ(-0.1F, listener->getToggleDelay());

    listener = makeListener(false, true);
    // With the listener from makeListener(false, true), M still leaves mouse buffering off but now
    // sets the 1 s delay. keyClicked with 'k' turns key buffering on, and 'x' changes nothing.
    ASSERT_TRUE(frame(0.1F, {KC_M}));
    EXPECT_FALSE(listener->isBufferedMouse());
    EXPECT_FLOAT_EQ(1.0F, listener->getToggleDelay());
    listener->keyClicked('k');
    EXPECT_TRUE(listener->isBufferedKeys());
    listener->keyClicked('x');
    EXPECT_TRUE(listener->isBufferedKeys());
    EXPECT_FALSE(listener->isBufferedMouse());
}

TEST_F(FrameListenerKeysTest, ClosedWindowEndsTheLoop) {
    // A pushed window-close event ends the frame before any key is read, so F does not hide the
    // statistics, and the following frame ends the loop as well.
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(1, SDL_PushEvent(&close));
    EXPECT_FALSE(frame(0.1F, {KC_F}));
    EXPECT_TRUE(listener->isStatsVisible());  // no key of that frame was handled
    EXPECT_FALSE(frame(0.1F));
}

TEST_F(FrameListenerKeysTest, QuitRequestEndsTheLoop) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL_PushEvent returns 1 when the event was queued.
    ASSERT_EQ(1, SDL_PushEvent(&quit));
    EXPECT_FALSE(frame(0.1F));
}
