// The demo's views into the physics with the real engine in a real window:
// lines that show where they are drawn, the keys C, J, B, G, I, V through the
// demo's listener, the inspector's lines, and recording with the REC mark on
// screen but not in the video.
#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/demo/program/DemoFrameListener.h"
#include "app/demo/recording/SceneCapture.h"
#include "app/demo/scene/PhysicalEntity.h"
#include "app/demo/scene/Player.h"
#include "app/demo/views/DebugViews.h"
#include "app/demo/views/InspectorPanel.h"
#include "app/demo/views/OgreDebugDrawer.h"
#include "app/shell/ImGuiLayer.h"
#include "app/shell/InputKey.h"
#include "app/shell/PanelStyle.h"
#include "pelk/debug/DebugColour.h"
#include "pelk/joints/Joint.h"
#include "pelk/world/Material.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"
#include "tests/support/demo/DemoTestSupport.h"

namespace {

// The mean brightness (0..255) of a region of the window's last frame.
double regionBrightness(int x, int y, int w, int h) {
    // The whole window is copied on each call, even when only a small region is wanted.
    Ogre::RenderWindow* window = engine().getWindow();
    Ogre::Image image(window->suggestPixelFormat(), window->getWidth(), window->getHeight());
    window->copyContentsToMemory(image.getPixelBox(), image.getPixelBox());
    double sum = 0.0;
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col) {
            const Ogre::ColourValue c = image.getColourAt(col, row, 0);
            // Each pixel adds the mean of its r, g and b values scaled to 0..255, so a white pixel
            // adds 255 and a black one adds 0.
            sum += 255.0 * (c.r + c.g + c.b) / 3.0;
        }
    }
    return sum / (w * h);
}

// The window's contents are read one frame behind: every picture is rendered twice.
void render() {
    // The window is read one frame behind, so the second render makes the copy show the picture
    // just drawn.
    engine().getRoot()->renderOneFrame();
    engine().getRoot()->renderOneFrame();
}

// The middle 100 x 100 pixels of the 1024 x 768 window.
double centre() {
    // The region is centred: (1024 - 100) / 2 = 462 and (768 - 100) / 2 = 334.
    return regionBrightness(462, 334, 100, 100);
}

// The engine's own camera, which the window shows, at (0, 0, 10) looking at
// the origin; lines fill the square from (-1, -1, 0) to (1, 1, 0).
class DrawerTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Ogre::Camera* camera = engine().getCamera();
        // The engine's camera is a free one, with a pose of its own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        camera->setPosition(0.0F, 0.0F, 10.0F);
        // With the identity orientation, the camera at (0, 0, 10) looks along -z, straight at the
        // square around the origin.
        camera->setOrientation(Ogre::Quaternion::IDENTITY);
#pragma GCC diagnostic pop
        // The drawer is made after the base SetUp, on the freshly cleared scene manager. TearDown
        // drops it before the base clears the scene.
        drawer = std::make_unique<OgreDebugDrawer>(sceneManager);
    }

    void TearDown() override {
        drawer.reset();
        SceneTest::TearDown();
    }

    void fillSquare(bool onTop) {
        drawer->begin();
        drawer->setOnTop(onTop);
        for (int i = 0; i <= 100; ++i) {
            // The lines run from y = -1 (i = 0) to y = 1 (i = 100), spaced 0.02 apart. That makes
            // 101 lines, the count checked below.
            const float y = -1.0F + 0.02F * static_cast<float>(i);
            drawer->drawLine(pelk::Point3(-1.0F, y, 0.0F), pelk::Point3(1.0F, y, 0.0F),
                             pelk::DebugColour(1.0F, 1.0F, 1.0F));
        }
        drawer->end();
    }

    std::unique_ptr<OgreDebugDrawer> drawer;
};

