// The sandbox controls in the whole program: a DemoApplication in a real
// window under Xvfb with the real physics, driven frame by frame with
// injected keys and frame times. Each case needs a process of its own (one
// engine root per process), as CTest runs them. Pictures the cases take are
// kept in SANDBOX_PICTURES for a look.

#include <OgreEntity.h>
#include <OgreImage.h>
#include <OgreParticleSystem.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/demo/program/DemoApplication.h"
#include "app/demo/program/DemoFrameListener.h"
#include "app/demo/sandbox/SandboxControls.h"
#include "app/demo/scene/FireEntity.h"
#include "app/demo/scene/Player.h"
#include "app/demo/scene/SceneContext.h"
#include "app/demo/views/DebugViews.h"
#include "app/demo/views/StatusPanel.h"
#include "app/shell/InputKey.h"
#include "pelk/joints/Joint.h"
#include "pelk/state/SimulatorState.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"
#include "tests/support/demo/DemoTestSupport.h"

namespace {

constexpr float FRAME = 1.0F / 30.0F;
#define DOT " \xC2\xB7 "

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

struct Region {
    int x, y, w, h;
};

// Mean and largest difference of the colour channels (0..255) in a region.
struct Difference {
    double mean = 0.0;
    double largest = 0.0;
};

Difference difference(const Ogre::Image& a, const Ogre::Image& b, Region r) {
    Difference d;
    for (int row = r.y; row < r.y + r.h; ++row) {
        for (int col = r.x; col < r.x + r.w; ++col) {
            const Ogre::ColourValue ca = a.getColourAt(col, row, 0);
            const Ogre::ColourValue cb = b.getColourAt(col, row, 0);
            for (float delta : {ca.r - cb.r, ca.g - cb.g, ca.b - cb.b}) {
                const double value = 255.0 * std::fabs(delta);
                d.mean += value;
                d.largest = std::max(d.largest, value);
            }
        }
    }
    d.mean /= 3.0 * r.w * r.h;
    return d;
}

class SandboxAppTest : public ::testing::Test {
protected:
    void start(DemoOptions options = DemoOptions()) {
        if (Ogre::Root::getSingletonPtr() != nullptr) {
            GTEST_SKIP() << "needs a process of its own: run it through ctest";
        }
        if (options.blueprintFile == DemoOptions::DEFAULT_BLUEPRINT_FILE) {
            options.blueprintFile = DEMO_BLUEPRINT_FILE;
        }
        application = std::make_unique<DemoApplication>(options);
        StdoutCapture capture;
        const bool started = application->setup();
        output = capture.take();
        ASSERT_TRUE(started);
        listener = static_cast<DemoFrameListener*>(application->getFrameListener());
        sandbox = application->getSandbox();
        ASSERT_NE(sandbox, nullptr);
        ASSERT_EQ(listener->getSandbox(), sandbox);
    }

    void TearDown() override {
        application.reset();
        if (!folder.empty()) {
            std::filesystem::remove_all(folder);
        }
    }

    // A copy of the demo's blueprint in a folder of the test's own.
    std::string copyOfBlueprint() {
        char pattern[] = "/tmp/vostrel-sandbox.XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        const std::string copy = folder + "/vostrel.xml";
        writeFile(copy, readFile(DEMO_BLUEPRINT_FILE));
        return copy;
    }

    static InputSnapshot keysDown(std::initializer_list<int> keys) {
        InputSnapshot snapshot;
        for (int key : keys) {
            snapshot.setKeyDown(key);
        }
        return snapshot;
    }

    // One frame with the keys down, not drawn.
    void frame(std::initializer_list<int> keys = {}, float dt = FRAME) {
        listener->injectSnapshot(keysDown(keys));
        ASSERT_TRUE(listener->frameStarted(frameOf(dt)));
    }

    // A key pressed and let go: down in one frame, up in the next, no time
    // passing in either.
    void press(int key) {
        frame({key}, 0.0F);
        frame({}, 0.0F);
    }

    // One frame, drawn.
    void draw(std::initializer_list<int> keys = {}, float dt = FRAME) {
        listener->injectSnapshot(keysDown(keys));
        ASSERT_TRUE(application->getRoot()->renderOneFrame(dt));
    }

    // The window's picture. The window is read a frame behind, so it is
    // drawn twice first (without time passing).
    Ogre::Image picture(const std::string& name) {
        draw({}, 0.0F);
        draw({}, 0.0F);
        Ogre::RenderWindow* window = application->getWindow();
        Ogre::Image image(window->suggestPixelFormat(), window->getWidth(), window->getHeight());
        window->copyContentsToMemory(image.getPixelBox(), image.getPixelBox());
        std::filesystem::create_directories(SANDBOX_PICTURES);
        image.save(std::string(SANDBOX_PICTURES) + "/" + name + ".png");
        return image;
    }

    Region whole() const {
        return Region{0, 0, static_cast<int>(application->getWindow()->getWidth()),
                      static_cast<int>(application->getWindow()->getHeight())};
    }

    pelk::Simulator* simulator() const { return application->getSimulator(); }

    FireEntity* firstFire() const {
        for (PhysicalEntity* e : application->getEntities()) {
            if (e->getKind() == FIRE_ENTITY) {
                return static_cast<FireEntity*>(e);
            }
        }
        return nullptr;
    }

