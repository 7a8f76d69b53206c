// Opening worlds in the whole program: a DemoApplication in a real window
// under Xvfb with the real physics. A file dropped on the window arrives the
// way SDL delivers a drop from the window system: as an SDL_DROPFILE event,
// here pushed into SDL's queue (Xvfb has no drag-and-drop source). Each case
// needs a process of its own (one engine root per process), as CTest runs
// them.

#include <OgreCamera.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/demo/program/DemoApplication.h"
#include "app/demo/program/DemoFrameListener.h"
#include "app/demo/sandbox/SandboxControls.h"
#include "app/demo/scene/Player.h"
#include "app/demo/views/ErrorPanel.h"
#include "app/shell/InputKey.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"
#include "tests/support/demo/DemoTestSupport.h"

namespace {

constexpr float FRAME = 1.0F / 30.0F;
const std::string EXAMPLES = std::string(VOSTREL_SOURCE_DIR) + "/data/physics/examples/";

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class OpenWorldAppTest : public ::testing::Test {
protected:
    void start(const std::string& file, const std::string& name) {
        if (Ogre::Root::getSingletonPtr() != nullptr) {
            GTEST_SKIP() << "needs a process of its own: run it through ctest";
        }
        DemoOptions options;
        options.blueprintFile = file;
        options.blueprintName = name;
        application = std::make_unique<DemoApplication>(options);
        StdoutCapture capture;
        const bool started = application->setup();
        output = capture.take();
        ASSERT_TRUE(started);
        listener = static_cast<DemoFrameListener*>(application->getFrameListener());
        sandbox = application->getSandbox();
        ASSERT_NE(sandbox, nullptr);
    }

    void TearDown() override {
        application.reset();
        if (!folder.empty()) {
            std::filesystem::remove_all(folder);
        }
    }

    std::string tempFolder() {
        char pattern[] = "/tmp/vostrel-open.XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        return folder;
    }

    void frames(int count, float dt = FRAME) {
        for (int i = 0; i < count; ++i) {
            listener->injectSnapshot(InputSnapshot());
            ASSERT_TRUE(listener->frameStarted(frameOf(dt)));
        }
    }

    // What the window system hands over when a file is dropped on the window.
    static void drop(const std::string& file) {
        SDL_Event event;
        std::memset(&event, 0, sizeof event);
        event.type = SDL_DROPFILE;
        event.drop.file = SDL_strdup(file.c_str());
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    pelk::Simulator* simulator() const { return application->getSimulator(); }

    pelk::Point3 playerFeet() const {
        const pelk::Solid* body = application->getPlayer()->getSolid();
        return body->getPosition();
    }

    // The way the camera looks, level: (x, z), unit length.
    std::pair<float, float> lookDirection() const {
        const Ogre::Vector3 d = application->getCamera()->getDerivedDirection();
        const float length = std::hypot(d.x, d.z);
        return {d.x / length, d.z / length};
    }

    std::unique_ptr<DemoApplication> application;
    DemoFrameListener* listener = nullptr;
    SandboxControls* sandbox = nullptr;
    std::string output;
    std::string folder;
};

TEST_F(OpenWorldAppTest, AWorldGivenByFileAloneOpensItsOnlyBlueprintAtItsPlayerStart) {
    start(EXAMPLES + "dominoes.xml", "");
    EXPECT_EQ(output, "");
    EXPECT_EQ(application->getLoadedBlueprint().getName(), "dominoes");
    EXPECT_FALSE(sandbox->getErrors().isVisible());
    // The start marker is not built: every other solid and the player are.
    EXPECT_EQ(simulator()->getSolids().size(),
              static_cast<size_t>(application->getLoadedBlueprint().getNumSolids()));
    EXPECT_FALSE(application->getSceneManager()->hasEntity("playerStart"));

    // dominoes.xml: feet at (-11, 0, 9), turned by -42.2737 degrees about y.
    const double yaw = -42.2737 * M_PI / 180.0;
    const auto [lookX, lookZ] = lookDirection();
    EXPECT_NEAR(lookX, -std::sin(yaw), 1e-3);
    EXPECT_NEAR(lookZ, -std::cos(yaw), 1e-3);
    const pelk::Point3 feet = playerFeet();
    EXPECT_NEAR(feet.x, -11.0F, 0.01F);
    EXPECT_NEAR(feet.z, 9.0F, 0.01F);

    // Reset brings the same start back after walking off.
    frames(30);
    const pelk::Point3 settled = playerFeet();
    InputSnapshot turn;
    turn.setRelativeMotion(300, 0);
    listener->injectSnapshot(turn);
    ASSERT_TRUE(listener->frameStarted(frameOf(FRAME)));
    ASSERT_GT(std::abs(lookDirection().first - lookX), 0.1F) << "the view did not turn";
    sandbox->reset();
    EXPECT_NEAR(playerFeet().x, -11.0F, 0.01F);
    const auto [againX, againZ] = lookDirection();
    EXPECT_NEAR(againX, lookX, 1e-3);
    EXPECT_NEAR(againZ, lookZ, 1e-3);
    EXPECT_LT(std::abs(settled.x + 11.0F), 0.5F) << "the player wandered off the start";
}

// A file or name that gives no world: the error panel says why, and the
// world is empty, as when the shipped file is missing: the sky, the light and
// the player, who can still look around.
void expectEmptyWorld(DemoApplication& application, pelk::Simulator& simulator) {
    EXPECT_EQ(application.getLoadedBlueprint().getNumSolids(), 0);
    ASSERT_EQ(application.getEntities().size(), 1U);
    EXPECT_EQ(application.getEntities()[0], application.getPlayer());
    EXPECT_EQ(simulator.getSolids().size(), 1U);  // the player's body
}

TEST_F(OpenWorldAppTest, AMissingFileShowsTheErrorsInAnEmptyWorldToLookAround) {
    start("no/such/world.xml", "");
    EXPECT_EQ(output,
              "Error in pelk::BlueprintManager::loadFile: Failed to load XML file: "
              "no/such/world.xml\n"
              "Error in DemoApplication::loadWorld: No blueprint in no/such/world.xml\n");
    frames(1);
    const ErrorPanel& errors = sandbox->getErrors();
    ASSERT_TRUE(errors.isVisible());
    EXPECT_EQ(errors.getFile(), "no/such/world.xml");
    // Said once, as a missing file, not as a file that failed to read.
    EXPECT_EQ(errors.text(),
              "The blueprint had errors when the program started\n"
              "no/such/world.xml\n"
              "no/such/world.xml: error: No such file\n"
              "Enter: dismiss    F5: read the file again");
    expectEmptyWorld(*application, *simulator());

    frames(30);
    // Looking around still turns the view.
    const auto before = lookDirection();
    InputSnapshot mouse;
    mouse.setRelativeMotion(200, 0);
    listener->injectSnapshot(mouse);
    ASSERT_TRUE(listener->frameStarted(frameOf(FRAME)));
    const auto after = lookDirection();
    EXPECT_GT(std::abs(after.first - before.first) + std::abs(after.second - before.second), 0.1F);
}

TEST_F(OpenWorldAppTest, ABlueprintNameTheFileLacksShowsTheErrorsInAnEmptyWorld) {
    start(EXAMPLES + "chain.xml", "bridge");
    EXPECT_EQ(output,
              "Error in pelk::BlueprintManager::getBlueprint: Invalid blueprint requested\n");
    frames(1);
    ASSERT_TRUE(sandbox->getErrors().isVisible());
    EXPECT_NE(sandbox->getErrors().text().find(EXAMPLES + "chain.xml: error: No blueprint named "
                                                          "'bridge' in the file\n"),
              std::string::npos)
        << sandbox->getErrors().text();
    expectEmptyWorld(*application, *simulator());
    frames(30);
    EXPECT_TRUE(sandbox->getErrors().isVisible()) << "the panel stays until dismissed";
}

TEST_F(OpenWorldAppTest, AFileOfSeveralBlueprintsWithoutANameSaysWhichItHolds) {
    const std::string file = tempFolder() + "/two.xml";
    const std::string chain = readText(EXAMPLES + "chain.xml");
    const std::string bridge = readText(EXAMPLES + "bridge.xml");
    // Both worlds in one scene element.
    const size_t chainEnd = chain.rfind("</Scene>");
    const size_t bridgeStart = bridge.find("<PelkBlueprint");
    const size_t bridgeEnd = bridge.rfind("</Scene>");
    ASSERT_NE(chainEnd, std::string::npos);
    ASSERT_NE(bridgeStart, std::string::npos);
    writeText(file, chain.substr(0, chainEnd) +
                        bridge.substr(bridgeStart, bridgeEnd - bridgeStart) + "</Scene>\n");
    start(file, "");
    EXPECT_EQ(output, "Error in DemoApplication::loadWorld: " + file +
                          " holds 2 blueprints (chain, bridge): name the one to open after "
                          "the file\n");
    expectEmptyWorld(*application, *simulator());
}

TEST_F(OpenWorldAppTest, ADroppedFileOpensAndBecomesTheFileThatIsWatched) {
    const std::string file = tempFolder() + "/chain.xml";
    writeText(file, readText(EXAMPLES + "chain.xml"));
    start(DEMO_BLUEPRINT_FILE, "vostrel");
    frames(10);
    ASSERT_EQ(application->getLoadedBlueprint().getName(), "vostrel");

    StdoutCapture quiet;
    drop(file);
    frames(1);
    EXPECT_EQ(quiet.take(), "");
    EXPECT_EQ(application->getLoadedBlueprint().getName(), "chain");
    EXPECT_EQ(application->getBlueprintFile(), file);
    EXPECT_FALSE(sandbox->getErrors().isVisible());
    // Built anew at the start of the frame, then stepped through it.
    EXPECT_LE(simulator()->getStepCount(), 4U) << "the scene was not built anew";
    // Every solid of the chain but its start marker, and the player.
    EXPECT_EQ(simulator()->getSolids().size(),
              static_cast<size_t>(application->getLoadedBlueprint().getNumSolids()));

    // F5 reads the dropped file, not the shipped one.
    frames(10);
    InputSnapshot f5;
    f5.setKeyDown(KC_F5);
    listener->injectSnapshot(f5);
    ASSERT_TRUE(listener->frameStarted(frameOf(0.0F)));
    EXPECT_EQ(quiet.take(), "");
    EXPECT_EQ(application->getLoadedBlueprint().getName(), "chain");
    EXPECT_EQ(simulator()->getStepCount(), 0U);
    EXPECT_FALSE(sandbox->getErrors().isVisible());
}

TEST_F(OpenWorldAppTest, ADroppedBrokenFileKeepsTheRunningSceneAndShowsWhy) {
    const std::string file = tempFolder() + "/broken.xml";
    const std::string chain = readText(EXAMPLES + "chain.xml");
    writeText(file, chain.substr(0, chain.size() / 2));
    start(DEMO_BLUEPRINT_FILE, "vostrel");
    frames(10);
    const size_t solids = simulator()->getSolids().size();
    const std::uint64_t steps = simulator()->getStepCount();

    StdoutCapture capture;
    drop(file);
    frames(1);
    const std::string said = capture.take();
    EXPECT_EQ(said.rfind("Error in pelk::BlueprintManager::loadFile: ", 0), 0U) << said;
    EXPECT_EQ(application->getLoadedBlueprint().getName(), "vostrel");
    EXPECT_EQ(simulator()->getSolids().size(), solids);
    EXPECT_GT(simulator()->getStepCount(), steps) << "the running scene was rebuilt";
    const ErrorPanel& errors = sandbox->getErrors();
    ASSERT_TRUE(errors.isVisible());
    EXPECT_EQ(errors.getHeadline(), "The blueprint has errors: kept the running scene");
    EXPECT_EQ(errors.getFile(), file);

    // Once the file is whole, the watcher opens it.
    writeText(file, chain);
    double clock = 1.0e6;
    for (int i = 0; i < 40 && application->getLoadedBlueprint().getName() != "chain"; ++i) {
        clock += 0.05;
        sandbox->watchBlueprint(clock);
    }
    EXPECT_EQ(application->getLoadedBlueprint().getName(), "chain");
    EXPECT_FALSE(errors.isVisible());
}

}  // namespace