TEST_F(DrawerTest, LinesShowWhereTheyAreDrawnAndGoWithTheNextFrame) {
    render();
    const double empty = centre();
    // This corner region lies outside the square, so it checks that the lines draw nowhere else.
    const double corner = regionBrightness(20, 20, 100, 100);
    fillSquare(false);
    EXPECT_TRUE(drawer->isShowing());
    EXPECT_EQ(drawer->getLineCount(), 101U);
    render();
    EXPECT_GT(centre(), empty + 100.0) << "white lines fill the middle";
    EXPECT_NEAR(regionBrightness(20, 20, 100, 100), corner, 1.0) << "and nothing else";
    // An empty begin/end pair replaces the previous lines with none, so the drawer stops showing.
    drawer->begin();
    drawer->end();
    EXPECT_FALSE(drawer->isShowing());
    render();
    EXPECT_NEAR(centre(), empty, 1.0);
}

// A crate between the camera and the lines hides the ordinary ones; those
// drawn on top show through it.
TEST_F(DrawerTest, OnlyLinesOnTopShowThroughSurfaces) {
    Ogre::Entity* crate = sceneManager->createEntity("crate.mesh");
    Ogre::SceneNode* node =
        sceneManager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0.0F, 0.0F, 3.0F));
    node->attachObject(crate);
    render();
    const double hidden = centre();
    fillSquare(false);
    render();
    EXPECT_NEAR(centre(), hidden, 1.0) << "behind the crate";
    fillSquare(true);
    render();
    EXPECT_GT(centre(), hidden + 100.0) << "through the crate";
}

TEST_F(DrawerTest, LinesWithoutAFiniteEndAreLeftOut) {
    drawer->begin();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    drawer->drawLine(pelk::Point3(nan, 0, 0), pelk::Point3(1, 0, 0), pelk::DebugColour());
    drawer->drawLine(pelk::Point3(0, 0, 0), pelk::Point3(1, inf, 0), pelk::DebugColour());
    drawer->drawText(pelk::Point3(0, nan, 0), "lost", pelk::DebugColour());
    // Only this line and the "kept" label have finite points, hence the counts of 1 below.
    drawer->drawLine(pelk::Point3(0, 0, 0), pelk::Point3(1, 0, 0), pelk::DebugColour());
    drawer->drawText(pelk::Point3(0, 0, 0), "kept", pelk::DebugColour());
    drawer->end();
    EXPECT_EQ(drawer->getLineCount(), 1U);
    EXPECT_EQ(drawer->getLabelCount(), 1U);
    render();  // the engine takes what is left
}