    // The solid shown by the engine entity of that name (the blueprint's
    // solid of that name).
    pelk::Solid* solidNamed(const std::string& name) const {
        Ogre::SceneManager* manager = application->getSceneManager();
        if (!manager->hasEntity(name)) {
            return nullptr;
        }
        Ogre::SceneNode* node = manager->getEntity(name)->getParentSceneNode();
        for (PhysicalEntity* e : application->getEntities()) {
            if (e->getNode() == node) {
                return e->getSolid();
            }
        }
        return nullptr;
    }

    // Every solid's 16 transform values, in the simulator's order.
    std::vector<float> poses() const {
        std::vector<float> all;
        for (pelk::Solid* s : simulator()->getSolids()) {
            const float* m = static_cast<const pelk::Solid*>(s)->getTransform().data();
            all.insert(all.end(), m, m + 16);
        }
        return all;
    }

    std::string status() const { return StatusPanel::text(sandbox->statusLine()); }

    // Lets the watcher look at the blueprint for `seconds` of a made-up clock
    // that runs ahead of the real one (the frames show the watcher the real
    // clock, which then stays behind and changes nothing).
    void watchFor(double seconds, const std::function<bool()>& done = nullptr) {
        if (clock == 0.0) {
            clock =
                std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                    .count() +
                1000.0;
        }
        const double end = clock + seconds;
        watchStart = clock;
        for (; clock < end; clock += 0.05) {
            sandbox->watchBlueprint(clock);
            if (done && done()) {
                return;
            }
        }
    }

