// The ImGui layer draws panels over the real window, in the shared style, only
// while it is visible, and leaves the mouse to looking around unless the
// cursor is free.
#include <Ogre.h>
#include <OgreOverlay.h>
#include <OgreOverlayManager.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ShellEnvironment.h"
#include "app/shell/ImGuiLayer.h"
#include "app/shell/InputKey.h"
#include "app/shell/PanelStyle.h"

namespace {

// The mean brightness (0..255) of a region of the window's last frame.
double regionBrightness(Ogre::RenderWindow* window, int x, int y, int w, int h) {
    // Read in the window's own format, as the engine does for its screenshots.
    Ogre::Image image(window->suggestPixelFormat(), window->getWidth(), window->getHeight());
    window->copyContentsToMemory(image.getPixelBox(), image.getPixelBox());
    double sum = 0.0;
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col) {
            const Ogre::ColourValue c = image.getColourAt(col, row, 0);
            sum += 255.0 * (c.r + c.g + c.b) / 3.0;
        }
    }
    return sum / (w * h);
}

class ImGuiLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = ShellEnvironment::app();
        ASSERT_NE(app, nullptr);
        // The statistics panel sits at the bottom; the test looks at the top left.
        stats = Ogre::OverlayManager::getSingleton().getByName("Core/DebugOverlay");
        if (stats != nullptr) {
            statsWereVisible = stats->isVisible();
            stats->hide();
        }
        layer = std::make_unique<ImGuiLayer>();
    }

    void TearDown() override {
        layer.reset();
        if (stats != nullptr && statsWereVisible) {
            stats->show();
        }
    }

    // Frames with a wide bright panel at the top left, or none. The window's
    // contents are read a frame behind, so every picture is rendered twice.
    void frame(bool withPanel, const InputSnapshot& input = InputSnapshot()) {
        for (int repeat = 0; repeat < 2; ++repeat) {
            layer->beginFrame(input);
            if (withPanel) {
                if (PanelStyle::begin("test panel", PanelStyle::TOP_LEFT)) {
                    for (int line = 0; line < 6; ++line) {
                        PanelStyle::text(0xFFFFFFFFU,
                                         "############################################");
                    }
                }
                PanelStyle::end();
            }
            app->getRoot()->renderOneFrame();
        }
    }

    double topLeft() { return regionBrightness(app->getWindow(), 20, 14, 200, 40); }

    TestApplication* app = nullptr;
    Ogre::Overlay* stats = nullptr;
    bool statsWereVisible = false;
    std::unique_ptr<ImGuiLayer> layer;
};

TEST_F(ImGuiLayerTest, PanelIsDrawnOverTheSceneWhileTheLayerIsVisible) {
    frame(false);
    const double without = topLeft();
    frame(true);
    const double with = topLeft();
    EXPECT_GT(with, without + 20.0) << "the panel's text should brighten the corner";

    layer->setVisible(false);
    EXPECT_FALSE(layer->isVisible());
    frame(true);
    EXPECT_NEAR(topLeft(), without, 2.0);
    frame(true);  // frames that were never rendered are closed without complaint

    layer->setVisible(true);
    frame(true);
    EXPECT_NEAR(topLeft(), with, 2.0);
}

TEST_F(ImGuiLayerTest, MouseGoesToImGuiOnlyWhileTheCursorIsFree) {
    InputSnapshot overPanel;
    overPanel.setMousePosition(40, 20);
    overPanel.setButtonDown(MB_LEFT);
    // An interactive panel under the pointer.
    for (int i = 0; i < 3; ++i) {
        layer->beginFrame(overPanel);
        PanelStyle::begin("interactive", PanelStyle::TOP_LEFT, true);
        ImGui::TextUnformatted("a panel that takes clicks");
        PanelStyle::end();
        app->getRoot()->renderOneFrame();
    }
    EXPECT_FALSE(layer->wantsMouse());

    layer->setCursorFree(true);
    EXPECT_TRUE(layer->isCursorFree());
    for (int i = 0; i < 3; ++i) {
        layer->beginFrame(overPanel);
        PanelStyle::begin("interactive", PanelStyle::TOP_LEFT, true);
        ImGui::TextUnformatted("a panel that takes clicks");
        PanelStyle::end();
        app->getRoot()->renderOneFrame();
    }
    EXPECT_TRUE(layer->wantsMouse());
    layer->setCursorFree(false);
    EXPECT_FALSE(layer->wantsMouse());
}

TEST_F(ImGuiLayerTest, LayerCanBeMadeAgainAfterItWasDestroyed) {
    frame(true);
    layer.reset();
    app->getRoot()->renderOneFrame();
    layer = std::make_unique<ImGuiLayer>();
    frame(false);
    const double without = topLeft();
    frame(true);
    EXPECT_GT(topLeft(), without + 20.0);
}

// Where each panel of a frame was drawn, in window pixels.
struct PanelRect {
    float left = 0.0F;
    float top = 0.0F;
    float right = 0.0F;
    float bottom = 0.0F;
};

