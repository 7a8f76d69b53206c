#include <gtest/gtest.h>

#include <iostream>

#include "SoakRun.h"

// A short soak: twenty simulated seconds of the demo with the scripted player.
// The long one (tools/soak.sh) also checks memory and that every fire burns out.
TEST(Soak, TwentySimulatedSecondsOfPlay) {
    SoakOptions options;
    options.blueprintFile = VOSTREL_BLUEPRINT_FILE;
    options.simulatedSeconds = 20.0F;
    const SoakResult result = runSoak(options);
    std::cout << describe(result);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.nonFiniteFrames, 0) << result.firstBadPose;
    EXPECT_GE(result.frames, 1199);
    // The demo starts with a fire, and within twenty seconds it has spread.
    EXPECT_GE(result.firesStart, 1);
    EXPECT_GE(result.firesLit, 1);
    EXPECT_GE(result.grabs, 1);
    EXPECT_LE(result.lightCountPeak, 5);
}

// A minute of the sandbox in play: a video recorded throughout, a rewind
// every five seconds, the file read again every twenty and the views toggled.
// After the first twenty seconds the open files and threads stay as they are,
// and ffprobe reads every frame the program wrote.
TEST(Soak, AMinuteOfTheSandboxRecordingRewindingAndReading) {
    SoakOptions options;
    options.blueprintFile = VOSTREL_BLUEPRINT_FILE;
    options.simulatedSeconds = 60.0F;
    options.sandbox = true;
    options.reloadEvery = 20.0F;
    options.warmUpSeconds = 20.0F;
    // The rewind's ring of states fills over the minute; memory is the long
    // soak's to judge (tools/soak.sh).
    options.maxGrowthKb = 1024L * 1024L;
    const SoakResult result = runSoak(options);
    std::cout << describe(result);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.nonFiniteFrames, 0) << result.firstBadPose;
    EXPECT_GE(result.rewinds, 10);
    EXPECT_EQ(result.reloads, 3);
    EXPECT_FALSE(result.videoFile.empty());
    // Only every 30th frame is drawn, and the video is fed as frames are
    // drawn: it holds far fewer pictures than a minute of play would.
    EXPECT_GT(result.videoFramesWritten, 100L);
}
