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