// The demo's listener on a small scene: the player at the origin looking
// along -z at a wall named "wall" 6 units ahead, a door hanging from the
// wall on the hinge "doorHinge", and ground.
class ViewsTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Set before any solid is made; the profiler test later counts the player and the door as
        // awake.
        simulator->setSleepTendency(0.0F);
        pelk::Solid* groundSolid = simulator->createSolid(true, pelk::Matrix44(), nullptr);
        // The plane coefficients (0, 1, 0, 0) describe the ground y = 0 with its normal pointing
        // up.
        float plane[4] = {0.0F, 1.0F, 0.0F, 0.0F};
        groundSolid->addPlane(plane, pelk::defaultMaterial);
        addPlain(groundSolid)->setName("ground");
        camera = newCamera();
        player = new Player(0.0F, 0.0F, 0.0F, 1.5F, simulator);
        player->setCamera(camera);
        player->setName("player");
        // The player goes into the fixture's list, so the base TearDown deletes it along with the
        // other entities.
        entities.push_back(player);
        // A wall 4 wide centred at x = 0 spans x from -2 to 2. The hinge below sits at its right
        // edge, x = 2, turning about y.
        wall = addBox(true, poseAt(0.0F, 1.5F, -6.0F), 4.0F, 3.0F, 0.5F);
        addPlain(wall)->setName("wall");
        door = addBox(false, poseAt(3.0F, 1.5F, -6.0F), 1.0F, 2.0F, 0.1F);
        addPlain(door)->setName("door");
        hinge = simulator->createHingeJoint(wall, door, pelk::Point3(2.0F, 1.5F, -6.0F),
                                            pelk::Vec3(0.0F, 1.0F, 0.0F));
        // The listener is built only after every entity exists, since it is given the entity list
        // as it stands.
        listener =
            std::make_unique<DemoFrameListener>(engine().getWindow(), player, entities, simulator);
        views = listener->getDebugViews();
        // The hinge's name is what the inspector and the joint label show.
        views->setJointNames({{hinge, "doorHinge"}});
        // One update with zero time before any frame is run.
        PhysicalEntity::updateAll(entities, 0.0F);
    }

    void TearDown() override {
        listener.reset();
        SceneTest::TearDown();
    }

    // One frame with the given keys held, rendered into the window.
    void frame(std::initializer_list<int> keys, float dt = 1.0F / 60.0F) {
        InputSnapshot snapshot;
        for (int key : keys) {
            snapshot.setKeyDown(key);
        }
        listener->injectSnapshot(snapshot);
        // A failed ASSERT leaves only this helper; the test itself carries on to its next line.
        ASSERT_TRUE(listener->frameStarted(frameOf(dt)));
        engine().getRoot()->renderOneFrame();
        listener->frameEnded(frameOf(dt));
    }

    Ogre::Camera* camera = nullptr;
    Player* player = nullptr;
    pelk::Solid* wall = nullptr;
    pelk::Solid* door = nullptr;
    pelk::Joint* hinge = nullptr;
    std::unique_ptr<DemoFrameListener> listener;
    DebugViews* views = nullptr;
};

struct KeyCase {
    const char* name;
    int key;
    // A pointer to the view's own query, so one test body can check each key's flag.
    bool (DebugViews::*isOn)() const;
};

// googletest prints a parameter by its key letter in messages.
void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

class ViewKeyTest : public ViewsTest, public ::testing::WithParamInterface<KeyCase> {};

// Held for a few frames, a key acts once; pressed again, it switches back.
TEST_P(ViewKeyTest, EachPressSwitchesItsViewOnce) {
    const KeyCase& c = GetParam();
    EXPECT_FALSE((views->*c.isOn)());
    for (int i = 0; i < 5; ++i) {
        frame({c.key});
        EXPECT_TRUE((views->*c.isOn)()) << "frame " << i;
    }
    // A frame with no keys is a release, so the next press counts as a new one.
    frame({});
    EXPECT_TRUE((views->*c.isOn)());
    frame({c.key});
    EXPECT_FALSE((views->*c.isOn)());
    frame({});
}

INSTANTIATE_TEST_SUITE_P(Keys, ViewKeyTest,
                         ::testing::Values(KeyCase{"C", KC_C, &DebugViews::isShowingContacts},
                                           KeyCase{"J", KC_J, &DebugViews::isShowingJoints},
                                           KeyCase{"B", KC_B, &DebugViews::isShowingShapes},
                                           KeyCase{"G", KC_G, &DebugViews::isProfiling},
                                           KeyCase{"I", KC_I, &DebugViews::isInspecting},
                                           KeyCase{"V", KC_V, &DebugViews::isRecording}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                             // The key letter becomes the test's suffix, as in
                             // Keys/ViewKeyTest.EachPressSwitchesItsViewOnce/C.
                             return info.param.name;
                         });

// The simulator measures and records only what a view shows.
TEST_F(ViewsTest, TheSimulatorWorksForTheViewsOnlyWhileTheyShow) {
    EXPECT_FALSE(simulator->isStatisticsEnabled());
    EXPECT_FALSE(simulator->isContactRecording());
    frame({KC_G});
    EXPECT_TRUE(simulator->isStatisticsEnabled());
    frame({KC_C});
    EXPECT_TRUE(simulator->isContactRecording());
    frame({});
    // One more frame is needed after turning recording on, so that a step has recorded the
    // player's contact with the ground.
    EXPECT_FALSE(simulator->getContacts().empty()) << "the player stands on the ground";
    frame({KC_G});
    // Turning both views off again also stops all drawing, as the last check shows.
    frame({KC_C});
    EXPECT_FALSE(simulator->isStatisticsEnabled());
    EXPECT_FALSE(simulator->isContactRecording());
    EXPECT_FALSE(views->getDrawer().isShowing());
}

