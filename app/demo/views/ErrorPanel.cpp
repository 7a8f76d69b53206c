/*
 * Keeps the latest blueprint failure (a headline, the file and a copy of its findings) and shows
 * it two ways: text() builds it as a string and draw() paints the same lines with ImGui in
 * PanelStyle colours. show() replaces everything and makes the panel visible. dismiss() hides it
 * and drops the findings but leaves the headline and file. Both renderers share placeOf and wordOf
 * and list at most MAX_SHOWN findings, then the count of the rest and the footer.
 */
#include "app/demo/views/ErrorPanel.h"

#include <imgui.h>

#include <utility>

#include "app/shell/PanelStyle.h"

namespace {

// Long messages wrap at this width (pixels), well inside the smallest window.
constexpr float WRAP_WIDTH = 620.0F;
constexpr const char* FOOTER = "Enter: dismiss    F5: read the file again";

// "file:line:column: ", as `pelk check` begins its lines; empty for a
// finding that names no file.
std::string placeOf(const pelk::Diagnostic& d) {
    // A finding with no file gets no place, even if it has a line number.
    if (d.file.empty()) {
        return "";
    }
    std::string place = d.file;
    if (d.line > 0) {
        place += ":" + std::to_string(d.line);
        if (d.column > 0) {
            place += ":" + std::to_string(d.column);
        }
    }
    return place + ": ";
}

// A fatal finding is an error there, as in `pelk check`.
const char* wordOf(const pelk::Diagnostic& d) {
    // Any severity other than DIAGNOSTIC_WARNING reads as an error.
    return d.severity == pelk::DIAGNOSTIC_WARNING ? "warning: " : "error: ";
}

}  // namespace

void ErrorPanel::show(std::string newHeadline, std::string newFile,
                      const std::vector<pelk::Diagnostic>& newFindings) {
    headline = std::move(newHeadline);
    file = std::move(newFile);
    // The findings are copied, so the panel keeps them after the caller's vector is gone.
    findings = newFindings;
    visible = true;
}

void ErrorPanel::dismiss() {
    visible = false;
    findings.clear();
}

std::string ErrorPanel::text() const {
    std::string text = headline + "\n" + file + "\n";
    // With 11 findings and MAX_SHOWN at 8, findings 0 to 7 are listed and the tail adds "and 3
    // more: pelk check FILE".
    for (size_t i = 0; i < findings.size() && i < MAX_SHOWN; ++i) {
        const pelk::Diagnostic& d = findings[i];
        text += placeOf(d) + wordOf(d) + d.message + "\n";
        if (!d.elementPath.empty()) {
            text += "  " + d.elementPath + "\n";
        }
    }
    if (findings.size() > MAX_SHOWN) {
        text += "and " + std::to_string(findings.size() - MAX_SHOWN) + " more: pelk check " + file +
                "\n";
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
        for (size_t i = 0; i < findings.size() && i < MAX_SHOWN; ++i) {
            const pelk::Diagnostic& d = findings[i];
            const std::string place = placeOf(d);
            if (!place.empty()) {
                PanelStyle::text(PanelStyle::DIM, "%s", place.c_str());
                // Zero spacing joins the place, the severity word and the message into one line,
                // as text() writes them.
                ImGui::SameLine(0.0F, 0.0F);
            }
            const bool warning = d.severity == pelk::DIAGNOSTIC_WARNING;
            PanelStyle::text(warning ? PanelStyle::WARNING : PanelStyle::ALERT, "%s", wordOf(d));
            ImGui::SameLine(0.0F, 0.0F);
            PanelStyle::text(PanelStyle::TEXT, "%s", d.message.c_str());
            if (!d.elementPath.empty()) {
                PanelStyle::text(PanelStyle::DIM, "  %s", d.elementPath.c_str());
            }
        }
        if (findings.size() > MAX_SHOWN) {
            PanelStyle::text(PanelStyle::DIM, "and %zu more: pelk check %s",
                             findings.size() - MAX_SHOWN, file.c_str());
        }
        PanelStyle::text(PanelStyle::DIM, "%s", FOOTER);
        ImGui::PopTextWrapPos();
    }
    // Called whether begin() returned true or false; only the contents are skipped when it is
    // false.
    PanelStyle::end();
}
