/*
 * Keeps a rolling history of per-frame timings in five series and draws them as text lines and
 * graphs. Each frame needs addPhysics first, which resets the pending Sample and fills its three
 * physics times, then addEntityTime, then addRenderTime. addRenderTime writes all five values into
 * the ring at next and advances it. count grows up to HISTORY and stays there. latest and largest
 * read the ring by age through valueAt.
 */
#include "app/demo/views/ProfilerPanel.h"

#include <imgui.h>

#include <algorithm>

#include "app/shell/PanelStyle.h"

namespace {

constexpr double MS_PER_NS = 1e-6;
constexpr float GRAPH_WIDTH = 300.0F;
constexpr float GRAPH_HEIGHT = 30.0F;

struct SeriesLook {
    const char* name;
    unsigned int colour;
};

// Colours as 0xAABBGGRR.
constexpr SeriesLook LOOKS[ProfilerPanel::SERIES_COUNT] = {
    {"collision", 0xFF4080FFU},  // orange
    {"solver", 0xFF40C0FFU},     // amber
    {"layer", 0xFF60E060U},      // green
    {"entities", 0xFFFFB060U},   // blue
    {"rendering", 0xFFE080E0U},  // violet
};

// 2,500,000 ns gives 2.5 ms. The product is formed in double before it is narrowed to float.
float milliseconds(std::int64_t nanoseconds) {
    return static_cast<float>(static_cast<double>(nanoseconds) * MS_PER_NS);
}

}  // namespace

void ProfilerPanel::addPhysics(const pelk::StepStatistics& advance) {
    physics = advance;
    // Resetting clears the entity and rendering times of the previous frame, so a skipped call
    // records zero rather than a stale value.
    current = Sample();
    current.collision = milliseconds(advance.collisionNanoseconds);
    current.solver = milliseconds(advance.solverNanoseconds);
    current.layer = milliseconds(advance.layerNanoseconds);
}

void ProfilerPanel::addEntityTime(double seconds) {
    current.entities = static_cast<float>(seconds * 1000.0);
}

void ProfilerPanel::addRenderTime(double seconds) {
    current.rendering = static_cast<float>(seconds * 1000.0);
    const float frame[SERIES_COUNT] = {current.collision, current.solver, current.layer,
                                       current.entities, current.rendering};
    for (int s = 0; s < SERIES_COUNT; ++s) {
        values[s][next] = frame[s];
    }
    next = (next + 1) % HISTORY;
    count = std::min(count + 1, HISTORY);
}

float ProfilerPanel::valueAt(Series series, size_t age) const {
    // Age 0 is the newest value: with next at 3, age 0 reads slot 2 and age 1 reads slot 1. Adding
    // HISTORY keeps the unsigned index from wrapping below zero before the modulo.
    return values[series][(next + HISTORY - 1 - age) % HISTORY];
}

float ProfilerPanel::latest(Series series) const {
    // Before the first addRenderTime there is no newest sample, so the result is 0.
    return count == 0 ? 0.0F : valueAt(series, 0);
}

float ProfilerPanel::largest(Series series) const {
    float most = 0.0F;
    // Only the count recorded ages are scanned, so slots not yet written never count.
    for (size_t age = 0; age < count; ++age) {
        most = std::max(most, valueAt(series, age));
    }
    return most;
}

void ProfilerPanel::draw(float drop) const {
    if (PanelStyle::begin("profiler", PanelStyle::TOP_RIGHT, false, 8.0F, drop)) {
        // The headline total covers the newest physics sample only, without entity or rendering
        // time.
        const float total = latest(COLLISION) + latest(SOLVER) + latest(LAYER);
        PanelStyle::text(PanelStyle::ACCENT, "Profiler  physics %.3f ms in %zu step%s", total,
                         physics.steps, physics.steps == 1 ? "" : "s");
        for (int s = 0; s < SERIES_COUNT; ++s) {
            const auto series = static_cast<Series>(s);
            // Each graph to its own largest value: rendering can take a
            // thousand times what the physics takes.
            const float top = std::max(largest(series), 0.001F);
            PanelStyle::text(LOOKS[s].colour, "%-9s %7.3f ms   max %7.3f", LOOKS[s].name,
                             latest(series), largest(series));
            // Oldest first: the ring is read from its next slot on.
            const size_t offset = count < HISTORY ? 0 : next;
            ImGui::PushStyleColor(ImGuiCol_PlotLines, LOOKS[s].colour);
            // PushID keeps apart the five graphs, which all share the same empty label.
            ImGui::PushID(s);
            ImGui::PlotLines("", values[s].data(), static_cast<int>(count),
                             static_cast<int>(offset), nullptr, 0.0F, top,
                             ImVec2(GRAPH_WIDTH, GRAPH_HEIGHT));
            ImGui::PopID();
            ImGui::PopStyleColor();
        }
        PanelStyle::text(PanelStyle::TEXT, "solids  %zu awake  %zu asleep  %zu static",
                         physics.awakeSolids, physics.sleepingSolids, physics.staticSolids);
        PanelStyle::text(PanelStyle::TEXT, "contacts  %zu made  %zu resting", physics.contacts,
                         physics.restingContacts);
        PanelStyle::text(PanelStyle::TEXT, "joints  %zu   motors  %zu", physics.joints,
                         physics.motors);
    }
    PanelStyle::end();
}
