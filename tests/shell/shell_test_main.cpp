#include <gtest/gtest.h>

#include "ShellEnvironment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Owned and deleted by GoogleTest.
    ::testing::AddGlobalTestEnvironment(new ShellEnvironment());
    return RUN_ALL_TESTS();
}
