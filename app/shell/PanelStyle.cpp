/*
 * Gives every ImGui panel one style and one anchored position, and keeps top-corner panels from
 * covering the top-centre panels. Between begin() and end() two pieces of file-level state are
 * kept: the current panel's id and anchor, and each panel's last size. end() also widens this
 * frame's top-centre bounds. A later top-corner begin() in the same frame uses those bounds to
 * push its panel down. So a corner panel only avoids centre panels drawn earlier in the frame, and
 * only once it has a recorded size from a previous frame.
 */
#include "app/shell/PanelStyle.h"

#include <imgui.h>

#include <algorithm>
#include <cstdarg>
#include <string>
#include <unordered_map>

namespace {

// What the top centre panels of the current frame cover, as far as the
// corner panels need to know.
struct TopCentre {
    // A frame number of -1 means no frame seen yet, so the first lookup resets the record.
    int frame = -1;
    bool used = false;
    float left = 0.0F;
    float right = 0.0F;
    float bottom = 0.0F;
};

TopCentre topCentre;
// The panel between begin() and end(), and each panel's size when it was
// last drawn: a corner panel is placed before ImGui sizes it anew.
std::string currentId;
PanelStyle::Anchor currentAnchor = PanelStyle::TOP_LEFT;
// Keyed by panel id and never pruned; a panel's first frame has no size and gets no avoidance.
std::unordered_map<std::string, ImVec2> lastSizes;

TopCentre& topCentreOfThisFrame() {
    // The record is rebuilt whenever ImGui's frame count moves on, so bounds never leak into the
    // next frame.
    if (topCentre.frame != ImGui::GetFrameCount()) {
        topCentre = TopCentre{};
        topCentre.frame = ImGui::GetFrameCount();
    }
    return topCentre;
}

// The drop that keeps a top corner panel clear of the top centre's panels.
float dropBelowTopCentre(const char* id, PanelStyle::Anchor anchor, float margin, float drop) {
    const TopCentre& centre = topCentreOfThisFrame();
    const auto size = lastSizes.find(id);
    // Without a centre panel this frame, or a recorded size for this panel, the caller's drop
    // stands.
    if (!centre.used || size == lastSizes.end()) {
        return drop;
    }
    const float width = ImGui::GetIO().DisplaySize.x;
    const float left = anchor == PanelStyle::TOP_LEFT ? margin : width - margin - size->second.x;
    const float right = left + size->second.x;
    // Example: width 1280, margin 8, right panel 200 wide spans 1072 to 1272; a centre ending at
    // 780 leaves 1072 >= 786, so the drop is kept.
    const bool besideIt =
        right + PanelStyle::GAP <= centre.left || left >= centre.right + PanelStyle::GAP;
    const bool belowIt = margin + drop >= centre.bottom + PanelStyle::GAP;
    if (besideIt || belowIt) {
        return drop;
    }
    // Example: centre bottom 40, gap 6, margin 8 gives drop 38, putting the panel's top at 46.
    return centre.bottom + PanelStyle::GAP - margin;
}

// Where the anchor puts a panel: the window point and the panel's own pivot.
void placeAt(PanelStyle::Anchor anchor, float margin, float drop) {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    ImVec2 point(margin, margin);
    ImVec2 pivot(0.0F, 0.0F);
    switch (anchor) {
        case PanelStyle::TOP_LEFT:
            break;
        case PanelStyle::TOP_CENTRE:
            point = ImVec2(size.x * 0.5F, margin);
            pivot = ImVec2(0.5F, 0.0F);
            break;
        case PanelStyle::TOP_RIGHT:
            point = ImVec2(size.x - margin, margin);
            pivot = ImVec2(1.0F, 0.0F);
            break;
        case PanelStyle::CENTRE:
            point = ImVec2(size.x * 0.5F, size.y * 0.5F);
            pivot = ImVec2(0.5F, 0.5F);
            break;
        case PanelStyle::BOTTOM_LEFT:
            point = ImVec2(margin, size.y - margin);
            pivot = ImVec2(0.0F, 1.0F);
            break;
        case PanelStyle::BOTTOM_RIGHT:
            point = ImVec2(size.x - margin, size.y - margin);
            pivot = ImVec2(1.0F, 1.0F);
            break;
    }
    // The drop pushes top anchors down and bottom anchors up; CENTRE ignores it.
    point.y += pivot.y < 0.5F ? drop : (pivot.y > 0.5F ? -drop : 0.0F);
    // The position is set each frame with ImGuiCond_Always, so panels follow window resizes.
    ImGui::SetNextWindowPos(point, ImGuiCond_Always, pivot);
}

}  // namespace

void PanelStyle::apply() {
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 4.0F;
    style.WindowBorderSize = 0.0F;
    style.WindowPadding = ImVec2(10.0F, 6.0F);
    style.ItemSpacing = ImVec2(8.0F, 3.0F);
    style.Colors[ImGuiCol_WindowBg] = ImVec4(0.05F, 0.05F, 0.07F, 0.72F);
    style.Colors[ImGuiCol_Text] = ImGui::ColorConvertU32ToFloat4(TEXT);
    style.Colors[ImGuiCol_TextDisabled] = ImGui::ColorConvertU32ToFloat4(DIM);
    style.Colors[ImGuiCol_PlotLines] = ImGui::ColorConvertU32ToFloat4(ACCENT);
    style.Colors[ImGuiCol_PlotHistogram] = ImGui::ColorConvertU32ToFloat4(ACCENT);
}

bool PanelStyle::begin(const char* id, Anchor anchor, bool interactive, float margin, float drop) {
    // Only top corners are moved; other anchors keep their drop.
    if (anchor == TOP_LEFT || anchor == TOP_RIGHT) {
        drop = dropBelowTopCentre(id, anchor, margin, drop);
    }
    currentId = id;
    currentAnchor = anchor;
    placeAt(anchor, margin, drop);
    // The panel is sized to its contents, cannot be moved or resized, and no settings are saved
    // for it.
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                             ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoSavedSettings |
                             ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    if (!interactive) {
        flags |= ImGuiWindowFlags_NoInputs;
    }
    return ImGui::Begin(id, nullptr, flags);
}

void PanelStyle::end() {
    const ImVec2 position = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    lastSizes[currentId] = size;
    if (currentAnchor == TOP_CENTRE) {
        TopCentre& centre = topCentreOfThisFrame();
        // The first centre panel sets both edges directly; later ones widen them.
        centre.left = centre.used ? std::min(centre.left, position.x) : position.x;
        centre.right =
            centre.used ? std::max(centre.right, position.x + size.x) : position.x + size.x;
        centre.bottom = std::max(centre.bottom, position.y + size.y);
        centre.used = true;
    }
    ImGui::End();
}

void PanelStyle::text(unsigned int colour, const char* format, ...) {
    // The colour is pushed around one printf-style line and popped again, so later text is
    // unaffected.
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    va_list args;
    va_start(args, format);
    ImGui::TextV(format, args);
    va_end(args);
    ImGui::PopStyleColor();
}
