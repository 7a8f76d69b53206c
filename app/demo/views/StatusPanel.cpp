/*
 * Builds the status line from a StatusPanel::Line. partsOf turns the line's fields into coloured
 * pieces in a fixed order, text joins their words with SEPARATOR, and draw prints the same pieces
 * on one row in a top-centre panel. isShown decides whether the panel appears at all.
 */
#include "app/demo/views/StatusPanel.h"

#include <imgui.h>

#include <cstdio>
#include <vector>

#include "app/shell/PanelStyle.h"

namespace {

constexpr const char* SEPARATOR = " \xC2\xB7 ";  // a middle dot between the parts

std::string fixed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Only exactly 1 takes the singular: counted(1, "joint", "joints") gives "1 joint", and 2 gives "2
// joints".
std::string counted(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Empty when nothing is gone. Otherwise the first part gets the lead-in and later parts a comma: 1
// joint and 3 fires give "gone since then: 1 joint, 3 fires".
std::string goneText(const StatusPanel::Line& line) {
    std::vector<std::string> parts;
    if (line.jointsGone > 0) {
        parts.push_back(counted(line.jointsGone, "joint", "joints"));
    }
    if (line.solidsGone > 0) {
        parts.push_back(counted(line.solidsGone, "solid", "solids"));
    }
    if (line.firesGone > 0) {
        parts.push_back(counted(line.firesGone, "fire", "fires"));
    }
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "gone since then: " : ", ") + part;
    }
    return text;
}

struct Part {
    unsigned int colour;
    std::string text;
};

std::vector<Part> partsOf(const StatusPanel::Line& line) {
    std::vector<Part> parts;
    if (!line.notice.empty()) {
        parts.push_back({PanelStyle::WARNING, line.notice});
    }
    if (line.paused) {
        parts.push_back({PanelStyle::ACCENT, "PAUSED"});
    }
    parts.push_back({PanelStyle::TEXT, "step " + std::to_string(line.steps)});
    parts.push_back({PanelStyle::TEXT, fixed(line.seconds) + " s"});
    if (!line.timeScale.empty()) {
        parts.push_back({PanelStyle::WARNING, "time " + line.timeScale});
    }
    if (line.rewound > 0.0) {
        parts.push_back({PanelStyle::ACCENT, "rewound " + fixed(line.rewound) + " s"});
    }
    const std::string gone = goneText(line);
    if (!gone.empty()) {
        parts.push_back({PanelStyle::ALERT, gone});
    }
    if (line.solidsPlaced > 0) {
        parts.push_back({PanelStyle::ACCENT, "placed since then and kept: " +
                                                 counted(line.solidsPlaced, "solid", "solids")});
    }
    if (!line.message.empty()) {
        parts.push_back({PanelStyle::TEXT, line.message});
    }
    return parts;
}

}  // namespace

// The gone and placed counts are not checked here, so they appear only alongside one of these
// fields.
bool StatusPanel::isShown(const Line& line) {
    return line.paused || !line.timeScale.empty() || line.rewound > 0.0 || !line.notice.empty() ||
           !line.message.empty();
}

std::string StatusPanel::text(const Line& line) {
    std::string text;
    for (const Part& part : partsOf(line)) {
        text += (text.empty() ? "" : SEPARATOR) + part.text;
    }
    return text;
}

float StatusPanel::draw(const Line& line) {
    if (!isShown(line)) {
        return 0.0F;
    }
    float bottom = 0.0F;
    if (PanelStyle::begin("status line", PanelStyle::TOP_CENTRE)) {
        bool first = true;
        for (const Part& part : partsOf(line)) {
            if (!first) {
                // Zero spacing on both sides leaves only the separator's own spaces between parts,
                // so the drawn row reads the same as text().
                ImGui::SameLine(0.0F, 0.0F);
                PanelStyle::text(PanelStyle::DIM, "%s", SEPARATOR);
                ImGui::SameLine(0.0F, 0.0F);
            }
            PanelStyle::text(part.colour, "%s", part.text.c_str());
            first = false;
        }
        // Read while the begun window is current; when begin returns false, bottom stays 0, the
        // same as a hidden line.
        bottom = ImGui::GetWindowPos().y + ImGui::GetWindowHeight();
    }
    PanelStyle::end();
    return bottom;
}