TEST_F(ViewsTest, TheDrawingFollowsTheKeys) {
    frame({});
    EXPECT_FALSE(views->getDrawer().isShowing());
    frame({KC_B});
    const size_t shapes = views->getDrawer().getLineCount();
    EXPECT_GT(shapes, 0U);
    frame({KC_J});
    // The J view draws the hinge on top of the B view's shapes, so the line count can only grow.
    EXPECT_GT(views->getDrawer().getLineCount(), shapes) << "the hinge joins them";
    EXPECT_EQ(views->getDrawer().getLabelCount(), 1U) << "the hinge's label";
    frame({KC_B});
    frame({KC_J});
    EXPECT_FALSE(views->getDrawer().isShowing());
}

TEST_F(ViewsTest, TheProfilerGathersEveryFrame) {
    frame({KC_G});
    for (int i = 0; i < 9; ++i) {
        // The G frame at 1/60 s plus nine frames at 0.02 s gives 10 frames. Each 0.02 s frame at a
        // step size of 0.01 makes 2 steps.
        frame({}, 0.02F);
    }
    const ProfilerPanel& profiler = views->getProfiler();
    EXPECT_EQ(profiler.getFrameCount(), 10U);
    EXPECT_EQ(profiler.getLastPhysics().steps, 2U);
    EXPECT_EQ(profiler.getLastPhysics().joints, 1U);
    // The two static solids are the ground and the wall.
    EXPECT_EQ(profiler.getLastPhysics().staticSolids, 2U);
    EXPECT_EQ(profiler.getLastPhysics().awakeSolids, 2U) << "the player and the door";
    EXPECT_GT(profiler.latest(ProfilerPanel::RENDERING), 0.0F);
    EXPECT_GT(profiler.latest(ProfilerPanel::SOLVER), 0.0F);
    EXPECT_GE(profiler.largest(ProfilerPanel::COLLISION),
              profiler.latest(ProfilerPanel::COLLISION));
}

TEST_F(ViewsTest, TheInspectorDescribesTheSolidAtTheCentreOfTheView) {
    // Zero time, so nothing moves before the inspector looks along -z and hits the wall.
    frame({KC_I}, 0.0F);
    using Line = InspectorPanel::Line;
    const std::vector<Line> expected = {
        {PanelStyle::ACCENT, "Inspector: wall"},
        {PanelStyle::TEXT, "static"},
        {PanelStyle::TEXT, "position 0.00 1.50 -6.00"},
        {PanelStyle::TEXT, "box 4.00 x 3.00 x 0.50"},
        {PanelStyle::DIM, "  solidness 0.80  friction 1.00  bounciness 0.15  density 0.20"},
        {PanelStyle::TEXT, "doorHinge: hinge to door, 0.0 deg"},
    };
    EXPECT_EQ(views->getInspectorLines(), expected);
}

TEST_F(ViewsTest, TheInspectorTellsMassAndMotionOfADynamicSolid) {
    // The angle is atan(3 / 6) ≈ 26.57 degrees, the door being 3 to the side and 6 ahead; a
    // negative yaw turns towards +x.
    player->yaw(Ogre::Math::DegreesToRadians(-26.57F));  // towards the door at (3, 1.5, -6)
    PhysicalEntity::updateAll(entities, 0.0F);
    frame({KC_I}, 0.0F);
    const std::vector<InspectorPanel::Line>& lines = views->getInspectorLines();
    ASSERT_GE(lines.size(), 7U);
    // The mass line that follows works out as 1 + 1 × 2 × 0.1 × 0.2 = 1.04.
    EXPECT_EQ(lines[0].text, "Inspector: door");
    // Box 1 x 2 x 0.1 of density 0.2, on a body that starts with mass 1.
    EXPECT_EQ(lines[1].text, "dynamic, awake, mass 1.040");
    EXPECT_EQ(lines[2].text, "velocity 0.00 0.00 0.00  (0.00)");
    EXPECT_EQ(lines[3].text, "spin 0.0 0.0 0.0 deg/s");
    // The joint line names the other solid of the hinge, so from the door it reads "wall".
    EXPECT_EQ(lines.back().text, "doorHinge: hinge to wall, 0.0 deg");
}

