// Building the world in the whole program: a DemoApplication in a real window
// under Xvfb with the real physics (the engine PELK_ENGINE names), driven
// frame by frame with injected keys. Each case needs a process of its own
// (one engine root per process), as CTest runs them. Pictures the cases take
// are kept in EDITING_PICTURES for a look.

#include <OgreCamera.h>
#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/demo/editing/MoveGizmo.h"
#include "app/demo/editing/WorldEditor.h"
#include "app/demo/program/DemoApplication.h"
#include "app/demo/program/DemoFrameListener.h"
#include "app/demo/sandbox/SandboxControls.h"
#include "app/demo/scene/PhysicalEntity.h"
#include "app/demo/scene/Player.h"
#include "app/demo/views/StatusPanel.h"
#include "app/shell/InputKey.h"
#include "pelk/blueprint/BlueprintChecker.h"
#include "pelk/blueprint/BlueprintInstance.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "pelk/joints/Joint.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"
#include "tests/support/demo/DemoTestSupport.h"

namespace {

// Drives a whole DemoApplication one injected input snapshot at a time and checks what the world
// editor does to the simulator, the saved blueprint file, the status line and rendered pictures.
// The fixture's start() copies a blueprint into a fresh temporary folder, sets the application up
// on it with stdout captured, and caches the listener, sandbox and editor pointers that every
// helper uses, so each case must call start() before anything else. Input reaches the program
// through frame(), pointerFrame(), press() and rightClick(), each of which asserts that the
// listener keeps running; look() and same() snapshot and compare the world, and savedPose()
// rereads the written file. TearDown destroys the application before removing the folder. FRAME is
// the default step of one thirtieth of a second.
constexpr float FRAME = 1.0F / 30.0F;
// The shipped world's crate just ahead of the player's start.
constexpr const char* START_CRATE = "startCrate";
// Mouse travel that turns the view down onto that crate (0.13 degrees a pixel).
constexpr int DOWN_TO_THE_CRATE = 160;

// Reads the whole file in binary; a file that cannot be opened yields an empty string, so
// comparing a missing backup with a non-empty text fails rather than throws.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Truncates, so an existing file is replaced in full rather than partly overwritten.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Counts overlapping matches, since each search restarts one past the last hit: count("aaa", "aa")
// is 2. An empty `what` matches at every position, giving the text's length plus one.
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// Lets camera positions and directions from the renderer be compared with solid positions from the
// physics.
pelk::Vec3 toVec3(const Ogre::Vector3& v) {
    return pelk::Vec3(v.x, v.y, v.z);
}

class EditingAppTest : public ::testing::Test {
protected:
    // The program on a copy of the shipped blueprint (or `text`) in a folder
    // of the test's own.
    void start(const std::string& text = std::string(), const std::string& name = std::string()) {
        // The renderer root is a per-process singleton, so a second application in the same
        // process would meet an existing root; the case is skipped instead of failing.
        if (Ogre::Root::getSingletonPtr() != nullptr) {
            GTEST_SKIP() << "needs a process of its own: run it through ctest";
        }
        // mkdtemp rewrites the XXXXXX in place, so afterwards `pattern` holds the new folder's
        // path; a failure ends start() through the assertion.
        char pattern[] = "/tmp/vostrel-editing.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        file = folder + "/vostrel.xml";
        // An empty `text` means the shipped blueprint, so a case cannot start from an empty file;
        // `original` is kept to compare saves and backups against.
        original = text.empty() ? readFile(DEMO_BLUEPRINT_FILE) : text;
        writeFile(file, original);
        DemoOptions options;
        options.blueprintFile = file;
        options.blueprintName = name;
        application = std::make_unique<DemoApplication>(options);
        // The capture lives only across setup, so `output` holds just what setup printed; several
        // cases expect it to be empty.
        StdoutCapture capture;
        const bool started = application->setup();
        output = capture.take();
        ASSERT_TRUE(started);
        // The cast assumes the application installs a DemoFrameListener; every input helper goes
        // through this pointer.
        listener = static_cast<DemoFrameListener*>(application->getFrameListener());
        sandbox = application->getSandbox();
        editor = application->getEditor();
        ASSERT_NE(editor, nullptr);
        // One ordinary frame runs before the case begins, so each case starts from a world the
        // listener has already processed once.
        frame();
    }

    void TearDown() override {
        // The application goes first so nothing of it is still using the window or the file when
        // the folder is removed; the chmod undoes the read-only mode the failed-save case sets.
        application.reset();
        if (!folder.empty()) {
            chmod(file.c_str(), 0644);
            std::filesystem::remove_all(folder);
        }
    }

    // One frame with the keys and buttons down, the mouse moved by (dx, dy).
    void frame(std::initializer_list<int> keys = {}, float dt = FRAME,
               std::initializer_list<int> buttons = {}, int dx = 0, int dy = 0) {
        // Each frame builds a fresh snapshot, so any key or button not listed is up; a key held
        // over several frames must be listed in each.
        InputSnapshot snapshot;
        for (int key : keys) {
            snapshot.setKeyDown(key);
        }
        for (int button : buttons) {
            snapshot.setButtonDown(button);
        }
        snapshot.setRelativeMotion(dx, dy);
        listener->injectSnapshot(snapshot);
        // ASSERT_TRUE inside a void helper returns only from the helper, flagging the test as
        // failed while the case goes on.
        ASSERT_TRUE(listener->frameStarted(frameOf(dt)));
    }