    std::unique_ptr<DemoApplication> application;
    DemoFrameListener* listener = nullptr;
    SandboxControls* sandbox = nullptr;
    std::string output;
    std::string folder;
    double clock = 0.0;
    double watchStart = 0.0;
};

TEST_F(SandboxAppTest, PausedWorldStandsStillOnScreenAndNAdvancesExactlyOneStep) {
    start();
    draw({KC_F});  // the statistics panel changes with every frame: hidden
    for (int i = 0; i < 20; ++i) {
        draw();
    }
    draw({KC_2});  // the flammable objects in flight when the world stops
    draw();
    press(KC_SPACE);
    ASSERT_TRUE(sandbox->isPaused());
    FireEntity* fire = firstFire();
    ASSERT_NE(fire, nullptr);
    const std::uint64_t steps = simulator()->getStepCount();
    const float age = fire->getElapsed();
    const std::vector<float> before = poses();

    const Ogre::Image first = picture("paused-first");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    draw({}, 1.0F);
    for (int i = 0; i < 5; ++i) {
        draw();
    }
    const Ogre::Image second = picture("paused-a-second-later");
    const Difference still = difference(first, second, whole());
    EXPECT_EQ(still.largest, 0.0) << "mean difference " << still.mean;
    EXPECT_EQ(simulator()->getStepCount(), steps);
    EXPECT_EQ(fire->getElapsed(), age);
    EXPECT_EQ(fire->getFireSystem()->getSpeedFactor(), 0.0F);
    EXPECT_EQ(poses(), before);
    EXPECT_EQ(
        status(), "PAUSED" DOT "step " + std::to_string(steps) + DOT + [&] {
            char t[32];
            std::snprintf(t, sizeof t, "%.2f s", simulator()->getSimulatedTime());
            return std::string(t);
        }());

    // N: one step, and the entities advance by its time.
    pelk::SimulatorState state;
    simulator()->captureState(state);
    frame({KC_N});
    EXPECT_EQ(simulator()->getStepCount(), steps + 1);
    EXPECT_FLOAT_EQ(fire->getElapsed(), age + simulator()->getStepSize());
    const std::vector<float> stepped = poses();
    EXPECT_NE(stepped, before);
    // Exactly what one step of the simulator makes (the player's body is
    // turned upright by the player after the step, so only its place counts).
    simulator()->restoreState(state);
    simulator()->step();
    const std::vector<float> reference = poses();
    const std::vector<pelk::Solid*>& solids = simulator()->getSolids();
    const size_t player =
        std::find(solids.begin(), solids.end(), application->getPlayer()->getSolid()) -
        solids.begin();
    ASSERT_LT(player, solids.size());
    for (size_t i = 0; i < reference.size(); ++i) {
        const bool playerRotation = i / 16 == player && i % 16 < 12;
        if (!playerRotation) {
            ASSERT_EQ(stepped[i], reference[i]) << "value " << i;
        }
    }
    // No N, no step.
    frame();
    EXPECT_EQ(simulator()->getStepCount(), steps + 1);
    press(KC_SPACE);
    EXPECT_FALSE(sandbox->isPaused());
}

// N, Left and Right act once per press however slow the frames are; held
// down, they repeat as a keyboard does, after a delay and then at a steady
// rate of the wall clock, at most once a frame.
TEST_F(SandboxAppTest, NLeftAndRightActOncePerPressAndRepeatByTheWallClock) {
    start();
    for (int i = 0; i < 20; ++i) {
        frame({}, 0.01F);
    }
    press(KC_SPACE);
    ASSERT_TRUE(sandbox->isPaused());
    double now = 1024.0;
    sandbox->setClock([&] { return now; });
    const std::uint64_t steps = simulator()->getStepCount();
    // Ten taps on a slow renderer: each tap is down in two frames of half a
    // second, which pass in a moment of the wall clock.
    for (int tap = 0; tap < 10; ++tap) {
        frame({KC_N}, 0.5F);
        frame({KC_N}, 0.5F);
        frame({}, 0.5F);
    }
    EXPECT_EQ(simulator()->getStepCount(), steps + 10);
    for (int tap = 0; tap < 4; ++tap) {
        frame({KC_LEFT}, 0.5F);
        frame({KC_LEFT}, 0.5F);
        frame({}, 0.5F);
    }
    EXPECT_EQ(simulator()->getStepCount(), steps + 6);
    frame({KC_RIGHT}, 0.5F);
    frame({KC_RIGHT}, 0.5F);
    frame({}, 0.5F);
    EXPECT_EQ(simulator()->getStepCount(), steps + 7);

    // Held for a second of the wall clock in frames of an eighth: once as it
    // goes down, then from 0.4 s on at every frame (the steady rate is
    // faster than these frames, and a frame makes up for none it missed).
    // The clock's times are binary fractions, exact in a double.
    for (int i = 0; i <= 8; ++i) {
        frame({KC_N}, 0.125F);
        now += 0.125;
    }
    frame({}, 0.125F);
    EXPECT_EQ(simulator()->getStepCount(), steps + 7 + 6);
    // Fast frames of 1/128 s for 0.98 s: the repeats keep their own rate,
    // at 0.4 s and every thirtieth after it.
    for (int i = 0; i <= 126; ++i) {
        frame({KC_N}, 0.0078125F);
        now += 0.0078125;
    }
    frame({}, 0.0078125F);
    EXPECT_EQ(simulator()->getStepCount(), steps + 7 + 6 + 1 + 18);
    sandbox->setClock(nullptr);
}

TEST_F(SandboxAppTest, TimeScaleScalesWhatTheWorldMakesOfTheFrameTime) {
    start();
    FireEntity* fire = firstFire();
    ASSERT_NE(fire, nullptr);
    for (int i = 0; i < 10; ++i) {
        frame({}, 0.02F);
    }
    struct Case {
        int key;
        int presses;
        float factor;
    };
    // From normal speed: four times slower, then up step by step, and one
    // press past the fastest.
    const Case cases[] = {{KC_LBRACKET, 2, 0.25F}, {KC_LBRACKET, 2, 0.0625F},
                          {KC_RBRACKET, 4, 1.0F},  {KC_RBRACKET, 1, 2.0F},
                          {KC_RBRACKET, 2, 4.0F},  {KC_RBRACKET, 1, 4.0F}};
    for (const Case& c : cases) {
        for (int i = 0; i < c.presses; ++i) {
            press(c.key);
        }
        ASSERT_EQ(sandbox->getTimeScale().getFactor(), c.factor);
        const double time = simulator()->getSimulatedTime();
        const float age = fire->getElapsed();
        // One second of frames of 0.02 s (below the ten-step cap even at ×4).
        for (int i = 0; i < 50; ++i) {
            frame({}, 0.02F);
        }
        const double simulated = simulator()->getSimulatedTime() - time;
        EXPECT_NEAR(simulated, c.factor, 0.0101) << "at " << c.factor;
        EXPECT_NEAR(fire->getElapsed() - age, c.factor, 1e-4) << "at " << c.factor;
        EXPECT_EQ(fire->getFireSystem()->getSpeedFactor(), c.factor);
        EXPECT_EQ(StatusPanel::isShown(sandbox->statusLine()), c.factor != 1.0F);
    }
    EXPECT_NE(status().find("time \xC3\x97"
                            "4"),
              std::string::npos)
        << status();
}

TEST_F(SandboxAppTest, BackspaceBringsBackTheStartViewAfterWalkingAndKnockingCratesOver) {
    std::srand(7);
    start();
    draw({KC_F});
    for (int i = 0; i < 19; ++i) {
        draw();
    }
    const Ogre::Image atStart = picture("reset-start");
    const std::vector<float> startPoses = poses();
    const std::uint64_t startSteps = simulator()->getStepCount();
    const size_t startEntities = application->getEntities().size();
    const int startLights = SceneContext::getInstance().getLightCount();

    // Walk into the crate ahead, blow the flammable objects about, look down.
    for (int i = 0; i < 45; ++i) {
        draw({KC_W});
    }
    draw({KC_2});
    InputSnapshot look;
    look.setRelativeMotion(120, 60);
    listener->injectSnapshot(look);
    application->getRoot()->renderOneFrame(FRAME);
    for (int i = 0; i < 20; ++i) {
        draw();
    }
    const Ogre::Image played = picture("reset-after-play");

    std::srand(7);
    draw({KC_BACK});
    for (int i = 0; i < 19; ++i) {
        draw();
    }
    const Ogre::Image afterReset = picture("reset-after-backspace");
    const Difference changed = difference(atStart, played, whole());
    const Difference back = difference(atStart, afterReset, whole());
    std::printf("start view: after play mean %.2f, after reset mean %.2f, largest %.0f\n",
                changed.mean, back.mean, back.largest);
    EXPECT_GT(changed.mean, 8.0);
    EXPECT_LT(back.mean, changed.mean / 10.0);
    EXPECT_LT(back.mean, 1.0);
    // The physics is the start's again, bit for bit, and so is the scene.
    EXPECT_EQ(poses(), startPoses);
    EXPECT_EQ(application->getEntities().size(), startEntities);
    EXPECT_EQ(SceneContext::getInstance().getLightCount(), startLights);
    EXPECT_EQ(simulator()->getStepCount(), startSteps);
}

TEST_F(SandboxAppTest, ResetUnderStencilShadowsKeepsThemAndReportsNothing) {
    DemoOptions options;
    options.stencilShadows = true;
    start(options);
    for (int i = 0; i < 10; ++i) {
        draw();
    }
    StdoutCapture capture;
    draw({KC_BACK});
    draw();
    EXPECT_EQ(capture.take(), "");
    EXPECT_EQ(application->getSceneManager()->getShadowTechnique(),
              Ogre::SHADOWTYPE_STENCIL_ADDITIVE);
    EXPECT_TRUE(application->getSceneManager()->hasEntity("hearth"));
}

constexpr const char* START_CRATE_PLACE = "<Transform type='translate' x='5' y='0.5' z='12.8'/>";
constexpr const char* MOVED_CRATE_PLACE = "<Transform type='translate' x='3' y='0.5' z='12.8'/>";

// "line:column" of the first `what` in `text`, columns counted from 1.
std::string placeOf(const std::string& text, const std::string& what) {
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    const size_t lineStart = text.rfind('\n', at);
    const size_t column = lineStart == std::string::npos ? at + 1 : at - lineStart;
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
    return std::to_string(line) + ":" + std::to_string(column);
}

std::string moved(const std::string& text, const char* from, const char* to) {
    std::string result = text;
    const size_t at = result.find(from);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) {
        result.replace(at, std::string(from).size(), to);
    }
    return result;
}

