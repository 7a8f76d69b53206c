/*
 * Shows every key of the program in a two-column ImGui table and, below a separator, the sandbox's
 * pause, time-scale and recording state. KEYS is the only source of rows. keys() hands the array
 * out with its length, so the drawn table and any other reader of the keys see the same order.
 * stateText() builds the state lines, and draw() prints them unchanged in the dim colour.
 */
#include "app/demo/views/HelpPanel.h"

#include <imgui.h>

#include <cstdio>
#include <iterator>

#include "app/shell/PanelStyle.h"

namespace {

// Each row is a key label and its action. Rows appear on screen in this order, and adding a row
// needs no other change because keys() counts the array.
const HelpPanel::Key KEYS[] = {
    {"W A S D", "walk"},
    {"mouse", "look around"},
    {"left button", "hold: carry the object in front on a spring"},
    {"1", "every flammable object falls"},
    {"2", "blow the flammable objects away"},
    {"Space", "pause or resume the whole world"},
    {"N", "while paused: one physics step"},
    {"[  ]", "time slower / faster (1/16 to 4)"},
    {"Left  Right", "while paused: a recorded step back / forward"},
    {"Backspace", "reset: the scene as it was loaded"},
    {"F5", "read the blueprint again, then reset"},
    {"Enter", "dismiss the blueprint's errors"},
    {"H", "this help"},
    {"C", "contact points"},
    {"J", "joints: anchors, axes, limits"},
    {"B", "shapes and bounds as the physics sees them"},
    {"G", "profiler"},
    {"I", "inspector: the solid in the middle of the view"},
    {"V", "record a video; again to stop"},
    {"drop a file", "open that blueprint file"},
    {"Tab", "palette: what Q and T make, its size, material, static"},
    {"Q", "place the palette's item 3 m ahead (a crate at first)"},
    {"T", "throw the palette's item along the view"},
    {"right button", "select the solid under the cross; empty space: none"},
    {"Delete", "delete the selected solid and its joints"},
    {"K", "the selected solid static where it stands, or dynamic"},
    {"Ctrl+Z  Ctrl+Y", "undo / redo an edit"},
    {"I with a selection", "its panel (top right): move, turn, static, material"},
    {"Tab, left button", "on an arrow: move along it; on a ring: turn (Shift snaps)"},
    {"Ctrl+S", "save the world into its file"},
    {"F", "statistics panel"},
    {"Print Screen", "screenshot"},
    {"R", "detail level: solid, wireframe, points"},
    {"P", "camera position"},
    {"Escape", "quit"},
};

// Two decimals and a unit: 1.5 becomes "1.50 s". snprintf never writes past the 32 bytes and cuts
// the text if it would run longer.
std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", value);
    return text;
}

}  // namespace

const HelpPanel::Key* HelpPanel::keys(int& count) {
    // std::size takes the element count from the array's type, so the count follows KEYS as rows
    // are added or removed.
    count = static_cast<int>(std::size(KEYS));
    return KEYS;
}

std::string HelpPanel::stateText(const State& state) {
    std::string text = state.paused ? "paused" : "running";
    // timeScale is already text and is appended as given: paused with "×1" gives "paused, time
    // ×1".
    text += ", time " + state.timeScale + "\n";
    text += "recording: " + seconds(state.recordedSeconds) + " of the last " +
            seconds(state.historySeconds);
    // With 3.2 s recorded of 10 s and the budget hit, this gives "recording: 3.20 s of the last
    // 10.00 s (all that its memory holds)".
    if (state.historyLimited) {
        text += " (all that its memory holds)";
    }
    // The rewind line appears only while stepping back. At 0 the state is two lines.
    if (state.rewoundSeconds > 0.0) {
        text += "\nshowing the step " + seconds(state.rewoundSeconds) + " back";
    }
    return text;
}

void HelpPanel::draw(const State& state) {
    if (PanelStyle::begin("help", PanelStyle::TOP_LEFT)) {
        PanelStyle::text(PanelStyle::ACCENT, "Keys");
        // Rows are added and EndTable is called only when BeginTable returned true.
        if (ImGui::BeginTable("keys", 2)) {
            int count = 0;
            const Key* rows = keys(count);
            for (int i = 0; i < count; ++i) {
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                PanelStyle::text(PanelStyle::WARNING, "%s", rows[i].key);
                ImGui::TableNextColumn();
                PanelStyle::text(PanelStyle::TEXT, "%s", rows[i].action);
            }
            ImGui::EndTable();
        }
        ImGui::Separator();
        PanelStyle::text(PanelStyle::DIM, "%s", stateText(state).c_str());
    }
    PanelStyle::end();
}