    // One frame, no time passing, with the free pointer at (x, y).
    void pointerFrame(float x, float y, bool leftDown, std::initializer_list<int> keys = {}) {
        InputSnapshot snapshot;
        for (int key : keys) {
            snapshot.setKeyDown(key);
        }
        snapshot.setButtonDown(MB_LEFT, leftDown);
        // Pixel coordinates are rounded to the nearest integer, so 412.5 becomes 413.
        snapshot.setMousePosition(static_cast<int>(std::lround(x)),
                                  static_cast<int>(std::lround(y)));
        listener->injectSnapshot(snapshot);
        // The left button is set up or down explicitly every frame, so a press and a release
        // always take separate frames.
        ASSERT_TRUE(listener->frameStarted(frameOf(0.0F)));
    }

    // Keys pressed together and let go, no time passing.
    void press(std::initializer_list<int> keys) {
        // Keys down in one zero-time frame and all up in the next, so the program sees a press
        // followed by a release and the next press of the same key is a new one.
        frame(keys, 0.0F);
        frame({}, 0.0F);
    }

    void rightClick() {
        // Same press-then-release pattern as press(), for the right mouse button.
        frame({}, 0.0F, {MB_RIGHT});
        frame({}, 0.0F);
    }

    // Frames with no input, letting time pass: run(30) at the default step is one simulated
    // second.
    void run(int frames, float dt = FRAME) {
        for (int i = 0; i < frames; ++i) {
            frame({}, dt);
        }
    }

    // The player looks down onto the crate ahead and selects it.
    void selectTheCrateAhead() {
        // The view is left turned down afterwards; cases that want to look up again move the mouse
        // by -DOWN_TO_THE_CRATE.
        frame({}, 0.0F, {}, 0, DOWN_TO_THE_CRATE);
        frame({}, 0.0F);
        rightClick();
    }

    pelk::Simulator* simulator() const { return application->getSimulator(); }
    Player* player() const { return application->getPlayer(); }

    // Linear search returning the first entity with that name, or nullptr when none matches.
    PhysicalEntity* entityNamed(const std::string& name) const {
        for (PhysicalEntity* e : application->getEntities()) {
            if (e->getName() == name) {
                return e;
            }
        }
        return nullptr;
    }

    pelk::Solid* solidNamed(const std::string& name) const {
        PhysicalEntity* entity = entityNamed(name);
        // Also nullptr for an entity whose solid has been deleted, as the delete cases check.
        return entity != nullptr ? entity->getSolid() : nullptr;
    }

    std::string status() const { return StatusPanel::text(sandbox->statusLine()); }

    // Renders two frames straight through the root with empty input, then copies the window into
    // an image in the window's suggested pixel format, saves it as name.png for a person to look
    // at, and returns it for pixel counting.
    Ogre::Image picture(const std::string& name) {
        for (int i = 0; i < 2; ++i) {
            listener->injectSnapshot(InputSnapshot());
            EXPECT_TRUE(application->getRoot()->renderOneFrame(0.0F));
        }
        Ogre::RenderWindow* window = application->getWindow();
        Ogre::Image image(window->suggestPixelFormat(), window->getWidth(), window->getHeight());
        window->copyContentsToMemory(image.getPixelBox(), image.getPixelBox());
        std::filesystem::create_directories(EDITING_PICTURES);
        image.save(std::string(EDITING_PICTURES) + "/" + name + ".png");
        return image;
    }

    // The solids the saved file builds, by name, in a world of their own.
    std::vector<float> savedPose(const std::string& name) const {
        // Reads every blueprint the file holds but only looks inside the one named 'vostrel'; if
        // several carry that name the last one found wins.
        const std::vector<pelk::Blueprint> read =
            pelk::BlueprintManager::getInstance().readFile(file);
        std::vector<float> pose;
        for (const pelk::Blueprint& bp : read) {
            if (bp.getName() != "vostrel") {
                continue;
            }
            const auto found = bp.getSolids().find(name);
            if (found != bp.getSolids().end()) {
                const float* m = found->second.transform.data();
                pose.assign(m, m + 16);
            }
        }
        // Empty when the solid is absent from the file, which expectPosesNear then rejects through
        // its size assertion.
        return pose;
    }

    static std::vector<float> poseOf(const pelk::Solid* solid) {
        // The 16 floats of the transform in storage order; the handle test reads elements 12 to 14
        // as the translation and 0, 2 and 5 as rotation terms.
        const float* m = solid->getTransform().data();
        return std::vector<float>(m, m + 16);
    }

    // What an edit leaves of the world, to compare before, after, undone
    // and redone.
    struct WorldLook {
        // Counts are of the whole world; the remaining fields describe only the named solid and
        // keep their defaults when it is absent.
        size_t solids = 0;
        size_t joints = 0;
        bool present = false;
        bool isStatic = false;
        std::vector<float> pose;
        float density = 0.0F;
    };

