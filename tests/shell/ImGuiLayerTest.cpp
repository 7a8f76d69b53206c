// The ImGui layer draws panels over the real window, in the shared style, only
// while it is visible, and leaves the mouse to looking around unless the
// cursor is free.
#include <Ogre.h>
#include <OgreOverlay.h>
#include <OgreOverlayManager.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>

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

}  // namespace