bool overlap(const PanelRect& a, const PanelRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A panel of `lines` lines of `width` characters at the anchor.
struct TestPanel {
    const char* id;
    PanelStyle::Anchor anchor;
    int width;
    int lines;
};

struct LayoutCase {
    const char* name;
    TestPanel centre;
    TestPanel corner;
    bool cornerMoves;
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

class PanelLayoutTest : public ImGuiLayerTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    static PanelRect rectOfThisPanel() {
        const ImVec2 at = ImGui::GetWindowPos();
        const ImVec2 size = ImGui::GetWindowSize();
        return PanelRect{at.x, at.y, at.x + size.x, at.y + size.y};
    }

    // Draws the panels in order for a few frames (a corner panel learns its
    // size in the first) and returns where each was last drawn.
    std::map<std::string, PanelRect> draw(const std::vector<TestPanel>& panels) {
        std::map<std::string, PanelRect> rects;
        for (int frameIndex = 0; frameIndex < 3; ++frameIndex) {
            layer->beginFrame(InputSnapshot());
            for (const TestPanel& panel : panels) {
                if (PanelStyle::begin(panel.id, panel.anchor)) {
                    const std::string line(static_cast<size_t>(panel.width), '#');
                    for (int i = 0; i < panel.lines; ++i) {
                        PanelStyle::text(PanelStyle::TEXT, "%s", line.c_str());
                    }
                }
                rects[panel.id] = rectOfThisPanel();
                PanelStyle::end();
            }
            app->getRoot()->renderOneFrame();
        }
        return rects;
    }
};

TEST_P(PanelLayoutTest, ACornerPanelKeepsClearOfTheTopCentre) {
    const LayoutCase& c = GetParam();
    const auto rects = draw({c.centre, c.corner});
    const PanelRect& centre = rects.at(c.centre.id);
    const PanelRect& corner = rects.at(c.corner.id);
    EXPECT_FALSE(overlap(centre, corner));
    if (c.cornerMoves) {
        EXPECT_FLOAT_EQ(corner.top, centre.bottom + PanelStyle::GAP);
    } else {
        EXPECT_FLOAT_EQ(corner.top, PanelStyle::MARGIN);
    }
}

// The window is 1,024 pixels wide and a character 7: a 100-character line
// reaches under both top corners' panels, a 10-character one stays in the
// middle.
INSTANTIATE_TEST_SUITE_P(Layouts, PanelLayoutTest,
                         ::testing::Values(LayoutCase{"WideCentreMovesTheLeftPanel",
                                                      {"errors", PanelStyle::TOP_CENTRE, 100, 3},
                                                      {"help", PanelStyle::TOP_LEFT, 30, 12},
                                                      true},
                                           LayoutCase{"WideCentreMovesTheRightPanel",
                                                      {"errors", PanelStyle::TOP_CENTRE, 100, 3},
                                                      {"profiler", PanelStyle::TOP_RIGHT, 30, 6},
                                                      true},
                                           LayoutCase{"NarrowCentreLeavesTheLeftPanel",
                                                      {"status", PanelStyle::TOP_CENTRE, 10, 1},
                                                      {"help", PanelStyle::TOP_LEFT, 20, 12},
                                                      false},
                                           LayoutCase{"NarrowCentreLeavesTheRightPanel",
                                                      {"status", PanelStyle::TOP_CENTRE, 10, 1},
                                                      {"profiler", PanelStyle::TOP_RIGHT, 20, 6},
                                                      false}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             return info.param.name;
                         });

// Panels that stack in a corner stay stacked when the top centre pushes the
// first of them down: the second drops below the first's new bottom.
TEST_F(PanelLayoutTest, AStackInACornerMovesDownWhole) {
    std::map<std::string, PanelRect> rects;
    for (int frameIndex = 0; frameIndex < 3; ++frameIndex) {
        layer->beginFrame(InputSnapshot());
        PanelStyle::begin("errors", PanelStyle::TOP_CENTRE);
        for (int line = 0; line < 4; ++line) {
            PanelStyle::text(PanelStyle::TEXT, "%s", std::string(100, '#').c_str());
        }
        rects["errors"] = rectOfThisPanel();
        PanelStyle::end();
        PanelStyle::begin("recording", PanelStyle::TOP_RIGHT);
        PanelStyle::text(PanelStyle::TEXT, "REC  vostrel_20261216_223700.mp4  00:01.0  30 frames");
        rects["recording"] = rectOfThisPanel();
        PanelStyle::end();
        const float drop = rects["recording"].bottom + PanelStyle::GAP - PanelStyle::MARGIN;
        PanelStyle::begin("profiler", PanelStyle::TOP_RIGHT, false, PanelStyle::MARGIN, drop);
        PanelStyle::text(PanelStyle::TEXT, "%s", std::string(30, '#').c_str());
        rects["profiler"] = rectOfThisPanel();
        PanelStyle::end();
        app->getRoot()->renderOneFrame();
    }
    EXPECT_FALSE(overlap(rects["errors"], rects["recording"]));
    EXPECT_FALSE(overlap(rects["errors"], rects["profiler"]));
    EXPECT_FALSE(overlap(rects["recording"], rects["profiler"]));
    EXPECT_FLOAT_EQ(rects["profiler"].top, rects["recording"].bottom + PanelStyle::GAP);
}

}  // namespace