    WorldLook look(const std::string& name) const {
        WorldLook w;
        w.solids = simulator()->getNumSolids();
        w.joints = simulator()->getNumJoints();
        const pelk::Solid* solid = solidNamed(name);
        w.present = solid != nullptr;
        if (solid != nullptr) {
            w.isStatic = solid->isStatic();
            w.pose = poseOf(solid);
            pelk::ShapeData shape;
            if (solid->getWorldShape(0, shape)) {
                // Density of the first shape only, and only when getWorldShape(0, ...) succeeds;
                // otherwise it stays 0.
                w.density = shape.material.density;
            }
        }
        return w;
    }

    static bool same(const WorldLook& a, const WorldLook& b) {
        // Counts, flags and density must match exactly, and a present solid against an absent one
        // differs through the pose sizes (16 against 0).
        if (a.solids != b.solids || a.joints != b.joints || a.present != b.present ||
            a.isStatic != b.isStatic || a.pose.size() != b.pose.size() || a.density != b.density) {
            return false;
        }
        for (size_t i = 0; i < a.pose.size(); ++i) {
            // Pose elements may differ by up to 1e-4, so float rounding from an undo or redo does
            // not count as a change.
            if (std::fabs(a.pose[i] - b.pose[i]) > 1e-4F) {
                return false;
            }
        }
        return true;
    }

    // Raw pointers below are owned by the application and dangle once it is reset in TearDown.
    std::unique_ptr<DemoApplication> application;
    DemoFrameListener* listener = nullptr;
    SandboxControls* sandbox = nullptr;
    WorldEditor* editor = nullptr;
    std::string output;
    std::string folder;
    std::string file;
    std::string original;
};

void expectNear(const pelk::Point3& a, const pelk::Vec3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

void expectPosesNear(const std::vector<float>& a, const std::vector<float>& b) {
    // Size assertions stop the comparison early, so an empty pose from savedPose reports one
    // failure instead of sixteen.
    ASSERT_EQ(a.size(), 16U);
    ASSERT_EQ(b.size(), 16U);
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(a[i], b[i], 2e-3F) << "element " << i;
    }
}

}  // namespace

TEST_F(EditingAppTest, QPlacesTheCrateAheadAtRestAndItStandsWhilePaused) {
    start();
    // Pausing first lets the crate be checked at rest right after it is placed.
    press({KC_SPACE});
    ASSERT_TRUE(sandbox->isPaused());
    const size_t solids = simulator()->getNumSolids();
    const Ogre::Camera* camera = player()->getCamera();
    const pelk::Vec3 eye = toVec3(camera->getDerivedPosition());
    const pelk::Vec3 look = toVec3(camera->getDerivedDirection());
    press({KC_Q});
    EXPECT_EQ(editor->getMessage(), "Placed crate1");
    EXPECT_NE(status().find("Placed crate1"), std::string::npos) << status();
    ASSERT_EQ(simulator()->getNumSolids(), solids + 1);
    pelk::Solid* crate = solidNamed("crate1");
    ASSERT_NE(crate, nullptr);
    // The crate must sit PLACE_DISTANCE along the camera's direction from the camera's position,
    // read before Q was pressed.
    expectNear(crate->getPosition(), eye + look * WorldEditor::PLACE_DISTANCE, 1e-3F);
    EXPECT_FLOAT_EQ(pelk::length(crate->getWorldLinearVelocity()), 0.0F);
    EXPECT_FALSE(crate->isStatic());
    EXPECT_TRUE(application->getSceneManager()->hasEntity("crate1")) << "no crate.mesh shown";
    const pelk::Point3 placed = crate->getPosition();
    run(20);
    // An exact comparison: twenty paused frames must not move the crate at all.
    EXPECT_EQ(crate->getPosition().y, placed.y) << "it fell while the world stood";
    press({KC_SPACE});
    run(20);
    // Twenty unpaused frames are two thirds of a second, enough to drop more than 0.1.
    EXPECT_LT(crate->getPosition().y, placed.y - 0.1F) << "it did not fall once the world ran";
    press({KC_Q});
    // A second placement of the same kind gets the next number.
    EXPECT_EQ(editor->getMessage(), "Placed crate2");
    EXPECT_EQ(output, "");
}

TEST_F(EditingAppTest, APlacedStaticBallIsSavedStaticOnceAndChecksClean) {
    start();
    // Palette item 10 is the ball, as the reset case's mesh check shows.
    ASSERT_TRUE(editor->getPalette().choose(10));
    editor->getPalette().setStatic(true);
    press({KC_Q});
    EXPECT_EQ(editor->getMessage(), "Placed ball4");
    EXPECT_TRUE(solidNamed("ball4")->isStatic());
    run(10);
    press({KC_LCONTROL, KC_S});
    const std::string saved = readFile(file);
    const size_t at = saved.find("<Solid name='ball4'>");
    ASSERT_NE(at, std::string::npos);
    // The element runs from its opening tag up to, not including, its closing tag, so counts apply
    // to this solid alone.
    const std::string element = saved.substr(at, saved.find("</Solid>", at) - at);
    EXPECT_EQ(count(element, "static="), 1U) << element;
    EXPECT_EQ(count(element, "<Param mesh='ball.mesh'/>"), 1U) << element;
    EXPECT_EQ(count(element, "<Shape type='sphere'>"), 1U) << element;
    const std::vector<pelk::Diagnostic> found = pelk::BlueprintChecker::checkFile(file);
    // The streamed message is only evaluated when the expectation fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(found.empty()) << found.front().message;
}

