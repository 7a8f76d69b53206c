#pragma once

namespace pelk {

// An RGB colour for debug drawing, each channel 0 to 1. The named colours are
// the ones Simulator::debugDraw uses, so a sink can tell what a line shows.
struct DebugColour {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;

    constexpr DebugColour() = default;
    constexpr DebugColour(float r_, float g_, float b_) : r(r_), g(g_), b(b_) {}

    // Shapes of a dynamic solid that the engine moves, of one that sleeps, and
    // of a static solid.
    static const DebugColour AWAKE;
    static const DebugColour ASLEEP;
    static const DebugColour STATIC;
    // Axis-aligned bounds.
    static const DebugColour BOUNDS;
    // Contact points, their normals, and how deep the shapes overlap.
    static const DebugColour CONTACT;
    static const DebugColour CONTACT_NORMAL;
    static const DebugColour CONTACT_DEPTH;
    // Joint anchors (with the lines to their solids), axes and limits.
    static const DebugColour JOINT;
    static const DebugColour JOINT_AXIS;
    static const DebugColour JOINT_LIMIT;
};

inline constexpr DebugColour DebugColour::AWAKE{0.35f, 1.0f, 0.35f};
inline constexpr DebugColour DebugColour::ASLEEP{0.35f, 0.55f, 1.0f};
inline constexpr DebugColour DebugColour::STATIC{0.65f, 0.65f, 0.65f};
inline constexpr DebugColour DebugColour::BOUNDS{1.0f, 0.85f, 0.2f};
inline constexpr DebugColour DebugColour::CONTACT{1.0f, 0.2f, 0.2f};
inline constexpr DebugColour DebugColour::CONTACT_NORMAL{1.0f, 0.55f, 0.1f};
inline constexpr DebugColour DebugColour::CONTACT_DEPTH{1.0f, 0.2f, 1.0f};
inline constexpr DebugColour DebugColour::JOINT{0.2f, 1.0f, 1.0f};
inline constexpr DebugColour DebugColour::JOINT_AXIS{1.0f, 1.0f, 1.0f};
inline constexpr DebugColour DebugColour::JOINT_LIMIT{1.0f, 0.45f, 0.75f};

inline bool operator==(const DebugColour& a, const DebugColour& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}
inline bool operator!=(const DebugColour& a, const DebugColour& b) {
    return !(a == b);
}

}  // namespace pelk
