/*
 * Finds the solid at the centre of the view and turns it into coloured text lines. pick() casts
 * rays through the simulator and steps past one solid to ignore. describe() reads the chosen
 * solid's motion, position, first shapes and materials, and every joint that touches it, into Line
 * records. draw() prints those lines and a cross marking the aim. Solid names come from the
 * PhysicalEntity kept as a solid's user data. Joint names come from the map given to
 * setJointNames, and a joint missing from that map shows as "(unnamed)".
 */
#include "app/demo/views/InspectorPanel.h"

#include <imgui.h>

#include <cmath>
#include <cstdio>

#include "app/demo/scene/PhysicalEntity.h"
#include "app/shell/PanelStyle.h"
#include "pelk/blueprint/ShapeData.h"
#include "pelk/joints/Joint.h"
#include "pelk/world/RayHit.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {

// Rays cast again past the ignored solid's surface, a few times at most.
constexpr int MAX_PASSES = 4;
// Added past a hit on the ignored solid, so the next ray starts just beyond that surface instead
// of meeting it again at distance zero.
constexpr float STEP_PAST = 1e-3F;
constexpr size_t MAX_SHAPES_LISTED = 4;
constexpr float CROSS_SIZE = 8.0F;

// printf-style formatting into a string. Output longer than 255 characters is cut by snprintf.
template <typename... Values>
std::string format(const char* pattern, Values... values) {
    char text[256];
    std::snprintf(text, sizeof(text), pattern, values...);
    return text;
}

// Values as the panel prints them: no "-0.00" for a value that rounds to 0.
double tidy(double value, double unit) {
    // Rounds to a multiple of unit, and adding 0.0 turns a negative zero positive: -0.004 with
    // unit 0.01 rounds to -0.0, which becomes 0.0 and prints "0.00".
    return std::round(value / unit) * unit + 0.0;
}

std::string shapeText(const pelk::ShapeData& s) {
    switch (s.type) {
        case pelk::BOX_SHAPE:
            return format("box %.2f x %.2f x %.2f", tidy(s.dimensions.x, 0.01),
                          tidy(s.dimensions.y, 0.01), tidy(s.dimensions.z, 0.01));
        case pelk::SPHERE_SHAPE:
            return format("sphere radius %.2f", tidy(s.radius, 0.01));
        case pelk::CAPSULE_SHAPE:
            return format("capsule radius %.2f length %.2f", tidy(s.radius, 0.01),
                          tidy(s.length, 0.01));
        case pelk::PLANE_SHAPE:
            return format("plane %.2f %.2f %.2f %.2f", tidy(s.a, 0.01), tidy(s.b, 0.01),
                          tidy(s.c, 0.01), tidy(s.d, 0.01));
        case pelk::RAY_SHAPE:
            return format("ray length %.2f", tidy(s.length, 0.01));
    }
    // Reached only for a type value outside the cases above.
    return "shape";
}

std::string materialText(const pelk::Material& m) {
    return format("  solidness %.2f  friction %.2f  bounciness %.2f  density %.2f",
                  tidy(m.solidness, 0.01), tidy(m.friction, 0.01), tidy(m.bounciness, 0.01),
                  tidy(m.density, 0.01));
}

const char* kindName(pelk::JointType type) {
    switch (type) {
        case pelk::HINGE_JOINT:
            return "hinge";
        case pelk::UNIVERSAL_JOINT:
            return "universal joint";
        case pelk::BALL_JOINT:
            return "ball joint";
        case pelk::SLIDER_JOINT:
            return "slider";
        case pelk::HINGE2_JOINT:
            return "hinge-2";
        case pelk::FIXED_JOINT:
            return "fixed joint";
    }
    return "joint";
}

// Where the joint stands: the angle of its first axis, or how far it slid.
std::string jointState(pelk::Joint& joint) {
    // Sliders report a distance to a thousandth, fixed joints report nothing, and every other kind
    // reports its first axis angle to a tenth.
    switch (joint.getType()) {
        case pelk::SLIDER_JOINT:
            return format(", slid %.3f", tidy(joint.getSlideDistance(0), 0.001));
        case pelk::FIXED_JOINT:
            return std::string();
        default:
            return format(", %.1f deg", tidy(joint.getAngle(0), 0.1));
    }
}

}  // namespace

pelk::Solid* InspectorPanel::pick(pelk::Simulator& simulator, const pelk::Point3& origin,
                                  const pelk::Vec3& direction, const pelk::Solid* ignored) {
    const float norm = pelk::length(direction);
    // Written as a negated greater-than so that a NaN length is refused along with zero.
    if (!(norm > 0.0F)) {
        return nullptr;
    }
    const pelk::Vec3 d(direction.x / norm, direction.y / norm, direction.z / norm);
    pelk::Point3 from = origin;
    float left = REACH;
    // Each ray uses only what remains of REACH, so the whole search stays within REACH and casts
    // at most MAX_PASSES rays.
    for (int pass = 0; pass < MAX_PASSES && left > 0.0F; ++pass) {
        pelk::RayHit hit;
        simulator.castRay(from, d, left, hit);
        // A miss returns nullptr at once. With ignored null, any hit on the first pass is
        // returned.
        if (hit.solid == nullptr || hit.solid != ignored) {
            return hit.solid;
        }
        // The eye sits inside the player's body: look again from beyond
        // where the ray met it.
        const float travelled = hit.distance + STEP_PAST;
        from = pelk::Point3(from.x + d.x * travelled, from.y + d.y * travelled,
                            from.z + d.z * travelled);
        // With 100 left and a hit at 0.4, travelled is 0.401 and the next ray gets 99.599.
        left -= travelled;
    }
    // Reached when the passes or the reach run out while every ray met only the ignored solid.
    return nullptr;
}