TEST_F(EditingAppTest, TThrowsTheItemAlongTheViewAt15MetresASecond) {
    start();
    press({KC_SPACE});
    // Over the crate ahead, into the open.
    frame({}, 0.0F, {}, 0, -DOWN_TO_THE_CRATE);
    frame({}, 0.0F);
    const pelk::Vec3 look = toVec3(player()->getCamera()->getDerivedDirection());
    press({KC_T});
    EXPECT_EQ(editor->getMessage(), "Threw crate1");
    pelk::Solid* crate = solidNamed("crate1");
    ASSERT_NE(crate, nullptr);
    const pelk::Vec3 v = crate->getWorldLinearVelocity();
    // Each velocity component must equal the view direction times THROW_SPEED, read right after
    // the throw while paused.
    EXPECT_NEAR(v.x, look.x * WorldEditor::THROW_SPEED, 1e-3F);
    EXPECT_NEAR(v.y, look.y * WorldEditor::THROW_SPEED, 1e-3F);
    EXPECT_NEAR(v.z, look.z * WorldEditor::THROW_SPEED, 1e-3F);
    // Clear of the player's body, so that it flies off rather than pushing.
    const pelk::Point3 eye = player()->getSolid()->getPosition();
    // The thrown item must start more than half a metre beyond the player's radius from the
    // player's solid position.
    EXPECT_GT(pelk::distance(crate->getPosition(), eye), player()->getRadius() + 0.5F);
    press({KC_SPACE});
    run(5);
    // Five frames of running, a sixth of a second, must carry it more than 2.5 from the player.
    EXPECT_GT(pelk::distance(crate->getPosition(), eye), 2.5F) << "it did not fly";
}

TEST_F(EditingAppTest, RightButtonSelectsTheSolidUnderTheCrossAndEmptySpaceClears) {
    start();
    selectTheCrateAhead();
    ASSERT_NE(editor->getSelected(), nullptr);
    EXPECT_EQ(editor->getSelected()->getName(), START_CRATE);
    EXPECT_EQ(editor->getMessage(), "Selected startCrate");
    // Up into the sky: nothing under the cross.
    frame({}, 0.0F, {}, 0, -4 * DOWN_TO_THE_CRATE);
    rightClick();
    EXPECT_EQ(editor->getSelected(), nullptr);
    EXPECT_EQ(editor->getMessage(), "Nothing selected");
}

TEST_F(EditingAppTest, DeleteTakesTheSelectedSolidAndItsJointsOut) {
    start();
    // With nothing selected, Delete only reports it.
    press({KC_DELETE});
    EXPECT_EQ(editor->getMessage(), "Nothing selected: right-click a solid first");
    const size_t solids = simulator()->getNumSolids();
    const size_t joints = simulator()->getNumJoints();
    PhysicalEntity* link = entityNamed("chainLink1");
    ASSERT_NE(link, nullptr);
    size_t attached = 0;
    for (const pelk::Joint* joint : simulator()->getJoints()) {
        // The comparison yields 0 or 1, so this counts joints touching the link at either end.
        attached +=
            joint->getSolid1() == link->getSolid() || joint->getSolid2() == link->getSolid();
    }
    ASSERT_EQ(attached, 2U);
    editor->select(link);
    press({KC_DELETE});
    EXPECT_EQ(editor->getMessage(), "Deleted chainLink1 and its 2 joints");
    EXPECT_EQ(simulator()->getNumSolids(), solids - 1);
    EXPECT_EQ(simulator()->getNumJoints(), joints - 2);
    // The entity outlives the delete; only its solid is gone.
    EXPECT_EQ(link->getSolid(), nullptr);
    EXPECT_EQ(editor->getSelected(), nullptr);
    // The world keeps running without error after the delete.
    run(10);
}

TEST_F(EditingAppTest, KMakesTheSelectedSolidStaticAndDynamicAgain) {
    start();
    selectTheCrateAhead();
    pelk::Solid* crate = solidNamed(START_CRATE);
    ASSERT_NE(crate, nullptr);
    ASSERT_FALSE(crate->isStatic());
    press({KC_K});
    EXPECT_TRUE(crate->isStatic());
    EXPECT_EQ(editor->getMessage(), "startCrate is static now");
    press({KC_K});
    EXPECT_FALSE(crate->isStatic());
    EXPECT_EQ(editor->getMessage(), "startCrate is dynamic again");
    // The ground is selected directly, since it may not be under the cross.
    editor->select(entityNamed("ground"));
    press({KC_K});
    // A solid with a plane shape is refused when made dynamic and stays static.
    EXPECT_EQ(editor->getMessage(), "ground has a plane, which cannot move: it stays static");
    EXPECT_TRUE(solidNamed("ground")->isStatic());
}

