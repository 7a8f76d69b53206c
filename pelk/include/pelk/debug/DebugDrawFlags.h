#pragma once

namespace pelk {

// What Simulator::debugDraw draws; combine them with |.
enum DebugDrawFlag : unsigned int {
    // Every shape's outline: box edges, three circles for a sphere, rings and
    // side lines for a capsule, a patch of each plane, ray segments. Solids
    // are coloured by state: awake, asleep or static.
    DRAW_SHAPES = 1u << 0,
    // Each solid's axis-aligned bounds as the engine keeps them.
    DRAW_BOUNDS = 1u << 1,
    // The last step's contacts: point, normal and depth. Only while the
    // simulator records them (Simulator::setContactRecording).
    DRAW_CONTACTS = 1u << 2,
    // Joint anchors, axes and the limits that are set.
    DRAW_JOINTS = 1u << 3,
    DRAW_ALL = DRAW_SHAPES | DRAW_BOUNDS | DRAW_CONTACTS | DRAW_JOINTS
};

}  // namespace pelk
