#include "app/shell/ImGuiLayer.h"

#include <OgreImGuiOverlay.h>
#include <OgreMaterialManager.h>
#include <OgreOverlayManager.h>
#include <OgreTextureManager.h>
#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>

#include "app/shell/InputKey.h"
#include "app/shell/PanelStyle.h"

namespace {

// Above the statistics panel.
constexpr unsigned short OVERLAY_Z_ORDER = 300;
// What the overlay creates in the engine when it is first shown.
constexpr const char* FONT_TEXTURE_NAME = "ImGui/FontTex";
constexpr const char* MATERIAL_NAME = "ImGui/material";

struct KeyBinding {
    ImGuiKey_ imgui;
    int key;
};

// ImGui 1.86 reads its navigation and editing keys from KeysDown, indexed by
// our own key codes through its key map.
constexpr KeyBinding KEY_BINDINGS[] = {
    {ImGuiKey_Tab, KC_TAB},
    {ImGuiKey_LeftArrow, KC_LEFT},
    {ImGuiKey_RightArrow, KC_RIGHT},
    {ImGuiKey_UpArrow, KC_UP},
    {ImGuiKey_DownArrow, KC_DOWN},
    {ImGuiKey_PageUp, KC_PGUP},
    {ImGuiKey_PageDown, KC_PGDOWN},
    {ImGuiKey_Home, KC_HOME},
    {ImGuiKey_End, KC_END},
    {ImGuiKey_Insert, KC_INSERT},
    {ImGuiKey_Delete, KC_DELETE},
    {ImGuiKey_Backspace, KC_BACK},
    {ImGuiKey_Space, KC_SPACE},
    {ImGuiKey_Enter, KC_RETURN},
    {ImGuiKey_Escape, KC_ESCAPE},
    {ImGuiKey_KeyPadEnter, KC_NUMPADENTER},
    {ImGuiKey_A, KC_A},
    {ImGuiKey_C, KC_C},
    {ImGuiKey_V, KC_V},
    {ImGuiKey_X, KC_X},
    {ImGuiKey_Y, KC_Y},
    {ImGuiKey_Z, KC_Z},
};

}  // namespace

ImGuiLayer::ImGuiLayer() {
    // The overlay creates the ImGui context; the overlay manager owns it.
    overlay = new Ogre::ImGuiOverlay();
    overlay->setZOrder(OVERLAY_Z_ORDER);
    Ogre::OverlayManager::getSingleton().addOverlay(overlay);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini written beside the program
    io.LogFilename = nullptr;
    for (const KeyBinding& binding : KEY_BINDINGS) {
        io.KeyMap[binding.imgui] = binding.key;
    }
    PanelStyle::apply();
    overlay->show();
}

ImGuiLayer::~ImGuiLayer() {
    if (cursorFree) {
        setCursorFree(false);
    }
    // The overlay manager deletes the overlay, and with it the ImGui context.
    // Its font texture and material stay with the engine; they go too, so that
    // a later layer can make its own.
    Ogre::OverlayManager::getSingleton().destroy(overlay);
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    if (textures.resourceExists(FONT_TEXTURE_NAME)) {
        textures.remove(FONT_TEXTURE_NAME);
    }
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    if (materials.resourceExists(MATERIAL_NAME)) {
        materials.remove(MATERIAL_NAME);
    }
}

void ImGuiLayer::beginFrame(const InputSnapshot& input) {
    // A frame that was never rendered (the layer hidden, or a frame ended
    // early) is closed here, as ImGui needs every frame ended.
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (context != nullptr && context->WithinFrameScope) {
        ImGui::EndFrame();
    }
    ImGuiIO& io = ImGui::GetIO();
    if (cursorFree) {
        io.MousePos =
            ImVec2(static_cast<float>(input.getMouseX()), static_cast<float>(input.getMouseY()));
        io.MouseDown[0] = input.isButtonDown(MB_LEFT);
        io.MouseDown[1] = input.isButtonDown(MB_RIGHT);
        io.MouseDown[2] = input.isButtonDown(MB_MIDDLE);
        io.MouseWheel = static_cast<float>(input.getWheel());
    } else {
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        io.MouseDown[0] = io.MouseDown[1] = io.MouseDown[2] = false;
        io.MouseWheel = 0.0F;
    }
    for (const KeyBinding& binding : KEY_BINDINGS) {
        io.KeysDown[binding.key] = input.isKeyDown(binding.key);
    }
    io.KeyCtrl = input.isKeyDown(KC_LCONTROL) || input.isKeyDown(KC_RCONTROL);
    io.KeyShift = input.isKeyDown(KC_LSHIFT) || input.isKeyDown(KC_RSHIFT);
    Ogre::ImGuiOverlay::NewFrame();
    // NewFrame sets the modifiers it knows of; ours win.
    io.KeyAlt = input.isKeyDown(KC_LMENU) || input.isKeyDown(KC_RMENU);
}

void ImGuiLayer::setCursorFree(bool free) {
    cursorFree = free;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_SetRelativeMouseMode(free ? SDL_FALSE : SDL_TRUE);
    }
}

bool ImGuiLayer::wantsMouse() const {
    return cursorFree && ImGui::GetIO().WantCaptureMouse;
}

bool ImGuiLayer::wantsKeyboard() const {
    return ImGui::GetIO().WantCaptureKeyboard;
}

void ImGuiLayer::setVisible(bool visible) {
    if (visible) {
        overlay->show();
    } else {
        overlay->hide();
    }
}

bool ImGuiLayer::isVisible() const {
    return overlay->isVisible();
}