struct UndoCase {
    const char* name;
    // The solid the edit concerns.
    const char* solid;
    // Makes the edit.
    std::function<void(WorldEditor&, PhysicalEntity* solid)> edit;
    // Expected editor messages after the undo and after the redo.
    const char* undone;
    const char* redone;
    // Joints the edit takes for good.
    size_t jointsLost;
};

TEST_F(EditingAppTest, EveryEditIsUndoneAndRedone) {
    start();
    // The world stands: what an edit leaves stays put to be compared.
    press({KC_SPACE});
    // Cases run in order on one world and build on each other: "throw" yields crate2 because
    // crate1 already exists, and the move and material cases edit the crate1 that "place" made.
    const std::vector<UndoCase> cases = {
        {"place", "crate1", [](WorldEditor& e, PhysicalEntity*) { e.place(); },
         "Undone: place crate1", "Redone: place crate1", 0},
        {"throw", "crate2", [](WorldEditor& e, PhysicalEntity*) { e.throwItem(); },
         "Undone: throw crate2", "Redone: throw crate2", 0},
        {"delete", START_CRATE,
         [](WorldEditor& e, PhysicalEntity* solid) {
             e.select(solid);
             e.deleteSelected();
         },
         "Undone: delete startCrate", "Redone: delete startCrate", 0},
        {"freeze", "sliderCargo",
         [](WorldEditor& e, PhysicalEntity* solid) {
             e.select(solid);
             e.toggleStatic();
         },
         "Undone: static or dynamic sliderCargo", "Redone: static or dynamic sliderCargo", 0},
        {"delete with joints", "chainLink2",
         [](WorldEditor& e, PhysicalEntity* solid) {
             e.select(solid);
             e.deleteSelected();
         },
         "Undone: delete chainLink2 (its 2 joints stay gone)", "Redone: delete chainLink2", 2},
        {"move and turn", "crate1",
         [](WorldEditor& e, PhysicalEntity* solid) {
             e.select(solid);
             e.moveSelected(poseAt(2.0F, 4.0F, 6.0F, 30.0F));
         },
         "Undone: move crate1", "Redone: move crate1", 0},
        {"material", "crate1",
         [](WorldEditor& e, PhysicalEntity* solid) {
             e.select(solid);
             e.changeSelectedMaterial(pelk::Material(0.5F, 0.25F, 0.75F, 3.0F));
         },
         "Undone: change crate1", "Redone: change crate1", 0},
    };
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.name);
        // `before` is not const because the joints an edit takes for good are removed from its
        // count.
        WorldLook before = look(c.solid);
        c.edit(*editor, entityNamed(c.solid));
        const WorldLook after = look(c.solid);
        EXPECT_FALSE(same(before, after)) << "the edit changed nothing";
        press({KC_LCONTROL, KC_Z});
        EXPECT_EQ(editor->getMessage(), c.undone);
        // Undoing a delete brings the solid back but not its joints, so the undone world has fewer
        // joints than before the edit.
        before.joints -= c.jointsLost;
        EXPECT_TRUE(same(look(c.solid), before)) << "undone";
        // The right and left control keys are both used, so either one triggers redo.
        press({KC_RCONTROL, KC_Y});
        EXPECT_EQ(editor->getMessage(), c.redone);
        EXPECT_TRUE(same(look(c.solid), after)) << "redone";
        press({KC_LCONTROL, KC_Z});
        EXPECT_TRUE(same(look(c.solid), before)) << "undone again";
        // Each case ends redone, leaving its edit in place for the next case and one history step
        // per case.
        press({KC_LCONTROL, KC_Y});
    }
    // Seven edits, seven steps in the history.
    EXPECT_EQ(editor->getHistory().getSize(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        press({KC_LCONTROL, KC_Z});
    }
    // One undo past the seven reaches the bottom of the history.
    press({KC_LCONTROL, KC_Z});
    EXPECT_EQ(editor->getMessage(), "Nothing to undo");
    press({KC_LCONTROL, KC_Y});
    // Redo from the bottom replays the first edit again.
    EXPECT_EQ(editor->getMessage(), "Redone: place crate1");
    EXPECT_EQ(output, "");
}

TEST_F(EditingAppTest, CtrlSSavesWhilePausedAndTheFileBuildsTheSamePoses) {
    start();
    // Ten running frames before pausing, so saved poses are not simply the start poses.
    run(10);
    press({KC_SPACE});
    // Select and delete the start crate, look back up, place crate1, turn right 200 pixels, place
    // crate2, then save.
    selectTheCrateAhead();
    press({KC_DELETE});
    frame({}, 0.0F, {}, 0, -DOWN_TO_THE_CRATE);
    press({KC_Q});
    frame({}, 0.0F, {}, 200, 0);
    press({KC_Q});
    press({KC_LCONTROL, KC_S});
    const std::string saved = readFile(file);
    EXPECT_EQ(editor->getMessage(), "Saved blueprint vostrel to " + file);
    EXPECT_NE(status().find("Saved blueprint vostrel to " + file), std::string::npos);
    // Two placed and one deleted: one more solid element than the original file.
    EXPECT_EQ(count(saved, "<Solid "), count(original, "<Solid ") + 1);
    EXPECT_EQ(count(saved, "<Solid name='crate1'>"), 1U);
    EXPECT_EQ(count(saved, "<Solid name='crate2'>"), 1U);
    EXPECT_EQ(count(saved, "<Solid name='startCrate'>"), 0U);
    // Placed solids and shipped ones alike must be written with the live poses, within 2e-3 per
    // element.
    for (const char* name : {"crate1", "crate2", "ball1", "swingBall"}) {
        SCOPED_TRACE(name);
        expectPosesNear(savedPose(name), poseOf(solidNamed(name)));
    }
    EXPECT_TRUE(sandbox->isPaused()) << "saving let the world run";
    EXPECT_EQ(output, "");
}

