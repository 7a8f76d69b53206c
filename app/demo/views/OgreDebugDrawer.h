#pragma once

#include <string>
#include <vector>

#include "pelk/debug/DebugDraw.h"

namespace Ogre {
class Camera;
class ManualObject;
class SceneManager;
class SceneNode;
}  // namespace Ogre

// pelk's debug drawing on OGRE: the lines of one frame gathered between
// begin() and end() and shown as one line list in the scene, in the colours
// pelk gives. Lines drawn while onTop is set show through everything (for
// contacts and joints, which sit inside solids); the others are hidden
// behind nearer surfaces but drawn a little in front of the surface they lie
// on. Labels are kept and drawn over the window with ImGui near the camera.
class OgreDebugDrawer : public pelk::DebugDraw {
public:
    // Labels farther than this from the camera are left out.
    static constexpr float LABEL_DISTANCE = 6.0F;

    explicit OgreDebugDrawer(Ogre::SceneManager* sceneManager);
    ~OgreDebugDrawer() override;
    OgreDebugDrawer(const OgreDebugDrawer&) = delete;
    OgreDebugDrawer& operator=(const OgreDebugDrawer&) = delete;

    // Starts a frame's drawing: what the previous frame drew is forgotten.
    void begin();
    void setOnTop(bool onTop) { drawingOnTop = onTop; }
    // Hands the frame's lines to the scene; nothing is shown when there are none.
    void end();

    void drawLine(const pelk::Point3& from, const pelk::Point3& to,
                  const pelk::DebugColour& colour) override;
    void drawText(const pelk::Point3& p, const std::string& text,
                  const pelk::DebugColour& colour) override;
    bool wantsText() const override { return true; }
    // The solid whose shapes are left out: the body the camera sits in,
    // whose outline would only cross the view.
    bool wantsSolid(const pelk::Solid& solid) const override { return &solid != hiddenSolid; }
    void setHiddenSolid(const pelk::Solid* solid) { hiddenSolid = solid; }

    // Draws the kept labels as seen by the camera into the current ImGui
    // frame, behind every panel.
    void drawLabels(const Ogre::Camera* camera) const;

    size_t getLineCount() const { return hidden.size() / 2 + onTop.size() / 2; }
    size_t getLabelCount() const { return labels.size(); }
    bool isShowing() const;

    // The materials of the two kinds of lines.
    static constexpr const char* HIDDEN_MATERIAL = "VostrelDebug/Lines";
    static constexpr const char* ON_TOP_MATERIAL = "VostrelDebug/LinesOnTop";

private:
    struct Vertex {
        float x, y, z;
        float r, g, b;
    };
    struct Label {
        pelk::Point3 at;
        std::string text;
        pelk::DebugColour colour;
    };

    static void createMaterials();
    void addSection(const char* material, const std::vector<Vertex>& vertices);

    Ogre::SceneManager* sceneManager;
    Ogre::ManualObject* lines = nullptr;
    Ogre::SceneNode* node = nullptr;
    std::vector<Vertex> hidden;
    std::vector<Vertex> onTop;
    std::vector<Label> labels;
    bool drawingOnTop = false;
    const pelk::Solid* hiddenSolid = nullptr;
};
