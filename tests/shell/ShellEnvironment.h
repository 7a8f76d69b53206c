#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PrivateDisplay.h"
#include "app/shell/BaseApplication.h"

// The application the tests run on: the framework with a single lit cube.
class TestApplication : public BaseApplication {
protected:
    void createScene() override;
};

// Brings up one real engine for the whole test binary: a private X server, a
// working folder of its own beside <build>/bin with copies of the engine files,
// and a TestApplication set up from "ogre.cfg" as it is.
class ShellEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    // The running application; null when start-up failed.
    static TestApplication* app() { return app_; }
    static const std::string& workDir() { return workDir_; }

private:
    static TestApplication* app_;
    static std::string workDir_;
    PrivateDisplay display_;
    std::string previousDir_;
};