TEST_F(SandboxAppTest, AnEditedBlueprintIsPickedUpByF5AndByTheWatcher) {
    const std::string copy = copyOfBlueprint();
    const std::string original = readFile(copy);
    DemoOptions options;
    options.blueprintFile = copy;
    start(options);
    EXPECT_EQ(output, "");
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    ASSERT_NE(solidNamed("startCrate"), nullptr);
    EXPECT_FLOAT_EQ(solidNamed("startCrate")->getPosition().x, 5.0F);

    // F5 reads the edited file and builds the scene from it.
    writeFile(copy, moved(original, START_CRATE_PLACE, MOVED_CRATE_PLACE));
    StdoutCapture quiet;
    frame({KC_F5}, 0.0F);
    EXPECT_EQ(quiet.take(), "");
    EXPECT_FALSE(sandbox->getErrors().isVisible());
    EXPECT_FLOAT_EQ(solidNamed("startCrate")->getPosition().x, 3.0F);
    EXPECT_EQ(simulator()->getStepCount(), 0U);
    // The watcher has seen that change already (F5 read it).
    watchFor(2.0);
    EXPECT_FLOAT_EQ(solidNamed("startCrate")->getPosition().x, 3.0F);

    // An editor's save by rename, seen by the watcher within a second.
    writeFile(copy + ".new", original);
    ASSERT_EQ(std::rename((copy + ".new").c_str(), copy.c_str()), 0);
    watchFor(2.0, [&] { return solidNamed("startCrate")->getPosition().x == 5.0F; });
    EXPECT_FLOAT_EQ(solidNamed("startCrate")->getPosition().x, 5.0F) << "not picked up";
    EXPECT_LT(clock - watchStart, 1.0);
    frame();
    draw();
    picture("reload-picked-up");
}

