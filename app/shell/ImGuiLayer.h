#pragma once

#include "app/shell/InputSnapshot.h"

namespace Ogre {
class ImGuiOverlay;
}  // namespace Ogre

// Dear ImGui panels over the rendered scene, through the engine's own ImGui
// overlay. Create it once the engine runs (after the resources are set up)
// and call beginFrame once per frame before any panel is drawn; the overlay
// draws what the frame's panels made when the frame is rendered.
//
// The programs keep the mouse for looking around (relative mouse mode), so
// ImGui sees the pointer only while the cursor is free (setCursorFree). Its
// windows take mouse and keyboard only when they want them (wantsMouse,
// wantsKeyboard); otherwise the playground's controls work as before.
class ImGuiLayer {
public:
    ImGuiLayer();
    ~ImGuiLayer();
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    // Hands the frame's input to ImGui and starts its frame.
    void beginFrame(const InputSnapshot& input);

    // Shows the pointer and gives it to ImGui (true), or hides it and gives
    // the mouse back to looking around (false).
    void setCursorFree(bool free);
    bool isCursorFree() const { return cursorFree; }

    // Whether an ImGui window wants this frame's mouse or keyboard input.
    bool wantsMouse() const;
    bool wantsKeyboard() const;

    // Hides or shows everything drawn through the layer (a recording that
    // must not contain the panels, for one).
    void setVisible(bool visible);
    bool isVisible() const;

private:
    Ogre::ImGuiOverlay* overlay = nullptr;
    bool cursorFree = false;
    bool frameBegun = false;
};
