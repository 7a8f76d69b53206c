/*
 * Tests the statistics overlay that BaseFrameListener fills in. They check that the overlay and
 * its six text elements exist, and that updateStatistics writes the window's FrameStats and the
 * debug text into the captions with the exact formatting expected here. They also check that
 * frameEnded does the same and lets the loop go on, and that one missing element does not stop the
 * rest. The last test checks that the F key toggles the overlay. Each test gets a fresh listener
 * from ListenerTestBase on the shared window.
 */
#include <OgreOverlayContainer.h>
#include <OgreOverlayManager.h>

#include <string>

#include "ListenerTestBase.h"

namespace {

// The elements are looked up by these exact names, so renaming one in the overlay script breaks
// the test.
const char* const ELEMENTS[] = {"Core/AverageFps", "Core/CurrFps", "Core/BestFps",
                                "Core/WorstFps",   "Core/NumTris", "Core/DebugText"};

std::string captionOf(const char* element) {
    return Ogre::OverlayManager::getSingleton().getOverlayElement(element)->getCaption();
}

}  // namespace

using StatisticsOverlayTest = ListenerTestBase;

TEST_F(StatisticsOverlayTest, OverlayHoldsTheSixElements) {
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    ASSERT_NE(overlays.getByName("Core/DebugOverlay"), nullptr);
    for (const char* element : ELEMENTS) {
        EXPECT_TRUE(overlays.hasOverlayElement(element)) << element;
    }
}

TEST_F(StatisticsOverlayTest, CaptionsCarryTheWindowStatisticsAndTheDebugText) {
    // Frames are rendered first so the window's statistics describe a drawn scene, which the
    // triangle check below relies on.
    app->getRoot()->renderOneFrame();
    app->getRoot()->renderOneFrame();
    listener->setDebugText("Wrote screenshot_7.png");
    // updateStatistics must write only to the overlay, never to standard output.
    testing::internal::CaptureStdout();
    listener->updateStatistics();
    EXPECT_EQ("", testing::internal::GetCapturedStdout());

    using Ogre::StringConverter;
    const Ogre::RenderTarget::FrameStats& stats = app->getWindow()->getStatistics();
    // Each caption is compared with the same formatting built here from the same FrameStats, so
    // any change of wording, spacing or number format shows up as a failure.
    EXPECT_EQ("Average FPS: " + StringConverter::toString(stats.avgFPS),
              captionOf("Core/AverageFps"));
    EXPECT_EQ("Current FPS: " + StringConverter::toString(stats.lastFPS),
              captionOf("Core/CurrFps"));
    EXPECT_EQ("Best FPS: " + StringConverter::toString(stats.bestFPS) + " " +
                  std::to_string(stats.bestFrameTime) + " ms",
              captionOf("Core/BestFps"));
    EXPECT_EQ("Worst FPS: " + StringConverter::toString(stats.worstFPS) + " " +
                  std::to_string(stats.worstFrameTime) + " ms",
              captionOf("Core/WorstFps"));
    EXPECT_EQ("Triangle Count: " + std::to_string(stats.triangleCount), captionOf("Core/NumTris"));
    // A cube has 6 faces of 2 triangles each, hence at least 12.
    EXPECT_GE(stats.triangleCount, 12U);  // at least the cube was drawn
    EXPECT_EQ("Wrote screenshot_7.png", captionOf("Core/DebugText"));
}

TEST_F(StatisticsOverlayTest, FrameEndedUpdatesTheCaptionsAndGoesOn) {
    listener->setDebugText("after the frame");
    // frameEnded must return true, or it would end the render loop.
    EXPECT_TRUE(listener->frameEnded(event(0.1F)));
    EXPECT_EQ("after the frame", captionOf("Core/DebugText"));
}

TEST_F(StatisticsOverlayTest, MissingElementIsSkippedAndTheOthersAreStillWritten) {
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    auto* panel =
        static_cast<Ogre::OverlayContainer*>(overlays.getOverlayElement("Core/StatPanel"));
    // The element is taken off its panel before it is destroyed, so the panel keeps no pointer to
    // a freed child.
    panel->removeChild("Core/NumTris");
    overlays.destroyOverlayElement("Core/NumTris");

    listener->setDebugText("still here");
    testing::internal::CaptureStdout();
    // With Core/NumTris gone, frameEnded must still return true, print nothing and write the
    // remaining captions.
    EXPECT_TRUE(listener->frameEnded(event(0.1F)));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ("still here", captionOf("Core/DebugText"));

    // Put the element back for any test that runs after this one in the process.
    panel->addChild(overlays.createOverlayElement("TextArea", "Core/NumTris"));
}

TEST_F(StatisticsOverlayTest, StatisticsKeyShowsAndHidesTheOverlay) {
    // The overlay starts out visible.
    Ogre::Overlay* overlay = listener->getDebugOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    // The key is held in both frames and each one toggles the overlay. The second frame is given a
    // full second of time.
    ASSERT_TRUE(frame(0.1F, {KC_F}));
    EXPECT_FALSE(overlay->isVisible());
    ASSERT_TRUE(frame(1.0F, {KC_F}));
    EXPECT_TRUE(overlay->isVisible());
}