TEST_F(SandboxAppTest, ABrokenOrHalfWrittenBlueprintKeepsTheRunningSceneAndShowsWhy) {
    const std::string copy = copyOfBlueprint();
    const std::string original = readFile(copy);
    DemoOptions options;
    options.blueprintFile = copy;
    start(options);
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    pelk::Simulator* running = simulator();
    const std::uint64_t steps = running->getStepCount();
    const std::vector<float> posesBefore = poses();
    const size_t entitiesBefore = application->getEntities().size();

    // A joint naming a solid that is not there: the file reads, but building
    // it would meet an error.
    writeFile(copy, moved(original, "name1='towerMiddle'", "name1='towerMidle'"));
    StdoutCapture broken;
    watchFor(1.0);
    const std::string brokenOutput = broken.take();
    EXPECT_EQ(brokenOutput,
              "Error in pelk::Simulator::instantiateBlueprint: Joint towerGlue1 refers to a "
              "nonexistant Solid\n");
    ASSERT_TRUE(sandbox->getErrors().isVisible());
    // The panel says it as `pelk check` does: where, what, and in which element.
    EXPECT_EQ(sandbox->getErrors().text(),
              "The blueprint has errors: kept the running scene\n" + copy + "\n" + copy + ":" +
                  placeOf(readFile(copy), "name1='towerMidle'") +
                  ": error: Joint 'towerGlue1' refers to solid 'towerMidle', which does not "
                  "exist; it is left out\n"
                  "  PelkBlueprint[vostrel]/Joint[towerGlue1]/Solids\n"
                  "Enter: dismiss    F5: read the file again");
    EXPECT_EQ(simulator(), running) << "the scene was not rebuilt";
    EXPECT_EQ(simulator()->getStepCount(), steps);
    EXPECT_EQ(poses(), posesBefore);
    EXPECT_EQ(application->getEntities().size(), entitiesBefore);
    draw();
    picture("reload-error-panel");

    // The scene runs on; Enter dismisses the panel.
    frame();
    EXPECT_GT(simulator()->getStepCount(), steps);
    press(KC_RETURN);
    EXPECT_FALSE(sandbox->getErrors().isVisible());

    // A file cut off in the middle of writing: does not load, the scene stays.
    writeFile(copy, original.substr(0, original.size() / 2));
    const std::uint64_t stepsNow = simulator()->getStepCount();
    StdoutCapture halfWritten;
    watchFor(1.0);
    const std::string halfOutput = halfWritten.take();
    EXPECT_EQ(halfOutput.rfind("Error in pelk::BlueprintManager::loadFile: ", 0), 0U) << halfOutput;
    EXPECT_NE(halfOutput.find("Error in pelk::BlueprintManager::getBlueprint: Invalid blueprint "
                              "requested\n"),
              std::string::npos)
        << halfOutput;
    EXPECT_TRUE(sandbox->getErrors().isVisible());
    EXPECT_EQ(simulator(), running);
    EXPECT_EQ(simulator()->getStepCount(), stepsNow);
    // Malformed XML: where the reading stopped, and nothing else.
    const std::vector<pelk::Diagnostic>& malformed = sandbox->getErrors().getFindings();
    ASSERT_EQ(malformed.size(), 1U) << sandbox->getErrors().text();
    EXPECT_EQ(malformed[0].file, copy);
    EXPECT_GT(malformed[0].line, 1);
    EXPECT_GT(malformed[0].column, 0);
    EXPECT_EQ(malformed[0].message.rfind("Not well-formed XML", 0), 0U) << malformed[0].message;
    draw();
    picture("reload-malformed-xml");

    // The file gone: said so, and the scene stays.
    ASSERT_EQ(std::remove(copy.c_str()), 0);
    watchFor(1.0);
    EXPECT_EQ(sandbox->getErrors().text(), "The blueprint has errors: kept the running scene\n" +
                                               copy + "\n" + copy +
                                               ": error: No such file\n"
                                               "Enter: dismiss    F5: read the file again");
    EXPECT_EQ(simulator(), running);
    draw();
    picture("reload-missing-file");

    // The rest of the file arrives: it loads, the panel goes, the scene is new.
    writeFile(copy, original);
    StdoutCapture good;
    watchFor(1.0);
    EXPECT_EQ(good.take(), "");
    EXPECT_FALSE(sandbox->getErrors().isVisible());
    EXPECT_EQ(simulator()->getStepCount(), 0U);
    // Backspace builds the scene from the last good blueprint.
    writeFile(copy, "<PelkBlueprint");
    press(KC_BACK);
    EXPECT_NE(solidNamed("towerMiddle"), nullptr);
    EXPECT_EQ(application->getEntities().size(), entitiesBefore);
}

// Warnings do not keep the running scene: the new world is built and the
// panel shows them. Only errors keep the scene as it was.
TEST_F(SandboxAppTest, ABlueprintWithWarningsOnlyIsAppliedAndShowsThem) {
    const std::string copy = copyOfBlueprint();
    const std::string original = readFile(copy);
    DemoOptions options;
    options.blueprintFile = copy;
    start(options);
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    std::string edited = moved(original, START_CRATE_PLACE, MOVED_CRATE_PLACE);
    edited = moved(edited, "<Solid name='startCrate'>", "<Solid name='startCrate' colour='red'>");
    const size_t firstSpace = edited.find("<Space>");
    ASSERT_NE(firstSpace, std::string::npos);
    edited.insert(firstSpace, "<Space></Space>\n    ");
    writeFile(copy, edited);
    frame({KC_F5}, 0.0F);
    EXPECT_FLOAT_EQ(solidNamed("startCrate")->getPosition().x, 3.0F) << "the reload was refused";
    EXPECT_EQ(simulator()->getStepCount(), 0U);
    ASSERT_TRUE(sandbox->getErrors().isVisible());
    EXPECT_EQ(sandbox->getErrors().text(),
              "The blueprint has warnings: applied it\n" + copy + "\n" + copy + ":" +
                  placeOf(edited, "<Space></Space>") +
                  ": warning: Empty space will be ignored\n"
                  "  PelkBlueprint[vostrel]/Space\n" +
                  copy + ":" + placeOf(edited, "colour='red'") +
                  ": warning: Unknown attribute 'colour' on Solid is ignored; it takes name\n"
                  "  PelkBlueprint[vostrel]/Solid[startCrate]\n"
                  "Enter: dismiss    F5: read the file again");
    draw();
    picture("reload-with-warnings");
    // Back to a clean file: the panel goes.
    writeFile(copy, original);
    frame({KC_F5}, 0.0F);
    EXPECT_FALSE(sandbox->getErrors().isVisible());
    EXPECT_FLOAT_EQ(solidNamed("startCrate")->getPosition().x, 5.0F);
}