TEST_F(EditingAppTest, ABackupIsKeptOnceAndTheWatcherDoesNotReadOurOwnWrite) {
    start();
    // The scene's build number before any edit, to detect a rebuild from the file later.
    const std::uint64_t build = application->getScene().getBuildNumber();
    press({KC_Q});
    press({KC_LCONTROL, KC_S});
    const std::string first = readFile(file);
    // The first save keeps the untouched original as a backup.
    EXPECT_EQ(readFile(file + ".bak"), original);
    run(10);
    press({KC_Q});
    press({KC_LCONTROL, KC_S});
    // A second save leaves the first backup alone.
    EXPECT_EQ(readFile(file + ".bak"), original) << "the backup was made again";
    EXPECT_NE(readFile(file), first);
    // The watcher looks for a while on a clock of its own, far ahead.
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // Sixty calls, one every 0.05 s from 1000 to 1003 s past the current clock.
    for (double t = now + 1000.0; t < now + 1003.0; t += 0.05) {
        sandbox->watchBlueprint(t);
    }
    // An unchanged build number means the scene was not rebuilt from the file just written.
    EXPECT_EQ(application->getScene().getBuildNumber(), build) << "our own write was read back";
    EXPECT_NE(solidNamed("crate2"), nullptr);
}

TEST_F(EditingAppTest, AFileOfTwoBlueprintsSavesOnlyItsOwn) {
    const std::string small =
        "  <PelkBlueprint name='small'>\n"
        "    <Solid name='box'>\n"
        "      <Shape type='box'><Dimensions x='1' y='1' z='1'/></Shape>\n"
        "    </Solid>\n"
        "  </PelkBlueprint>\n";
    std::string two = readFile(DEMO_BLUEPRINT_FILE);
    // The small blueprint is inserted right before vostrel's opening tag, so it sits earlier in
    // the file.
    const size_t at = two.find("  <PelkBlueprint name='vostrel'>");
    ASSERT_NE(at, std::string::npos);
    two.insert(at, small);
    start(two, "vostrel");
    press({KC_Q});
    press({KC_LCONTROL, KC_S});
    const std::string saved = readFile(file);
    // Everything up to the end of the inserted blueprint must be unchanged byte for byte.
    EXPECT_EQ(saved.substr(0, at + small.size()), two.substr(0, at + small.size()))
        << "the other blueprint changed";
    const size_t crate = saved.find("<Solid name='crate1'>");
    ASSERT_NE(crate, std::string::npos);
    // The new crate is written inside vostrel, after its opening tag.
    EXPECT_GT(crate, saved.find("<PelkBlueprint name='vostrel'>"));
    EXPECT_EQ(output, "");
}

TEST_F(EditingAppTest, BackspaceReturnsToTheWorldAsLastSaved) {
    start();
    press({KC_Q});
    run(30);
    press({KC_LCONTROL, KC_S});
    // The crate's position after thirty running frames, as the save wrote it.
    const pelk::Point3 saved = solidNamed("crate1")->getPosition();
    press({KC_Q});
    ASSERT_NE(solidNamed("crate2"), nullptr);
    // The palette's choice outlives the reset; the edits do not.
    ASSERT_TRUE(editor->getPalette().choose(10));
    press({KC_BACK});
    ASSERT_NE(solidNamed("crate1"), nullptr) << "the saved crate is not back";
    EXPECT_EQ(solidNamed("crate2"), nullptr) << "the unsaved crate stayed";
    // Subtracting the origin turns the saved point into a vector for the comparison.
    expectNear(solidNamed("crate1")->getPosition(), saved - pelk::Point3(), 2e-3F);
    EXPECT_FALSE(editor->getHistory().canUndo()) << "the edits outlived the reset";
    EXPECT_EQ(editor->getPalette().getItem().mesh, "ball.mesh");
    // The reset world saves as before, without a second backup.
    press({KC_Q});
    EXPECT_EQ(editor->getMessage(), "Placed ball4");
    press({KC_LCONTROL, KC_S});
    // Only crate1 is in the file; crate2 was never saved.
    EXPECT_EQ(count(readFile(file), "<Solid name='crate"), 1U);
    EXPECT_EQ(count(readFile(file), "<Solid name='ball4'>"), 1U);
    // Saving the reset world leaves the first backup as the original.
    EXPECT_EQ(readFile(file + ".bak"), original);
}