std::string InspectorPanel::nameOf(const pelk::Solid* solid) {
    // The user data is read as a PhysicalEntity. A null solid, null user data or an empty name all
    // give "(unnamed)".
    const auto* entity =
        solid != nullptr ? static_cast<const PhysicalEntity*>(solid->getUserData()) : nullptr;
    if (entity == nullptr || entity->getName().empty()) {
        return "(unnamed)";
    }
    return entity->getName();
}

std::string InspectorPanel::jointName(const pelk::Joint* joint) const {
    const auto found = jointNames.find(joint);
    return found != jointNames.end() ? found->second : std::string("(unnamed)");
}

std::vector<InspectorPanel::Line> InspectorPanel::describe(const pelk::Simulator& simulator,
                                                           const pelk::Solid* solid) const {
    std::vector<Line> lines;
    if (solid == nullptr) {
        lines.push_back({PanelStyle::DIM, "Inspector: nothing at the centre of the view"});
        return lines;
    }
    lines.push_back({PanelStyle::ACCENT, "Inspector: " + nameOf(solid)});
    if (solid->isStatic()) {
        lines.push_back({PanelStyle::TEXT, "static"});
    } else {
        // Only dynamic solids get mass, sleep state and velocity lines; a static solid gets a
        // single "static" line.
        lines.push_back({PanelStyle::TEXT,
                         format("dynamic, %s, mass %.3f", solid->isAsleep() ? "asleep" : "awake",
                                tidy(solid->getMass(), 0.001))});
        const pelk::Vec3 v = solid->getWorldLinearVelocity();
        const pelk::Vec3 w = solid->getWorldAngularVelocity();
        lines.push_back({PanelStyle::TEXT,
                         format("velocity %.2f %.2f %.2f  (%.2f)", tidy(v.x, 0.01), tidy(v.y, 0.01),
                                tidy(v.z, 0.01), tidy(pelk::length(v), 0.01))});
        lines.push_back({PanelStyle::TEXT, format("spin %.1f %.1f %.1f deg/s", tidy(w.x, 0.1),
                                                  tidy(w.y, 0.1), tidy(w.z, 0.1))});
    }
    const pelk::Point3 p = solid->getPosition();
    lines.push_back({PanelStyle::TEXT, format("position %.2f %.2f %.2f", tidy(p.x, 0.01),
                                              tidy(p.y, 0.01), tidy(p.z, 0.01))});
    pelk::ShapeData shape;
    const size_t shapes = solid->getNumShapes();
    // Only the first MAX_SHAPES_LISTED shapes are read, and each adds a shape line and a dim
    // material line. A shape that getWorldShape cannot give is skipped without a line.
    for (size_t i = 0; i < shapes && i < MAX_SHAPES_LISTED; ++i) {
        if (solid->getWorldShape(i, shape)) {
            lines.push_back({PanelStyle::TEXT, shapeText(shape)});
            lines.push_back({PanelStyle::DIM, materialText(shape.material)});
        }
    }
    if (shapes > MAX_SHAPES_LISTED) {
        lines.push_back(
            {PanelStyle::DIM, format("and %zu more shapes", shapes - MAX_SHAPES_LISTED)});
    }
    if (shapes == 0) {
        lines.push_back({PanelStyle::DIM, "no shapes"});
    }
    // Scans every joint in the simulator. A joint touching this solid is listed once, naming the
    // solid at its other end.
    for (pelk::Joint* joint : simulator.getJoints()) {
        const pelk::Solid* other = nullptr;
        if (joint->getSolid1() == solid) {
            other = joint->getSolid2();
        } else if (joint->getSolid2() == solid) {
            other = joint->getSolid1();
        } else {
            continue;
        }
        lines.push_back({PanelStyle::TEXT, jointName(joint) + ": " + kindName(joint->getType()) +
                                               " to " + nameOf(other) + jointState(*joint)});
    }
    return lines;
}

void InspectorPanel::draw(const std::vector<Line>& lines) {
    if (PanelStyle::begin("inspector", PanelStyle::BOTTOM_RIGHT)) {
        for (const Line& line : lines) {
            PanelStyle::text(line.colour, "%s", line.text.c_str());
        }
    }
    PanelStyle::end();
    // The cross goes on the background list after end(), so it is drawn even when the panel's
    // contents are skipped, and it sits under every panel.
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    const ImVec2 centre(size.x * 0.5F, size.y * 0.5F);
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    list->AddLine(ImVec2(centre.x - CROSS_SIZE, centre.y), ImVec2(centre.x + CROSS_SIZE, centre.y),
                  PanelStyle::TEXT, 2.0F);
    list->AddLine(ImVec2(centre.x, centre.y - CROSS_SIZE), ImVec2(centre.x, centre.y + CROSS_SIZE),
                  PanelStyle::TEXT, 2.0F);
}