// A blueprint named on the command line, in a file of several: a change to
// it is picked up by F5 and by the watcher, the file's other blueprints
// notwithstanding.
TEST_F(SandboxAppTest, ANamedBlueprintInAFileOfSeveralReloads) {
    const std::string copy = copyOfBlueprint();
    const std::string original = readFile(copy);
    // A small second world before the shipped one, in the same file.
    const std::string small =
        "  <PelkBlueprint name='small'>\n"
        "    <Solid name='box'>\n"
        "      <Shape type='box'><Dimensions x='1' y='1' z='1'/></Shape>\n"
        "    </Solid>\n"
        "  </PelkBlueprint>\n";
    std::string two = original;
    const size_t at = two.find("  <PelkBlueprint name='vostrel'>");
    ASSERT_NE(at, std::string::npos);
    two.insert(at, small);
    writeFile(copy, two);
    DemoOptions options;
    options.blueprintFile = copy;
    options.blueprintName = "vostrel";
    start(options);
    EXPECT_EQ(output, "");
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    ASSERT_NE(solidNamed("startCrate"), nullptr);
    EXPECT_FALSE(sandbox->getErrors().isVisible());

    writeFile(copy, moved(two, START_CRATE_PLACE, MOVED_CRATE_PLACE));
    StdoutCapture quiet;
    frame({KC_F5}, 0.0F);
    EXPECT_EQ(quiet.take(), "");
    EXPECT_FALSE(sandbox->getErrors().isVisible()) << sandbox->getErrors().text();
    EXPECT_FLOAT_EQ(solidNamed("startCrate")->getPosition().x, 3.0F) << "F5 did not apply";
    EXPECT_EQ(application->getLoadedBlueprint().getName(), "vostrel");

    writeFile(copy + ".new", two);
    ASSERT_EQ(std::rename((copy + ".new").c_str(), copy.c_str()), 0);
    watchFor(2.0, [&] { return solidNamed("startCrate")->getPosition().x == 5.0F; });
    EXPECT_FLOAT_EQ(solidNamed("startCrate")->getPosition().x, 5.0F) << "the watcher did not apply";
    EXPECT_FALSE(sandbox->getErrors().isVisible());
}

TEST_F(SandboxAppTest, LeftAndRightStepThroughTheRecordedStepsAndSayWhatDidNotComeBack) {
    start();
    // A glued pair of crates whose glue gives at once, besides the scene's own.
    pelk::Solid* crate = solidNamed("startCrate");
    pelk::Solid* cargo = solidNamed("sliderCargo");
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(cargo, nullptr);
    pelk::Joint* glue = simulator()->createFixedJoint(crate, cargo);
    glue->setBreakMode(pelk::THRESHOLD_MODE, 1.0e9F, 0.0F);
    const size_t joints = simulator()->getNumJoints();
    std::vector<std::vector<float>> recorded;
    for (int i = 0; i < 100; ++i) {
        frame({}, 0.01F);
        recorded.push_back(poses());
    }
    // From now on the glue gives at the first load.
    glue->setBreakMode(pelk::THRESHOLD_MODE, 0.001F, 0.0F);
    for (int i = 0; i < 100; ++i) {
        frame({}, 0.01F);
        recorded.push_back(poses());
    }
    ASSERT_EQ(simulator()->getNumJoints(), joints - 1) << "the glue should have given";
    ASSERT_EQ(simulator()->getStepCount(), 200U);

    press(KC_SPACE);
    // Left only acts while paused; here it does.
    for (int i = 0; i < 50; ++i) {
        press(KC_LEFT);
    }
    EXPECT_EQ(simulator()->getStepCount(), 150U);
    EXPECT_EQ(poses(), recorded[149]);
    EXPECT_EQ(status(), "PAUSED" DOT "step 150" DOT "1.50 s" DOT "rewound 0.50 s");
    for (int i = 0; i < 20; ++i) {
        press(KC_RIGHT);
    }
    EXPECT_EQ(poses(), recorded[169]);
    // Back across the break: the glue does not come back, and the line says so.
    for (int i = 0; i < 120; ++i) {
        press(KC_LEFT);
    }
    EXPECT_EQ(simulator()->getStepCount(), 50U);
    EXPECT_EQ(poses(), recorded[49]);
    EXPECT_EQ(simulator()->getNumJoints(), joints - 1);
    EXPECT_EQ(status(), "PAUSED" DOT "step 50" DOT "0.50 s" DOT "rewound 1.50 s" DOT
                        "gone since then: 1 joint");
    draw();
    picture("rewound-across-a-break");
    // Forward to the newest step: exactly the recorded poses all the way.
    for (int step = 51; step <= 200; ++step) {
        press(KC_RIGHT);
        ASSERT_EQ(poses(), recorded[step - 1]) << "at step " << step;
    }
    EXPECT_FALSE(sandbox->getHistory().isRewound());
    EXPECT_FALSE(StatusPanel::isShown(sandbox->statusLine()) && !sandbox->isPaused());

    // Stepped back and simulated forward again with N, with no input: the
    // same poses as recorded (after the break, which stays broken).
    for (int i = 0; i < 60; ++i) {
        press(KC_LEFT);
    }
    ASSERT_EQ(simulator()->getStepCount(), 140U);
    double largest = 0.0;
    for (int step = 141; step <= 200; ++step) {
        frame({KC_N}, 0.0F);
        frame({}, 0.0F);
        const std::vector<float> now = poses();
        for (size_t i = 0; i < now.size(); ++i) {
            largest =
                std::max(largest, static_cast<double>(std::fabs(now[i] - recorded[step - 1][i])));
        }
    }
    std::printf("stepped back 60 steps and simulated them again: largest difference %g\n", largest);
    EXPECT_EQ(largest, 0.0);
    EXPECT_EQ(sandbox->getHistory().getSize(), 201U);
}