TEST_F(EditingAppTest, SteppingBackPastAPlacementSaysTheSolidStays) {
    start();
    // Twenty short running steps of 0.01 s before pausing and placing.
    run(20, 0.01F);
    press({KC_SPACE});
    press({KC_Q});
    pelk::Solid* crate = solidNamed("crate1");
    ASSERT_NE(crate, nullptr);
    press({KC_LEFT});
    press({KC_LEFT});
    // After two steps back, the status reports the crate placed since then as kept.
    EXPECT_NE(status().find("placed since then and kept: 1 solid"), std::string::npos) << status();
    // The same solid object, so stepping back did not rebuild or remove it.
    EXPECT_EQ(solidNamed("crate1"), crate) << "the crate went with the step back";
    press({KC_RIGHT});
    press({KC_RIGHT});
    // Stepping forward twice again removes the note from the status.
    EXPECT_EQ(status().find("placed since then"), std::string::npos) << status();
}

TEST_F(EditingAppTest, CtrlSDoesNotWalk) {
    start();
    run(30);
    // This local shadows the fixture's start() for the rest of the case.
    const pelk::Point3 start = player()->getSolid()->getPosition();
    for (int i = 0; i < 20; ++i) {
        // Ctrl held with S over twenty frames must not walk the player.
        frame({KC_LCONTROL, KC_S});
    }
    // Less than 5 cm of drift over twenty frames counts as standing.
    EXPECT_LT(pelk::distance(player()->getSolid()->getPosition(), start), 0.05F);
    for (int i = 0; i < 20; ++i) {
        frame({KC_S});
    }
    // S alone over the same twenty frames must walk more than half a metre.
    EXPECT_GT(pelk::distance(player()->getSolid()->getPosition(), start), 0.5F)
        << "S alone no longer walks";
}

TEST_F(EditingAppTest, AFailedSaveSaysWhyAndLeavesTheFile) {
    start();
    press({KC_Q});
    // The file is made read-only after a placement, so there is something to save.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    StdoutCapture capture;
    press({KC_LCONTROL, KC_S});
    const std::string printed = capture.take();
    const std::string why = file + " is read-only; nothing saved";
    EXPECT_EQ(editor->getMessage(), why);
    EXPECT_NE(status().find(why), std::string::npos) << status();
    // The failure is printed exactly once, in this form.
    EXPECT_EQ(printed, "Error in pelk::BlueprintSaver::save: " + why + "\n");
    EXPECT_EQ(readFile(file), original);
    // A failed save must not leave a backup behind either.
    EXPECT_FALSE(std::filesystem::exists(file + ".bak"));
}

TEST_F(EditingAppTest, ThePaletteTheOutlineAndTheSelectionPanelShow) {
    start();
    const Ogre::Image plain = picture("plain");
    selectTheCrateAhead();
    const Ogre::Image selected = picture("selected");
    press({KC_TAB});
    EXPECT_TRUE(editor->getPalette().isVisible());
    const Ogre::Image palette = picture("palette");
    // The outline in the amber of the panels, round the crate in the middle;
    // the palette at the top left.
    const auto amber = [](const Ogre::Image& image, size_t x0, size_t y0, size_t w, size_t h) {
        // Counts pixels in a w by h rectangle at (x0, y0) with red above 0.9, green between 0.6
        // and 0.9 and blue below 0.4.
        size_t n = 0;
        for (size_t y = y0; y < y0 + h; ++y) {
            for (size_t x = x0; x < x0 + w; ++x) {
                const Ogre::ColourValue c = image.getColourAt(x, y, 0);
                n += c.r > 0.9F && c.g > 0.6F && c.g < 0.9F && c.b < 0.4F;
            }
        }
        return n;
    };
    // The middle region must gain more than 500 such pixels once the crate is selected.
    EXPECT_GT(amber(selected, 200, 150, 624, 600), amber(plain, 200, 150, 624, 600) + 500);
    // The top-left region must gain more than 50 once Tab shows the palette.
    EXPECT_GT(amber(palette, 0, 0, 380, 60), amber(selected, 0, 0, 380, 60) + 50)
        << "no palette heading";
    press({KC_TAB});
    EXPECT_FALSE(editor->getPalette().isVisible());
    // With the inspector on, the selection's values show at the top right
    // for editing, headed in amber.
    press({KC_I});
    const Ogre::Image inspector = picture("inspector");
    EXPECT_GT(amber(inspector, 684, 0, 340, 40), amber(selected, 684, 0, 340, 40) + 50)
        << "no panel for the selection";
}

struct GizmoCase {
    const char* name;
    MoveGizmo::Handle handle;
    // How far the pointer goes from where it takes the handle, in pixels.
    float dx;
    float dy;
    const char* message;
};

// gtest uses this to print a case by its name.
void PrintTo(const GizmoCase& c, std::ostream* out) {
    *out << c.name;
}

