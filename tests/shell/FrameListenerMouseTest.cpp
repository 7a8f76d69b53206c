/*
 * Checks how BaseFrameListener turns relative mouse motion into camera changes through
 * ListenerTestBase's frame helper. Without the right button, motion yaws and pitches the camera by
 * 0.13 degrees per pixel. With it, the camera slides 0.13 units per pixel, and the slide adds to
 * the key movement vector. Negative y motion tilts or slides upward, and a turn applies only in
 * its own frame.
 */
#include "ListenerTestBase.h"
#include "app/shell/InputKey.h"

namespace {

// Input carrying only a relative mouse motion and the state of the right button.
InputSnapshot motion(int x, int y, bool rightButton) {
    InputSnapshot snapshot;
    snapshot.setRelativeMotion(x, y);
    snapshot.setButtonDown(MB_RIGHT, rightButton);
    return snapshot;
}

}  // namespace

using FrameListenerMouseTest = ListenerTestBase;

TEST_F(FrameListenerMouseTest, MotionTurnsTheCameraByATenthOfADegreePerPixelAndMore) {
    // 0.13 degrees per pixel: right 100 turns 13 degrees right, up 50 tilts 6.5 up.
    ASSERT_TRUE(frame(0.1F, motion(100, -50, false)));
    // Yaw about world Y comes first, then pitch about the camera's own X.
    const Ogre::Quaternion expected = Ogre::Quaternion(Ogre::Degree(-13), Ogre::Vector3::UNIT_Y) *
                                      Ogre::Quaternion(Ogre::Degree(6.5F), Ogre::Vector3::UNIT_X);
    expectOrientation(expected, camera->getOrientation());
    expectVector(Ogre::Vector3::ZERO, camera->getPosition());
}

TEST_F(FrameListenerMouseTest, RightButtonSlidesTheCameraInsteadOfTurningIt) {
    ASSERT_TRUE(frame(0.1F, motion(100, -50, true)));
    expectOrientation(Ogre::Quaternion::IDENTITY, camera->getOrientation());
    expectVector(Ogre::Vector3(13, 6.5F, 0), camera->getPosition());
}

TEST_F(FrameListenerMouseTest, SlideAddsToTheMovementKeys) {
    InputSnapshot input = motion(-10, 20, true);
    input.setKeyDown(KC_D);  // x = 50 at dt 0.5
    ASSERT_TRUE(frame(0.5F, input));
    // Slide worked out: x is -10 × 0.13 = -1.3, added to D's 50; y is 20 pixels down, giving -2.6.
    expectVector(Ogre::Vector3(50 - 1.3F, -2.6F, 0), listener->getMoveVector());
}

TEST_F(FrameListenerMouseTest, TurnOfOneFrameDoesNotCarryIntoTheNext) {
    ASSERT_TRUE(frame(0.1F, motion(100, 0, false)));
    // A frame without motion leaves the orientation at -13 degrees instead of turning again.
    ASSERT_TRUE(frame(0.1F, motion(0, 0, false)));
    expectOrientation(Ogre::Quaternion(Ogre::Degree(-13), Ogre::Vector3::UNIT_Y),
                      camera->getOrientation());
}
