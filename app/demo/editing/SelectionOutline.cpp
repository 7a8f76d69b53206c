/*
 * Outlines the selected solid with wire boxes on ImGui's background list. For each of the solid's
 * shapes in world space, a box a little larger than its extents is built from eight corners, each
 * projected through the camera's view-projection, and the twelve edges between projected corners
 * are drawn in the panel accent colour. Shapes without extents are skipped, and an edge with a
 * corner behind the eye is left out rather than clipped.
 */
#include "app/demo/editing/SelectionOutline.h"

#include <OgreCamera.h>
#include <OgreMatrix4.h>
#include <OgreVector.h>
#include <imgui.h>

#include <array>

#include "app/shell/PanelStyle.h"
#include "pelk/blueprint/ShapeData.h"
#include "pelk/world/Solid.h"

namespace {

constexpr float THICKNESS = 2.0F;
// A little larger than the shape, so that the outline is not hidden in it.
constexpr float GROWTH = 1.04F;

// Half the sides of the box about a shape, in the shape's frame; false for
// a shape without one (a plane, a ray).
bool halfSides(const pelk::ShapeData& shape, pelk::Vec3& half) {
    // A capsule's box extends radius plus half its length along the shape's z: radius 0.5 and
    // length 2 give half sides (0.5, 0.5, 1.5).
    switch (shape.type) {
        case pelk::BOX_SHAPE:
            half = shape.dimensions * 0.5F;
            return true;
        case pelk::SPHERE_SHAPE:
            half = pelk::Vec3(shape.radius, shape.radius, shape.radius);
            return true;
        case pelk::CAPSULE_SHAPE:
            half = pelk::Vec3(shape.radius, shape.radius, shape.radius + shape.length * 0.5F);
            return true;
        default:
            return false;
    }
}

Ogre::Vector3 transformed(const pelk::Matrix44& m, float x, float y, float z) {
    // Applies the rotation and the translation held in elements 12 to 14, with the matrix read
    // column by column.
    return Ogre::Vector3(m[0] * x + m[4] * y + m[8] * z + m[12],
                         m[1] * x + m[5] * y + m[9] * z + m[13],
                         m[2] * x + m[6] * y + m[10] * z + m[14]);
}

// Where a world point lands in the window; false behind the eye.
bool project(const Ogre::Matrix4& viewProjection, const Ogre::Vector3& point, ImVec2& onScreen) {
    // The point goes in with w = 1, so the camera's translation applies; a clip w near zero or
    // below marks it behind the eye.
    const Ogre::Vector4 clip = viewProjection * Ogre::Vector4(point.x, point.y, point.z, 1.0F);
    if (clip.w <= 1e-4F) {
        return false;
    }
    // Uses ImGui's display size, so the corners land in the window ImGui draws to.
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    onScreen.x = (clip.x / clip.w * 0.5F + 0.5F) * size.x;
    onScreen.y = (0.5F - clip.y / clip.w * 0.5F) * size.y;
    return true;
}

}  // namespace

void SelectionOutline::draw(const Ogre::Camera& camera, const pelk::Solid& solid) {
    const Ogre::Matrix4 viewProjection = camera.getProjectionMatrix() * camera.getViewMatrix();
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    // Corner i has x, y, z from bits 0, 1, 2: -1 for a clear bit, +1 for a set one.
    static const std::array<std::array<int, 2>, 12> EDGES = {{{0, 1},
                                                              {2, 3},
                                                              {4, 5},
                                                              {6, 7},
                                                              {0, 2},
                                                              {1, 3},
                                                              {4, 6},
                                                              {5, 7},
                                                              {0, 4},
                                                              {1, 5},
                                                              {2, 6},
                                                              {3, 7}}};
    pelk::ShapeData shape;
    // Walks the shapes by index until getWorldShape reports none left; one ShapeData is reused for
    // each.
    for (size_t i = 0; solid.getWorldShape(i, shape); ++i) {
        pelk::Vec3 half;
        if (!halfSides(shape, half)) {
            continue;
        }
        // A 1 m box gets half sides of 0.52 m instead of 0.5.
        half = half * GROWTH;
        std::array<ImVec2, 8> corners;
        std::array<bool, 8> seen{};
        // Corner 5 (bits 0 and 2 set) is (+x, −y, +z).
        for (int c = 0; c < 8; ++c) {
            const Ogre::Vector3 p =
                transformed(shape.offset, (c & 1) != 0 ? half.x : -half.x,
                            (c & 2) != 0 ? half.y : -half.y, (c & 4) != 0 ? half.z : -half.z);
            seen[c] = project(viewProjection, p, corners[c]);
        }
        // The two corners of each edge differ in one bit: the first four edges run along x, the
        // next four along y, the last four along z.
        for (const auto& edge : EDGES) {
            if (seen[edge[0]] && seen[edge[1]]) {
                list->AddLine(corners[edge[0]], corners[edge[1]], PanelStyle::ACCENT, THICKNESS);
            }
        }
    }
}