TEST_F(EditingAppTest, TheHandlesMoveAndTurnTheSelectionWithShiftSnapping) {
    start();
    press({KC_SPACE});
    // Paused, so the only pose change comes from the drag.
    selectTheCrateAhead();
    press({KC_TAB});
    PhysicalEntity* crate = entityNamed(START_CRATE);
    ASSERT_EQ(editor->getSelected(), crate);
    const std::vector<GizmoCase> cases = {
        {"along x", MoveGizmo::MOVE_X, 70.0F, 0.0F, "Moved startCrate"},
        {"about y", MoveGizmo::TURN_Y, 0.0F, -200.0F, "Turned startCrate"},
    };
    for (const GizmoCase& c : cases) {
        SCOPED_TRACE(c.name);
        frame({}, 0.0F);
        MoveGizmo::Pixel at;
        // grabPoint gives the screen pixel of the handle.
        ASSERT_TRUE(editor->getGizmo().grabPoint(c.handle, at));
        const std::vector<float> before = poseOf(crate->getSolid());
        const size_t edits = editor->getHistory().getDone();
        // The pointer first moves onto the handle with the button up, then presses with shift
        // held, so the press happens over the handle.
        pointerFrame(at.x, at.y, false);
        pointerFrame(at.x, at.y, true, {KC_LSHIFT});
        ASSERT_TRUE(editor->getGizmo().isDragging()) << "the handle was not taken";
        EXPECT_EQ(editor->getGizmo().getDragged(), c.handle);
        EXPECT_EQ(player()->getHeldSolid(), nullptr) << "the player grabbed too";
        // Four equal steps: for MOVE_X the pointer goes 17.5, 35, 52.5, then 70 pixels along.
        for (int step = 1; step <= 4; ++step) {
            pointerFrame(at.x + c.dx * step / 4, at.y + c.dy * step / 4, true, {KC_LSHIFT});
        }
        pointerFrame(at.x + c.dx, at.y + c.dy, false, {KC_LSHIFT});
        EXPECT_FALSE(editor->getGizmo().isDragging());
        // The whole drag must count as one undo step.
        EXPECT_EQ(editor->getHistory().getDone(), edits + 1) << "not one undo step";
        EXPECT_EQ(editor->getMessage(), c.message);
        const std::vector<float> after = poseOf(crate->getSolid());
        if (c.handle == MoveGizmo::MOVE_X) {
            // Elements 12 to 14 are the translation; only x may change.
            const float moved = after[12] - before[12];
            EXPECT_GT(moved, 0.1F);
            // A moved distance that is a whole number of snaps leaves a remainder of about 0.
            EXPECT_NEAR(std::fmod(moved, MoveGizmo::SNAP_METRES), 0.0F, 1e-3F) << moved;
            EXPECT_NEAR(after[13], before[13], 1e-4F);
            EXPECT_NEAR(after[14], before[14], 1e-4F);
        } else {
            for (int i = 12; i < 15; ++i) {
                EXPECT_NEAR(after[i], before[i], 1e-4F) << "the turn moved it";
            }
            // A turn about y: x's image in the xz plane, by a whole number
            // of snaps.
            const float degrees = std::atan2(-after[2], after[0]) * 180.0F / 3.14159265F;
            EXPECT_GT(std::fabs(degrees), 1.0F);
            // remainder, unlike fmod, also gives about 0 for negative angles and for values just
            // below a multiple of SNAP_DEGREES.
            EXPECT_NEAR(std::remainder(degrees, MoveGizmo::SNAP_DEGREES), 0.0F, 1e-2F) << degrees;
            // Element 5 is the y axis's y component; it stays 1 only for a turn about y.
            EXPECT_NEAR(after[5], 1.0F, 1e-4F) << "not about y";
        }
        // Undo must bring back the pose from before the drag.
        press({KC_LCONTROL, KC_Z});
        expectPosesNear(poseOf(crate->getSolid()), before);
    }
}

TEST_F(EditingAppTest, ABurningSolidAndACarriedOneCanBeDeletedAndBroughtBack) {
    start();
    run(30);
    // The hearth burns from the start; the crate ahead is
    // carried on the player's spring.
    PhysicalEntity* burning = entityNamed("hearth");
    ASSERT_NE(burning, nullptr);
    editor->select(burning);
    // The hearth is deleted while it burns, then sixty frames run without its solid.
    press({KC_DELETE});
    EXPECT_EQ(burning->getSolid(), nullptr);
    run(60);
    press({KC_LCONTROL, KC_Z});
    // Undo brings back its solid, and sixty more frames run with it.
    EXPECT_NE(burning->getSolid(), nullptr);
    run(60);

    frame({}, 0.0F, {}, 0, DOWN_TO_THE_CRATE);
    // Looking down and pressing the left button makes the player carry the crate ahead.
    frame({}, FRAME, {MB_LEFT});
    ASSERT_NE(player()->getHeldSolid(), nullptr) << "nothing to carry";
    // The held solid's user data is taken to be its entity.
    PhysicalEntity* carried = static_cast<PhysicalEntity*>(player()->getHeldSolid()->getUserData());
    editor->select(carried);
    // Delete is pressed while the button is still held.
    frame({KC_DELETE}, FRAME, {MB_LEFT});
    // Deleting the carried solid drops it from the player's hand.
    EXPECT_EQ(player()->getHeldSolid(), nullptr);
    for (int i = 0; i < 30; ++i) {
        // Thirty more frames with the button held after the delete.
        frame({}, FRAME, {MB_LEFT});
    }
    press({KC_LCONTROL, KC_Z});
    // Undo brings the carried crate's solid back, and thirty frames run with it.
    EXPECT_NE(carried->getSolid(), nullptr);
    run(30);
}