TEST_F(ViewsTest, TheInspectorLooksPastThePlayersBodyAndSaysWhenThereIsNothing) {
    // Facing +z, the ray from the view's centre starts inside the player's own body, and the
    // inspector must skip that body.
    player->yaw(Ogre::Math::DegreesToRadians(180.0F));  // away from everything
    PhysicalEntity::updateAll(entities, 0.0F);
    frame({KC_I}, 0.0F);
    const std::vector<InspectorPanel::Line> expected = {
        {PanelStyle::DIM, "Inspector: nothing at the centre of the view"}};
    EXPECT_EQ(views->getInspectorLines(), expected);
    EXPECT_EQ(InspectorPanel::nameOf(nullptr), "(unnamed)");
}

// While an ImGui window takes the keyboard (text being typed), the views'
// keys and the playground's keys rest; Escape still ends the program.
TEST_F(ViewsTest, KeysRestWhileImGuiTakesTheKeyboard) {
    char text[32] = "";
    auto typingFrame = [&](std::initializer_list<int> keys) {
        InputSnapshot snapshot;
        for (int key : keys) {
            snapshot.setKeyDown(key);
        }
        listener->injectSnapshot(snapshot);
        const bool going = listener->frameStarted(frameOf(1.0F / 60.0F));
        ImGui::Begin("typing");
        // Focus is requested only while no item is active, so the input takes the keyboard once
        // and keeps it.
        if (!ImGui::IsAnyItemActive()) {
            ImGui::SetKeyboardFocusHere();
        }
        ImGui::InputText("name", text, sizeof(text));
        ImGui::End();
        engine().getRoot()->renderOneFrame();
        return going;
    };
    // A few frames pass before ImGui reports that it wants the keyboard.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(typingFrame({}));
    }
    ASSERT_TRUE(listener->getPanels()->wantsKeyboard());
    // The frame still goes on, but neither C (contacts) nor W (walking) has any effect.
    EXPECT_TRUE(typingFrame({KC_C, KC_W}));
    EXPECT_FALSE(views->isShowingContacts());
    EXPECT_EQ(player->getSolid()->getWorldLinearVelocity().z, 0.0F) << "no walking";
    // Escape still ends the program: frameStarted returns false.
    EXPECT_FALSE(typingFrame({KC_ESCAPE}));
}

// The mean brightness of a region of the first frame of a video.
double videoRegion(const std::string& file, int x, int y, int w, int h) {
    // ffmpeg decodes the first frame, crops w × h at (x, y) and writes one grey byte per pixel to
    // its standard output.
    const std::string command = "ffmpeg -v error -i " + file +
                                " -vframes 1 -vf crop=" + std::to_string(w) + ":" +
                                std::to_string(h) + ":" + std::to_string(x) + ":" +
                                std::to_string(y) + " -f rawvideo -pix_fmt gray -";
    double sum = 0.0;
    long count = 0;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        int c = 0;
        while ((c = std::fgetc(p)) != EOF) {
            sum += c;
            ++count;
        }
        ::pclose(p);
    }
    // -1 means ffmpeg could not be started or wrote nothing; the caller asserts on this.
    return count > 0 ? sum / count : -1.0;
}