TEST_F(SandboxAppTest, AFireThatBurntOutStaysOutWhenSteppingBackAcrossIt) {
    start();
    // Four times faster, in frames long enough for the fires' 120 seconds to
    // pass quickly: the physics runs at most ten steps a frame.
    press(KC_RBRACKET);
    press(KC_RBRACKET);
    const std::uint64_t before = SceneContext::getInstance().getBurntOutFires();
    int frames = 0;
    while (SceneContext::getInstance().getBurntOutFires() == before && frames < 400) {
        frame({}, 0.1F);
        ++frames;
    }
    ASSERT_GT(SceneContext::getInstance().getBurntOutFires(), before) << "no fire burnt out";
    for (int i = 0; i < 3; ++i) {
        frame({}, 0.1F);
    }
    const std::uint64_t out = SceneContext::getInstance().getBurntOutFires() - before;
    press(KC_SPACE);
    int back = 0;
    while (sandbox->getHistory().getFiresGone() == 0 && back < 200) {
        press(KC_LEFT);
        ++back;
    }
    // Three frames of ten steps after the one in which the fire was removed.
    EXPECT_GE(back, 30);
    EXPECT_LE(back, 31);
    EXPECT_EQ(sandbox->getHistory().getFiresGone(), out);
    EXPECT_NE(status().find("gone since then: " + std::to_string(out) + " fire"), std::string::npos)
        << status();
}

// Every contact as numbers (both solids' places in the simulator's list, the
// point, the normal and the depth), in a fixed order: a step lists the
// contacts of resting pairs first, in the order it came to know them.
std::vector<std::vector<double>> contactsOf(const pelk::Simulator& simulator) {
    const std::vector<pelk::Solid*>& solids = simulator.getSolids();
    auto index = [&](const pelk::Solid* s) {
        return static_cast<double>(std::find(solids.begin(), solids.end(), s) - solids.begin());
    };
    std::vector<std::vector<double>> all;
    for (const pelk::ContactEvent& c : simulator.getContacts()) {
        all.push_back({index(c.solid), index(c.otherSolid), c.point.x, c.point.y, c.point.z,
                       c.normal.x, c.normal.y, c.normal.z, c.depth});
    }
    std::sort(all.begin(), all.end());
    return all;
}

// C shows the contacts of the state on screen: when it is switched on while
// the world stands, after a step back or forward, and after a reset. They
// are exactly those the next step from that state finds, and looking at
// them changes nothing that follows.
TEST_F(SandboxAppTest, ContactsOfAStandingWorldAreThoseOfTheStateOnScreen) {
    start();
    press(KC_SPACE);
    ASSERT_TRUE(sandbox->isPaused());
    frame({KC_C});
    frame();
    ASSERT_TRUE(listener->getDebugViews()->isShowingContacts());
    const std::vector<std::vector<double>> atStart = contactsOf(*simulator());
    EXPECT_FALSE(atStart.empty()) << "nothing shown before the first step";
    EXPECT_EQ(simulator()->getStepCount(), 0U);
    draw();
    picture("contacts-paused-at-start");

    // Playing: each step records the contacts of the state it starts from.
    press(KC_SPACE);
    std::vector<std::vector<std::vector<double>>> ofState;  // of the state after step i
    std::vector<std::vector<float>> poseOf;                 // poses after step i
    for (int i = 0; i < 60; ++i) {
        frame({}, 0.01F);
        ASSERT_EQ(simulator()->getStepCount(), static_cast<std::uint64_t>(i + 1));
        if (i == 0) {
            EXPECT_EQ(contactsOf(*simulator()), atStart);
        } else {
            ofState.push_back(contactsOf(*simulator()));
        }
        poseOf.push_back(poses());
    }
    press(KC_SPACE);
    // Ten steps back: the state after step 50, whose contacts step 51 found.
    for (int i = 0; i < 10; ++i) {
        press(KC_LEFT);
    }
    ASSERT_EQ(simulator()->getStepCount(), 50U);
    EXPECT_EQ(contactsOf(*simulator()), ofState[50 - 1]);
    press(KC_RIGHT);
    EXPECT_EQ(contactsOf(*simulator()), ofState[51 - 1]);
    draw();
    picture("contacts-paused-after-a-step-back");
    // Looking changed nothing: the steps from here are those recorded.
    for (int step = 52; step <= 55; ++step) {
        press(KC_N);
        ASSERT_EQ(poses(), poseOf[step - 1]) << "at step " << step;
    }

    // A reset while paused: the new world's contacts at once.
    press(KC_BACK);
    frame();
    EXPECT_EQ(simulator()->getStepCount(), 0U);
    EXPECT_EQ(contactsOf(*simulator()), atStart);
}

