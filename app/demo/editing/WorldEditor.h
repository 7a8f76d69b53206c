#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "app/demo/editing/EditHistory.h"
#include "app/demo/editing/MoveGizmo.h"
#include "app/demo/editing/SpawnPalette.h"
#include "app/demo/frame/FrameParticipant.h"
#include "app/demo/views/StatusPanel.h"
#include "app/shell/InputSnapshot.h"
#include "pelk/blueprint/SaveReport.h"
#include "pelk/world/Material.h"

namespace pelk {
class BlueprintSaver;
class Solid;
}  // namespace pelk

class EditHost;
class ImGuiLayer;
class PhysicalEntity;

// Building the world from inside the running program: placing and throwing
// the palette's item, selecting the solid under the crosshair, deleting it,
// making it static or dynamic, undoing and redoing each of these, and saving
// the world into the file it came from (pelk::BlueprintSaver). Edits work
// while the world runs and while it stands; they touch the file only when
// saved. A scene built again (reset, reload) forgets them: a reset returns
// to the world as last saved or loaded.
//
// Keys (CONTROLS, after the sandbox's): Q place, T throw, right button
// select, Delete, K static or dynamic, Ctrl+Z undo, Ctrl+Y redo, Ctrl+S
// save, Tab the palette. PANELS: the palette and the selection's outline.
class WorldEditor : public FrameParticipant {
public:
    // How far ahead of the eye Q puts the item's centre, and how fast T
    // throws it.
    static constexpr float PLACE_DISTANCE = 3.0F;
    static constexpr float THROW_SPEED = 15.0F;
    // How long the status line shows what the editor last did.
    static constexpr double MESSAGE_SECONDS = 4.0;

    explicit WorldEditor(EditHost& host);
    ~WorldEditor() override;
    WorldEditor(const WorldEditor&) = delete;
    WorldEditor& operator=(const WorldEditor&) = delete;

    bool takePart(FramePart part, FrameState& frame) override;
    // The panels whose wish for the keyboard or the mouse comes first, and
    // that show the pointer while the palette is open (none: no panels).
    void setPanels(ImGuiLayer* layer) { panels = layer; }
    // Called after each save that wrote the file (the watcher is told that
    // the file as it is now was our own doing).
    void setAfterSave(std::function<void()> then) { afterSave = std::move(then); }
    // Whether the inspector shows (I): the selection's values then show in
    // a panel of their own that edits them (none: never).
    void setInspecting(std::function<bool()> shown) { inspecting = std::move(shown); }

    void handleInput(const InputSnapshot& snapshot);
    // The left button on a handle of the selection (the pointer free, Tab),
    // and the drag that follows until it is let go, one undo step; true
    // while the handles take the mouse.
    bool handleGizmo(const InputSnapshot& snapshot);
    const MoveGizmo& getGizmo() const { return gizmo; }

    // The edits; each says what it did in the status line.
    PhysicalEntity* place();
    PhysicalEntity* throwItem();
    // The palette's item at `pose`, moving at `velocity`: what Q and T do
    // once they know where the eye is.
    PhysicalEntity* placeAt(Edit::Kind kind, const pelk::Matrix44& pose,
                            const pelk::Vec3& velocity);
    // The solid under the crosshair becomes the selection; nothing there
    // clears it.
    void selectAtCentre();
    void select(PhysicalEntity* entity);
    bool deleteSelected();
    bool toggleStatic();
    // The selection moved and turned to `pose`, or its first shape given
    // `material`: one undo step each (what the selection panel's widgets
    // do when let go).
    bool moveSelected(const pelk::Matrix44& pose);
    bool changeSelectedMaterial(const pelk::Material& material);
    bool undo();
    bool redo();
    pelk::SaveReport save();

    // The selected entity while its solid is in the world, else none.
    PhysicalEntity* getSelected() const;
    const std::string& getMessage() const { return message; }
    SpawnPalette& getPalette() { return palette; }
    const EditHistory& getHistory() const { return history; }
    // The status line's part: the last message while it is fresh, and when
    // stepped back, the solids placed since the step shown (they stay).
    void contributeStatus(StatusPanel::Line& line) const;
    void drawPanels();

private:
    // A scene built again since last seen: a new saver's start (the same
    // file keeps its backup) and no edits.
    void catchUp();
    void say(const std::string& text);
    // The item `distance` ahead of the eye, thrown along the view at `speed`.
    PhysicalEntity* spawn(Edit::Kind kind, float speed, float distance);
    // The solid as it stands, described for making it again.
    bool stateOf(PhysicalEntity* entity, SolidState& state) const;
    // Brings the entity's solid to `state`: made (again), changed, or taken
    // out of the world.
    void bringTo(PhysicalEntity* entity, const std::string& name, const SolidState& state);
    pelk::Solid* makeSolid(const std::string& name, const SolidState& state,
                           PhysicalEntity*& entity);
    size_t takeOut(PhysicalEntity* entity);
    size_t jointsOn(const pelk::Solid* solid) const;
    void record(Edit edit);
    // The selection's panel (top right): its name, position, rotation,
    // static or not, and its first shape's material, each widget one undo
    // step.
    void drawSelectionPanel(PhysicalEntity* entity);
    bool changeSelected(Edit::Kind kind, const SolidState& after);

    EditHost& host;
    std::function<void()> afterSave;
    std::function<bool()> inspecting;
    // The selection as it was when a widget of its panel was taken hold of.
    SolidState heldBefore;
    MoveGizmo gizmo;
    MoveGizmo::Handle hot = MoveGizmo::NONE;
    // Where the free pointer is, in window pixels.
    MoveGizmo::Pixel pointer;
    bool gizmoPlaced = false;
    float viewWidth = 0.0F;
    float viewHeight = 0.0F;
    // A material being set with the panel's sliders, made when let go.
    pelk::Material pendingMaterial;
    bool materialPending = false;
    ImGuiLayer* panels = nullptr;
    SpawnPalette palette;
    EditHistory history;
    std::unique_ptr<pelk::BlueprintSaver> saver;
    std::string saverFile;
    std::uint64_t build = 0;
    // The description each entity the editor made or changed was last
    // given; the blueprint's solids are described by the blueprint.
    std::map<const PhysicalEntity*, pelk::SolidData> described;
    // When each placed entity came into the world, in steps.
    std::map<const PhysicalEntity*, std::uint64_t> placedAt;
    PhysicalEntity* selected = nullptr;
    InputSnapshot previous;
    std::string message;
    double messageTime = -1.0e9;
};
