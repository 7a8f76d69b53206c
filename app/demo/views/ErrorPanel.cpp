#include "app/demo/views/ErrorPanel.h"

#include <imgui.h>

#include <utility>

#include "app/shell/PanelStyle.h"

namespace {

// Long messages wrap at this width (pixels), well inside the smallest window.
constexpr float WRAP_WIDTH = 620.0F;
constexpr const char* FOOTER = "Enter: dismiss    F5: read the file again";

}  // namespace

ErrorPanel::Entry ErrorPanel::entryOf(const pelk::LogRecord& record) {
    Entry entry;
    entry.where = record.origin;
    entry.text = record.text;
    entry.isError = record.severity == pelk::LOG_ERROR;
    return entry;
}

void ErrorPanel::show(std::string newHeadline, std::string newFile,
                      const std::vector<pelk::LogRecord>& records) {
    headline = std::move(newHeadline);
    file = std::move(newFile);
    entries.clear();
    for (const pelk::LogRecord& record : records) {
        entries.push_back(entryOf(record));
    }
    visible = true;
}

void ErrorPanel::dismiss() {
    visible = false;
    entries.clear();
}

std::string ErrorPanel::text() const {
    std::string text = headline + "\n" + file + "\n";
    for (size_t i = 0; i < entries.size() && i < MAX_SHOWN; ++i) {
        const Entry& entry = entries[i];
        text +=
            (entry.isError ? "Error in " : "Warning in ") + entry.where + ": " + entry.text + "\n";
    }
    if (entries.size() > MAX_SHOWN) {
        text += "and " + std::to_string(entries.size() - MAX_SHOWN) + " more on standard output\n";
    }
    return text + FOOTER;
}

void ErrorPanel::draw(float top) const {
    if (!visible) {
        return;
    }
    if (PanelStyle::begin("blueprint errors", PanelStyle::TOP_CENTRE, false, top)) {
        ImGui::PushTextWrapPos(WRAP_WIDTH);
        PanelStyle::text(PanelStyle::ALERT, "%s", headline.c_str());
        PanelStyle::text(PanelStyle::DIM, "%s", file.c_str());
        for (size_t i = 0; i < entries.size() && i < MAX_SHOWN; ++i) {
            const Entry& entry = entries[i];
            PanelStyle::text(entry.isError ? PanelStyle::ALERT : PanelStyle::WARNING, "%s",
                             entry.isError ? "Error in" : "Warning in");
            ImGui::SameLine();
            PanelStyle::text(PanelStyle::DIM, "%s:", entry.where.c_str());
            ImGui::SameLine();
            PanelStyle::text(PanelStyle::TEXT, "%s", entry.text.c_str());
        }
        if (entries.size() > MAX_SHOWN) {
            PanelStyle::text(PanelStyle::DIM, "and %zu more on standard output",
                             entries.size() - MAX_SHOWN);
        }
        PanelStyle::text(PanelStyle::DIM, "%s", FOOTER);
        ImGui::PopTextWrapPos();
    }
    PanelStyle::end();
}