TEST_F(ViewsTest, RecordingShowsItsMarkOnScreenButNotInTheVideo) {
    // Removes any earlier file, so the expected name recording_1.mp4 is fresh.
    std::remove("recording_1.mp4");
    // The 192-wide region starting at x = 824 ends 8 pixels short of the right edge of the
    // 1024-wide window.
    const int markX = 824;
    frame({});
    frame({});
    const double before = regionBrightness(markX, 8, 192, 24);
    frame({KC_V});
    ASSERT_TRUE(views->isRecording());
    // Ten frames of 0.05 s give half a simulated second while recording.
    for (int i = 0; i < 10; ++i) {
        frame({}, 0.05F);
    }
    // An extra frame, because the window is read one frame behind.
    frame({});
    const double marked = regionBrightness(markX, 8, 192, 24);
    EXPECT_GT(marked, before + 10.0) << "REC at the top right";
    // Half a simulated second: 15 frames and the first.
    EXPECT_EQ(views->getRecorder().getFramesWritten(), 16);
    frame({KC_V});
    EXPECT_FALSE(views->isRecording());
    EXPECT_EQ(views->getShownMessage(), "Wrote recording_1.mp4 (16 frames)");
    // The same region is read from the video's first frame.
    const double video = videoRegion("recording_1.mp4", markX, 8, 192, 24);
    ASSERT_GE(video, 0.0) << "no video";
    EXPECT_LT(video, 10.0) << "the sky of the empty scene, no mark";
}

TEST_F(ViewsTest, WithoutFfmpegRecordingSaysSoAndNothingElseChanges) {
    // PATH is saved so it can be restored right after the V frame, whatever happens then.
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", "/nonexistent", 1);
    frame({KC_V});
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(views->isRecording());
    EXPECT_EQ(views->getShownMessage(),
              "Cannot record: ffmpeg was not found on PATH (install the ffmpeg package)");
    frame({});
    // Brightness while the message is on screen, compared once it has gone.
    const double shown = regionBrightness(600, 8, 416, 24);
    // The message goes after a few seconds.
    for (int i = 0; i < 4; ++i) {
        // Four frames of 2 s each give 8 s, longer than the message lasts.
        frame({}, 2.0F);
    }
    EXPECT_EQ(views->getShownMessage(), "");
    frame({});
    EXPECT_LT(regionBrightness(600, 8, 416, 24), shown - 5.0) << "the message was on screen";
}

// The scene as the camera sees it, without the panels over the window.
TEST_F(ViewsTest, SceneCaptureLeavesOutThePanels) {
    auto capture =
        std::make_unique<SceneCapture>(engine().getCamera(), 1024, 768, Ogre::ColourValue::Black);
    // Two frames, because the window is read one frame behind.
    for (int repeat = 0; repeat < 2; ++repeat) {
        listener->injectSnapshot(InputSnapshot());
        ASSERT_TRUE(listener->frameStarted(frameOf(0.0F)));
        if (PanelStyle::begin("bright", PanelStyle::TOP_LEFT)) {
            for (int line = 0; line < 4; ++line) {
                PanelStyle::text(0xFFFFFFFFU, "############################################");
            }
        }
        PanelStyle::end();
        engine().getRoot()->renderOneFrame();
    }
    EXPECT_GT(regionBrightness(20, 14, 200, 40), 40.0) << "the panel is on screen";
    const std::vector<unsigned char>& pixels = capture->capture();
    double sum = 0.0;
    for (int row = 14; row < 54; ++row) {
        for (int col = 20; col < 220; ++col) {
            // Pixels are three bytes each in rows 1024 wide, and the first byte of each is summed.
            // For row 14, column 20 the index is (14 × 1024 + 20) × 3 = 43068.
            sum += pixels[(static_cast<size_t>(row) * 1024 + col) * 3];
        }
    }
    // The region covers 200 × 40 pixels, the same size as on screen.
    EXPECT_LT(sum / (200 * 40), 5.0) << "but not in the capture";
}

}  // namespace