// A world whose solids have no mesh would show only the sky: the shapes
// view is on from the start and the status line says why.
TEST_F(SandboxAppTest, AWorldWithoutMeshesStartsWithItsShapesShownAndSaysWhy) {
    const std::string copy = copyOfBlueprint();
    writeFile(copy,
              "<Scene>\n"
              "  <PelkBlueprint name='bare'>\n"
              "    <Solid name='ground'>\n"
              "      <Params><Param static='true'/></Params>\n"
              "      <Shape type='plane'><Dimensions a='0' b='1' c='0' d='0'/></Shape>\n"
              "    </Solid>\n"
              "    <Solid name='box'>\n"
              "      <Offset><Transform type='translate' x='4' y='0.5' z='10'/></Offset>\n"
              "      <Shape type='box'><Dimensions x='1' y='1' z='1'/></Shape>\n"
              "    </Solid>\n"
              "  </PelkBlueprint>\n"
              "</Scene>\n");
    DemoOptions options;
    options.blueprintFile = copy;
    options.blueprintName = "";
    start(options);
    EXPECT_EQ(output, "");
    frame();
    DebugViews* views = listener->getDebugViews();
    ASSERT_NE(views, nullptr);
    EXPECT_TRUE(views->isShowingShapes());
    EXPECT_EQ(
        status(), "No solid has a mesh: showing shapes (B)" DOT "step " +
                      std::to_string(simulator()->getStepCount()) + DOT + [&] {
                          char t[32];
                          std::snprintf(t, sizeof t, "%.2f s", simulator()->getSimulatedTime());
                          return std::string(t);
                      }());
    draw();
    picture("meshless-world");
    // B still switches them off.
    press(KC_B);
    EXPECT_FALSE(views->isShowingShapes());

    // The shipped world has meshes: no notice.
    writeFile(copy, readFile(DEMO_BLUEPRINT_FILE));
    frame({KC_F5}, 0.0F);
    EXPECT_FALSE(sandbox->getErrors().isVisible()) << sandbox->getErrors().text();
    EXPECT_FALSE(StatusPanel::isShown(sandbox->statusLine())) << status();
}

// The profiler counts the world on screen while it stands, also before its
// first step and after a reset, and shows no physics time for it.
TEST_F(SandboxAppTest, TheProfilerCountsAStandingWorldBeforeItsFirstStep) {
    start();
    press(KC_SPACE);
    frame({KC_G});
    frame({}, 0.1F);
    DebugViews* views = listener->getDebugViews();
    ASSERT_TRUE(views->isProfiling());
    auto expectCounts = [&] {
        const pelk::StepStatistics& shown = views->getProfiler().getLastPhysics();
        EXPECT_EQ(shown.steps, 0U);
        EXPECT_EQ(shown.totalNanoseconds, 0);
        EXPECT_EQ(shown.awakeSolids + shown.sleepingSolids + shown.staticSolids,
                  simulator()->getSolids().size());
        EXPECT_GT(shown.staticSolids, 0U);
        EXPECT_EQ(shown.joints, simulator()->getNumJoints());
        EXPECT_GT(shown.joints, 0U);
        EXPECT_EQ(shown.motors, simulator()->getNumMotors());
        EXPECT_GT(shown.contacts + shown.restingContacts, 0U);
    };
    expectCounts();
    EXPECT_EQ(simulator()->getStepCount(), 0U);
    draw();
    picture("profiler-paused-at-start");
    press(KC_BACK);
    frame({}, 0.1F);
    expectCounts();
}

}  // namespace

namespace {

// The profiler and the video follow the world's own steps: a paused frame
// shows no physics time (but the world as it stands), and adds no frames to
// a recording; the steps made by N and by play do.
TEST_F(SandboxAppTest, TheProfilerAndTheRecordingCountOnlyTheStepsMade) {
    // The video goes to the working folder, one of the test's own.
    start();
    DebugViews* views = listener->getDebugViews();
    ASSERT_NE(views, nullptr);
    frame({KC_G});
    frame({KC_V});
    ASSERT_TRUE(views->isRecording()) << views->getShownMessage();
    frame({}, 0.1F);
    const pelk::StepStatistics& played = views->getProfiler().getLastPhysics();
    EXPECT_EQ(played.steps, 10U);
    EXPECT_GT(played.totalNanoseconds, 0);
    const int framesWhilePlaying = views->getRecorder().getFramesWritten();

    press(KC_SPACE);
    for (int i = 0; i < 10; ++i) {
        frame({}, 0.1F);
    }
    const pelk::StepStatistics& paused = views->getProfiler().getLastPhysics();
    EXPECT_EQ(paused.steps, 0U);
    EXPECT_EQ(paused.totalNanoseconds, 0);
    EXPECT_EQ(paused.awakeSolids + paused.sleepingSolids + paused.staticSolids,
              simulator()->getSolids().size());
    EXPECT_EQ(views->getRecorder().getFramesWritten(), framesWhilePlaying);

    // Thirty single steps are 0.3 simulated seconds: nine more frames.
    for (int i = 0; i < 30; ++i) {
        press(KC_N);
    }
    EXPECT_EQ(views->getRecorder().getFramesWritten(), framesWhilePlaying + 9);
    // Steps back add nothing either.
    press(KC_LEFT);
    press(KC_LEFT);
    EXPECT_EQ(views->getRecorder().getFramesWritten(), framesWhilePlaying + 9);
    frame({KC_V});
    EXPECT_FALSE(views->isRecording());
}

}  // namespace
