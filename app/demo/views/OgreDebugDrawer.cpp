/*
 * Collects pelk's debug lines and labels for one frame and shows the lines through one OGRE
 * ManualObject. begin() empties the three buffers. drawLine and drawText fill them, with each line
 * going to the hidden or onTop buffer according to the flag from setOnTop. end() rebuilds the
 * ManualObject with one line-list section per non-empty buffer, each with its own material. Labels
 * stay in memory until drawLabels projects them through the camera into ImGui's background list,
 * so it must run before the next begin().
 */
#include "app/demo/views/OgreDebugDrawer.h"

#include <OgreCamera.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRenderQueue.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>
#include <imgui.h>

#include <cmath>

namespace {

bool isFinite(const pelk::Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

unsigned int imguiColour(const pelk::DebugColour& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, 1.0F));
}

}  // namespace

OgreDebugDrawer::OgreDebugDrawer(Ogre::SceneManager* sceneManager) : sceneManager(sceneManager) {
    createMaterials();
    // The materials are created first, so both exist before any section names them.
    lines = sceneManager->createManualObject();
    lines->setDynamic(true);
    lines->setCastShadows(false);
    // After the scene and its particles, before the overlays.
    lines->setRenderQueueGroup(Ogre::RENDER_QUEUE_9);
    node = sceneManager->getRootSceneNode()->createChildSceneNode();
    node->attachObject(lines);
    // The object stays hidden until end() has lines to show.
    lines->setVisible(false);
}

OgreDebugDrawer::~OgreDebugDrawer() {
    node->detachAllObjects();
    sceneManager->destroySceneNode(node);
    sceneManager->destroyManualObject(lines);
}

void OgreDebugDrawer::createMaterials() {
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    for (const char* name : {HIDDEN_MATERIAL, ON_TOP_MATERIAL}) {
        // Materials are found by name, so a second drawer reuses the ones the first one created.
        if (materials.resourceExists(name)) {
            continue;
        }
        Ogre::MaterialPtr material =
            materials.create(name, Ogre::ResourceGroupManager::INTERNAL_RESOURCE_GROUP_NAME);
        Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
        pass->setLightingEnabled(false);
        pass->setVertexColourTracking(Ogre::TVC_DIFFUSE);
        // Fog is overridden with FOG_NONE, so scene fog does not tint the lines.
        pass->setFog(true, Ogre::FOG_NONE);
        pass->setCullingMode(Ogre::CULL_NONE);
        if (std::string(name) == ON_TOP_MATERIAL) {
            pass->setDepthCheckEnabled(false);
            pass->setDepthWriteEnabled(false);
        } else {
            // Outlines lie on the surfaces of the meshes that show them.
            pass->setDepthBias(4.0F, 2.0F);
        }
    }
}

void OgreDebugDrawer::begin() {
    hidden.clear();
    onTop.clear();
    labels.clear();
}

void OgreDebugDrawer::drawLine(const pelk::Point3& from, const pelk::Point3& to,
                               const pelk::DebugColour& colour) {
    // A line the engine could not bound is left out rather than handed on.
    if (!isFinite(from) || !isFinite(to)) {
        return;
    }
    // Each line adds two vertices, which OT_LINE_LIST pairs up; getLineCount halves the buffer
    // sizes.
    std::vector<Vertex>& target = drawingOnTop ? onTop : hidden;
    target.push_back({from.x, from.y, from.z, colour.r, colour.g, colour.b});
    target.push_back({to.x, to.y, to.z, colour.r, colour.g, colour.b});
}

void OgreDebugDrawer::drawText(const pelk::Point3& p, const std::string& text,
                               const pelk::DebugColour& colour) {
    if (isFinite(p)) {
        labels.push_back({p, text, colour});
    }
}

void OgreDebugDrawer::end() {
    // Clearing first drops the previous frame's sections even when this frame has none.
    lines->clear();
    if (hidden.empty() && onTop.empty()) {
        lines->setVisible(false);
        return;
    }
    addSection(HIDDEN_MATERIAL, hidden);
    addSection(ON_TOP_MATERIAL, onTop);
    lines->setVisible(true);
}

void OgreDebugDrawer::addSection(const char* material, const std::vector<Vertex>& vertices) {
    if (vertices.empty()) {
        return;
    }
    // Reserving the exact count lets the section be filled without the buffer growing midway.
    lines->estimateVertexCount(vertices.size());
    lines->begin(material, Ogre::RenderOperation::OT_LINE_LIST,
                 Ogre::ResourceGroupManager::INTERNAL_RESOURCE_GROUP_NAME);
    for (const Vertex& v : vertices) {
        lines->position(v.x, v.y, v.z);
        lines->colour(v.r, v.g, v.b);
    }
    lines->end();
}

bool OgreDebugDrawer::isShowing() const {
    return lines->isVisible();
}

void OgreDebugDrawer::drawLabels(const Ogre::Camera* camera) const {
    if (labels.empty() || ImGui::GetCurrentContext() == nullptr) {
        return;
    }
    const Ogre::Matrix4 viewProjection = camera->getProjectionMatrix() * camera->getViewMatrix();
    const Ogre::Vector3 eye = camera->getDerivedPosition();
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    for (const Label& label : labels) {
        const Ogre::Vector3 at(label.at.x, label.at.y, label.at.z);
        if (at.distance(eye) > LABEL_DISTANCE) {
            continue;
        }
        const Ogre::Vector4 clip = viewProjection * Ogre::Vector4(at.x, at.y, at.z, 1.0F);
        // A point on or behind the camera plane has w of 0 or less. It is skipped, since dividing
        // by that w would mirror it onto the screen.
        if (clip.w <= 0.0F) {
            continue;
        }
        // Device coordinates from -1 to 1 become pixels, with y flipped: x/w of 0 lands at half
        // the width, and y/w of 1 lands at the top edge.
        const float x = (clip.x / clip.w * 0.5F + 0.5F) * size.x;
        const float y = (0.5F - clip.y / clip.w * 0.5F) * size.y;
        // The text starts 4 pixels right of and 6 pixels above the projected point.
        list->AddText(ImVec2(x + 4.0F, y - 6.0F), imguiColour(label.colour), label.text.c_str());
    }
}
