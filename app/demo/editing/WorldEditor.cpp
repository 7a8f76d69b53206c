/*
 * Turns player input into world edits and keeps them undoable: placing and throwing the palette's
 * item, deleting, switching static, moving by gizmo or panel, and changing a solid's material.
 * Every edit is stored as a SolidState before and after; undo and redo pass one of those to
 * bringTo(), which takes the solid out, makes it again, or sets it in place. The map described
 * holds each touched entity's current description, which stateOf() prefers over the loaded
 * blueprint. catchUp() must run before input each frame, since a rebuilt scene leaves the history,
 * selection and maps naming entities that are gone.
 */
#include "app/demo/editing/WorldEditor.h"

#include <OgreCamera.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "app/demo/editing/EditHost.h"
#include "app/demo/editing/SelectionOutline.h"
#include "app/demo/frame/FrameState.h"
#include "app/demo/scene/PhysicalEntity.h"
#include "app/demo/scene/Player.h"
#include "app/demo/views/InspectorPanel.h"
#include "app/shell/ImGuiLayer.h"
#include "app/shell/InputKey.h"
#include "app/shell/PanelStyle.h"
#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintInstance.h"
#include "pelk/blueprint/BlueprintSaver.h"
#include "pelk/joints/Joint.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {

// 180 divided by pi.
constexpr float RADIANS_TO_DEGREES = 57.2957795F;
// Room between the player's body and a thrown item.
constexpr float THROW_CLEARANCE = 0.1F;

// A steady clock, so message ages are never thrown off by changes to the wall clock; only
// differences are used.
double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The verb for undo and redo messages; a kind outside the listed ones gives "edit".
const char* doing(Edit::Kind kind) {
    switch (kind) {
        case Edit::PLACE:
            return "place";
        case Edit::THROW:
            return "throw";
        case Edit::DELETE:
            return "delete";
        case Edit::FREEZE:
            return "static or dynamic";
        case Edit::MOVE:
            return "move";
        case Edit::CHANGE:
            return "change";
    }
    return "edit";
}

// "1 joint", "3 joints".
std::string joints(size_t count) {
    return std::to_string(count) + (count == 1 ? " joint" : " joints");
}

// Exact comparison: any slider change at all counts as a different material.
bool sameMaterial(const pelk::Material& a, const pelk::Material& b) {
    return a.solidness == b.solidness && a.friction == b.friction && a.bounciness == b.bounciness &&
           a.density == b.density;
}

// Whether two descriptions give the same shapes (sizes and materials; the
// offsets are the description's own and never edited).
bool sameShapes(const pelk::SolidData& a, const pelk::SolidData& b) {
    // Shapes are compared pairwise in order, so the same shapes listed in another order count as
    // different and lead to a remake.
    if (a.shapes.size() != b.shapes.size()) {
        return false;
    }
    for (size_t i = 0; i < a.shapes.size(); ++i) {
        const pelk::ShapeData& x = a.shapes[i];
        const pelk::ShapeData& y = b.shapes[i];
        if (x.type != y.type || x.dimensions.x != y.dimensions.x ||
            x.dimensions.y != y.dimensions.y || x.dimensions.z != y.dimensions.z ||
            x.radius != y.radius || x.length != y.length || !sameMaterial(x.material, y.material)) {
            return false;
        }
    }
    return true;
}

bool holdsPlane(const pelk::SolidData& data) {
    for (const pelk::ShapeData& shape : data.shapes) {
        if (shape.type == pelk::PLANE_SHAPE) {
            return true;
        }
    }
    return false;
}

}  // namespace

// One past the host's number, so the first catchUp() cannot match and always sets up the saver.
WorldEditor::WorldEditor(EditHost& host) : host(host) {
    build = host.getBuildNumber() + 1;
    catchUp();
}

WorldEditor::~WorldEditor() = default;

void WorldEditor::catchUp() {
    if (host.getBuildNumber() == build) {
        return;
    }
    build = host.getBuildNumber();
    // The entities the edits name went with the scene.
    history.clear();
    described.clear();
    placedAt.clear();
    selected = nullptr;
    // The same file keeps its saver, restarted on the newly built blueprint and instance; another
    // file gets a new saver and its name is remembered.
    if (saver != nullptr && saverFile == host.getBlueprintFile()) {
        saver->restart(host.getLoadedBlueprint(), host.getBuiltInstance());
    } else {
        saver = std::make_unique<pelk::BlueprintSaver>(host.getLoadedBlueprint(),
                                                       host.getBuiltInstance());
        saverFile = host.getBlueprintFile();
    }
}

bool WorldEditor::takePart(FramePart part, FrameState& frame) {
    switch (part) {
        case FramePart::CONTROLS:
            // After the sandbox's keys, which may have built the scene again.
            catchUp();
            handleInput(frame.snapshot);
            // Or-ed so an earlier claim on the mouse in this frame stands.
            frame.mouseTaken = handleGizmo(frame.snapshot) || frame.mouseTaken;
            // Stored after both handlers, so next frame's edge tests compare against this one.
            previous = frame.snapshot;
            break;
        case FramePart::PANELS:
            drawPanels();
            break;
        default:
            break;
    }
    return true;
}

void WorldEditor::handleInput(const InputSnapshot& snapshot) {
    // True only on the frame a key goes down, so a held key acts once.
    const auto wentDown = [&](int key) {
        return snapshot.isKeyDown(key) && !previous.isKeyDown(key);
    };
    // Without panels nothing claims the keys or the mouse.
    const bool keysFree = panels == nullptr || !panels->wantsKeyboard();
    const bool mouseFree = panels == nullptr || !panels->wantsMouse();
    // A Ctrl let go in the same batch of events as the letter was pressed in
    // is no longer down when the frame reads the keys: one down in the frame
    // before still counts.
    const auto ctrlIn = [](const InputSnapshot& keys) {
        return keys.isKeyDown(KC_LCONTROL) || keys.isKeyDown(KC_RCONTROL);
    };
    const bool ctrl = ctrlIn(snapshot) || ctrlIn(previous);
    if (keysFree) {
        if (wentDown(KC_TAB)) {
            palette.setVisible(!palette.isVisible());
            if (panels != nullptr) {
                panels->setCursorFree(palette.isVisible());
            }
        }
        // Ctrl chords and bare letters exclude each other: Ctrl+Q places nothing. Delete works
        // with or without Ctrl.
        if (ctrl) {
            if (wentDown(KC_Z)) {
                undo();
            }
            if (wentDown(KC_Y)) {
                redo();
            }
            if (wentDown(KC_S)) {
                save();
            }
        } else {
            if (wentDown(KC_Q)) {
                place();
            }
            if (wentDown(KC_T)) {
                throwItem();
            }
            if (wentDown(KC_K)) {
                toggleStatic();
            }
        }
        if (wentDown(KC_DELETE)) {
            deleteSelected();
        }
    }
    // Picks only on a fresh right press the panels do not want.
    if (mouseFree && snapshot.isButtonDown(MB_RIGHT) && !previous.isButtonDown(MB_RIGHT)) {
        selectAtCentre();
    }
}

// Returns true when the gizmo takes the mouse this frame. While dragging, the solid follows the
// pointer every frame, and the release records one MOVE from heldBefore to where it ended; if the
// selection loses its solid mid-drag, the drag ends with nothing recorded.
bool WorldEditor::handleGizmo(const InputSnapshot& snapshot) {
    PhysicalEntity* entity = getSelected();
    const bool free = panels != nullptr && panels->isCursorFree();
    const bool down = snapshot.isButtonDown(MB_LEFT);
    const bool shift = snapshot.isKeyDown(KC_LSHIFT) || snapshot.isKeyDown(KC_RSHIFT);
    if (gizmo.isDragging()) {
        pointer = MoveGizmo::Pixel{static_cast<float>(snapshot.getMouseX()),
                                   static_cast<float>(snapshot.getMouseY())};
        if (entity == nullptr) {
            gizmo.end();
            return false;
        }
        SolidState live;
        if (stateOf(entity, live)) {
            live.data.transform = gizmo.follow(pointer, shift);
            // Zero velocities keep a dynamic solid from falling or drifting while held.
            live.linearVelocity = pelk::Vec3();
            live.angularVelocity = pelk::Vec3();
            bringTo(entity, entity->getName(), live);
        }
        if (!down) {
            gizmo.end();
            Edit edit;
            if (stateOf(entity, edit.after)) {
                edit.kind = Edit::MOVE;
                edit.entity = entity;
                edit.name = entity->getName();
                edit.before = heldBefore;
                // hot is not updated during a drag, so it still names the handle pressed; handles
                // at or after TURN_X in the enum give "Turned".
                say((hot >= MoveGizmo::TURN_X ? "Turned " : "Moved ") + edit.name);
                record(std::move(edit));
            }
        }
        return true;
    }
    // gizmoPlaced comes from the last drawPanels(): without a placed gizmo there are no handles to
    // meet.
    if (entity == nullptr || !gizmoPlaced) {
        hot = MoveGizmo::NONE;
        return false;
    }
    // Only the free pointer takes handles: with the cursor held for looking
    // around, the left button stays the player's grab (the cross on the
    // selection would always meet a ring seen edge on).
    if (!free || panels->wantsMouse()) {
        hot = MoveGizmo::NONE;
        return false;
    }
    pointer = MoveGizmo::Pixel{static_cast<float>(snapshot.getMouseX()),
                               static_cast<float>(snapshot.getMouseY())};
    hot = gizmo.handleAt(pointer);
    // Hovering still sets hot, which drawPanels() highlights; only a fresh left press on a handle
    // starts a drag.
    if (hot == MoveGizmo::NONE || !down || previous.isButtonDown(MB_LEFT)) {
        return false;
    }
    // The press starts on a handle: the handles take the mouse, not the
    // player's grab.
    if (!stateOf(entity, heldBefore)) {
        return false;
    }
    gizmo.begin(hot, pointer, heldBefore.data.transform);
    return true;
}

// contributeStatus() shows the text until MESSAGE_SECONDS have passed from here.
void WorldEditor::say(const std::string& text) {
    message = text;
    messageTime = secondsNow();
}

PhysicalEntity* WorldEditor::place() {
    return spawn(Edit::PLACE, 0.0F, PLACE_DISTANCE);
}

// Starts the item far enough out to miss the thrower: a player radius of 0.4 with the 1 m crate
// (reach 0.5) gives 0.4 + 0.5 + 0.1 = 1.0 m from the eye.
PhysicalEntity* WorldEditor::throwItem() {
    const Player* player = host.getPlayer();
    const float start =
        (player != nullptr ? player->getRadius() : 0.0F) + palette.reach() + THROW_CLEARANCE;
    return spawn(Edit::THROW, THROW_SPEED, start);
}

PhysicalEntity* WorldEditor::spawn(Edit::Kind kind, float speed, float distance) {
    const Player* player = host.getPlayer();
    if (player == nullptr || player->getCamera() == nullptr || host.getSimulator() == nullptr) {
        say("Nothing to place from: the world has no player");
        return nullptr;
    }
    const Ogre::Camera* camera = player->getCamera();
    const Ogre::Vector3 eye = camera->getDerivedPosition();
    const Ogre::Vector3 look = camera->getDerivedDirection().normalisedCopy();
    // Velocity is the look direction times speed, so placing (speed 0) starts at rest.
    const Ogre::Vector3 at = eye + look * distance;
    // Turned as the player faces, upright: a crate sits square to the view.
    pelk::Matrix44 pose;
    pose.translate(at.x, at.y, at.z);
    // Facing along -z gives atan2(0, 1) = 0, no turn; facing along +x gives atan2(-1, 0) = -90
    // degrees about y.
    pose.rotate(std::atan2(-look.x, -look.z) * RADIANS_TO_DEGREES, 0.0F, 1.0F, 0.0F);

    return placeAt(kind, pose, pelk::Vec3(look.x, look.y, look.z) * speed);
}

// The edit has no before state (present false), so undo takes the solid out and redo makes it
// again.
PhysicalEntity* WorldEditor::placeAt(Edit::Kind kind, const pelk::Matrix44& pose,
                                     const pelk::Vec3& velocity) {
    if (host.getSimulator() == nullptr) {
        return nullptr;
    }
    SolidState state;
    state.present = true;
    state.data = palette.describe(pose);
    state.linearVelocity = velocity;
    // The saver hands back a numbered name from the stem, such as crate1.
    const std::string name = saver->addSolid(palette.getItem().stem, state.data, nullptr);
    state.data.name = name;
    PhysicalEntity* entity = nullptr;
    if (makeSolid(name, state, entity) == nullptr) {
        say("Could not place " + name);
        return nullptr;
    }
    // The simulator step it appeared at, for the status line's count after a rewind.
    placedAt[entity] = host.getSimulator()->getStepCount();
    Edit edit;
    edit.kind = kind;
    edit.entity = entity;
    edit.name = name;
    edit.after = state;
    record(std::move(edit));
    say((kind == Edit::THROW ? "Threw " : "Placed ") + name);
    return entity;
}

// Makes the solid through a one-solid blueprint, as a loaded one is made. A null entity gets a new
// one from the host; otherwise the entity and its hidden node are reused and shown. Returns null,
// changing nothing, when no solid comes out under that name. Velocities are set only for dynamic
// solids.
pelk::Solid* WorldEditor::makeSolid(const std::string& name, const SolidState& state,
                                    PhysicalEntity*& entity) {
    pelk::Simulator* simulator = host.getSimulator();
    pelk::Blueprint one;
    pelk::SolidData data = state.data;
    data.name = name;
    one.addSolid(data);
    pelk::BlueprintInstance made = simulator->instantiateBlueprint(one);
    const pelk::SolidEntry entry = made.getSolidEntry(name);
    if (entry.solid == nullptr) {
        return nullptr;
    }
    if (!data.isStatic) {
        entry.solid->setWorldLinearVelocity(state.linearVelocity);
        entry.solid->setWorldAngularVelocity(state.angularVelocity);
    }
    if (entity == nullptr) {
        entity = host.showSolid(name, entry);
    } else {
        entity->setSolid(entry.solid);
        if (entity->getNode() != nullptr) {
            entity->getNode()->setVisible(true);
        }
        entity->update(0.0F);
    }
    // The saver now tracks the new solid under the name, and described holds the description it
    // was made from.
    saver->follow(name, entry.solid);
    described[entity] = data;
    return entry.solid;
}

// A scan over every joint in the simulator; a joint counts if either end is this solid.
size_t WorldEditor::jointsOn(const pelk::Solid* solid) const {
    size_t attached = 0;
    for (const pelk::Joint* joint : host.getSimulator()->getJoints()) {
        if (joint->getSolid1() == solid || joint->getSolid2() == solid) {
            ++attached;
        }
    }
    return attached;
}

// Returns the joints destroyed with the solid, 0 when the entity has none, so delete can report
// and undo can mention them.
size_t WorldEditor::takeOut(PhysicalEntity* entity) {
    pelk::Solid* solid = entity->getSolid();
    if (solid == nullptr) {
        return 0;
    }
    pelk::Simulator* simulator = host.getSimulator();
    const size_t attached = jointsOn(solid);
    // Its joints go with it; every entity lets go of it, this one too.
    simulator->destroySolid(solid);
    entity->forgetSolid(solid);
    // The node stays (hidden) for the entity to come back on.
    if (entity->getNode() != nullptr) {
        entity->getNode()->setVisible(false);
    }
    return attached;
}

// The description comes from described when the editor has made or changed this entity, otherwise
// from the loaded blueprint by name; false for a null entity, one without a solid, or one found in
// neither. The pose, static flag, damping and velocities are then read live from the solid.
bool WorldEditor::stateOf(PhysicalEntity* entity, SolidState& state) const {
    const pelk::Solid* solid = entity != nullptr ? entity->getSolid() : nullptr;
    if (solid == nullptr) {
        return false;
    }
    const auto known = described.find(entity);
    if (known != described.end()) {
        state.data = known->second;
    } else {
        const auto& solids = host.getLoadedBlueprint().getSolids();
        const auto own = solids.find(entity->getName());
        if (own == solids.end()) {
            return false;
        }
        state.data = own->second;
    }
    state.present = true;
    state.data.name = entity->getName();
    state.data.transform = solid->getTransform();
    state.data.isStatic = solid->isStatic();
    state.data.linearDamping = solid->getLinearDamping();
    state.data.angularDamping = solid->getAngularDamping();
    state.linearVelocity = solid->getWorldLinearVelocity();
    state.angularVelocity = solid->getWorldAngularVelocity();
    return true;
}

// Absent: the solid is taken out. Different shapes or materials: taken out and made again. No
// solid (e.g. undoing a delete): made again. Otherwise the existing solid is set in place, keeping
// its joints.
void WorldEditor::bringTo(PhysicalEntity* entity, const std::string& name,
                          const SolidState& state) {
    if (!state.present) {
        takeOut(entity);
        return;
    }
    pelk::Solid* solid = entity->getSolid();
    SolidState standing;
    if (solid != nullptr && stateOf(entity, standing) && !sameShapes(standing.data, state.data)) {
        // The engines take shapes as they are made: other shapes or
        // materials need the solid made again.
        takeOut(entity);
        solid = nullptr;
    }
    if (solid == nullptr) {
        makeSolid(name, state, entity);
        return;
    }
    solid->setStatic(state.data.isStatic);
    solid->setTransform(state.data.transform);
    if (!state.data.isStatic) {
        solid->setWorldLinearVelocity(state.linearVelocity);
        solid->setWorldAngularVelocity(state.angularVelocity);
    }
    // Later stateOf() calls now return this description.
    described[entity] = state.data;
    entity->update(0.0F);
}

void WorldEditor::record(Edit edit) {
    history.push(std::move(edit));
}

// Casts along the view, leaving out the player's own solid; the hit's user data is taken as its
// entity, and the player is never selected.
void WorldEditor::selectAtCentre() {
    Player* player = host.getPlayer();
    pelk::Simulator* simulator = host.getSimulator();
    if (player == nullptr || player->getCamera() == nullptr || simulator == nullptr) {
        return;
    }
    const Ogre::Vector3 eye = player->getCamera()->getDerivedPosition();
    const Ogre::Vector3 look = player->getCamera()->getDerivedDirection();
    const pelk::Solid* hit =
        InspectorPanel::pick(*simulator, pelk::Point3(eye.x, eye.y, eye.z),
                             pelk::Vec3(look.x, look.y, look.z), player->getSolid());
    auto* entity = hit != nullptr ? static_cast<PhysicalEntity*>(hit->getUserData()) : nullptr;
    select(entity == player ? nullptr : entity);
}

// An entity without a solid selects nothing. "Nothing selected" is said only when something was
// selected, so clicking empty space again stays quiet.
void WorldEditor::select(PhysicalEntity* entity) {
    const bool had = getSelected() != nullptr;
    selected = entity != nullptr && entity->getSolid() != nullptr ? entity : nullptr;
    if (selected != nullptr) {
        say("Selected " + InspectorPanel::nameOf(selected->getSolid()));
    } else if (had) {
        say("Nothing selected");
    }
}

// The pointer stays set after its solid goes (say, undoing a place), but counts as no selection
// until it has one again.
PhysicalEntity* WorldEditor::getSelected() const {
    return selected != nullptr && selected->getSolid() != nullptr ? selected : nullptr;
}

// The edit's after state stays absent, so redo takes the solid out again; the joint count is kept
// for undo's message, since undo does not bring joints back.
bool WorldEditor::deleteSelected() {
    PhysicalEntity* entity = getSelected();
    Edit edit;
    if (entity == nullptr || !stateOf(entity, edit.before)) {
        say(entity == nullptr ? "Nothing selected: right-click a solid first"
                              : entity->getName() + " is not the blueprint's: it stays");
        return false;
    }
    edit.kind = Edit::DELETE;
    edit.entity = entity;
    edit.name = entity->getName();
    const size_t attached = takeOut(entity);
    edit.jointsTaken = attached;
    say("Deleted " + edit.name + (attached > 0 ? " and its " + joints(attached) : ""));
    record(std::move(edit));
    selected = nullptr;
    return true;
}

bool WorldEditor::toggleStatic() {
    PhysicalEntity* entity = getSelected();
    Edit edit;
    if (entity == nullptr || !stateOf(entity, edit.before)) {
        say(entity == nullptr ? "Nothing selected: right-click a solid first"
                              : entity->getName() + " is not the blueprint's: it stays");
        return false;
    }
    // A static solid holding a plane may not turn dynamic; turning any solid static is allowed.
    if (edit.before.data.isStatic && holdsPlane(edit.before.data)) {
        say(entity->getName() + " has a plane, which cannot move: it stays static");
        return false;
    }
    edit.kind = Edit::FREEZE;
    edit.entity = entity;
    edit.name = entity->getName();
    edit.after = edit.before;
    edit.after.data.isStatic = !edit.before.data.isStatic;
    // Either way the solid starts at rest, so one turned dynamic drops from standing still.
    edit.after.linearVelocity = pelk::Vec3();
    edit.after.angularVelocity = pelk::Vec3();
    bringTo(entity, edit.name, edit.after);
    say(edit.name + (edit.after.data.isStatic ? " is static now" : " is dynamic again"));
    record(std::move(edit));
    return true;
}

// Returns false, with a message, when there is nothing to undo.
bool WorldEditor::undo() {
    const Edit* edit = history.undo();
    if (edit == nullptr) {
        say("Nothing to undo");
        return false;
    }
    bringTo(edit->entity, edit->name, edit->before);
    std::string text = std::string("Undone: ") + doing(edit->kind) + " " + edit->name;
    if (edit->jointsTaken > 0) {
        text += " (its " + joints(edit->jointsTaken) + " stay gone)";
    }
    say(text);
    return true;
}

bool WorldEditor::redo() {
    const Edit* edit = history.redo();
    if (edit == nullptr) {
        say("Nothing to redo");
        return false;
    }
    bringTo(edit->entity, edit->name, edit->after);
    say(std::string("Redone: ") + doing(edit->kind) + " " + edit->name);
    return true;
}

// The report's message is always shown; the callback and the host's adoption of the file run only
// after a successful write.
pelk::SaveReport WorldEditor::save() {
    pelk::SaveReport report;
    if (host.getSimulator() == nullptr) {
        report.message = "No world to save";
    } else {
        report = saver->save(*host.getSimulator());
    }
    if (report.saved) {
        // Our own write is no change for the watcher to read back, and a
        // reset now returns to what the file holds.
        if (afterSave) {
            afterSave();
        }
        host.adoptSavedFile();
    }
    say(report.message);
    return report;
}

// The placed count is filled only while rewound: a solid placed at step 500 with the simulator
// back at step 300 still has its solid and is counted.
void WorldEditor::contributeStatus(StatusPanel::Line& line) const {
    if (!message.empty() && secondsNow() - messageTime < MESSAGE_SECONDS) {
        line.message = message;
    }
    const pelk::Simulator* simulator = host.getSimulator();
    if (line.rewound > 0.0 && simulator != nullptr) {
        for (const auto& [entity, step] : placedAt) {
            if (entity->getSolid() != nullptr && step > simulator->getStepCount()) {
                ++line.solidsPlaced;
            }
        }
    }
}

// The before state is read live from the selection at the moment of the change, so the edit undoes
// to exactly that.
bool WorldEditor::changeSelected(Edit::Kind kind, const SolidState& after) {
    PhysicalEntity* entity = getSelected();
    Edit edit;
    if (entity == nullptr || !stateOf(entity, edit.before)) {
        return false;
    }
    edit.kind = kind;
    edit.entity = entity;
    edit.name = entity->getName();
    edit.after = after;
    bringTo(entity, edit.name, edit.after);
    say((kind == Edit::MOVE ? "Moved " : "Changed ") + edit.name);
    record(std::move(edit));
    return true;
}

bool WorldEditor::moveSelected(const pelk::Matrix44& pose) {
    SolidState after;
    if (!stateOf(getSelected(), after)) {
        return false;
    }
    after.data.transform = pose;
    return changeSelected(Edit::MOVE, after);
}

// Only the first shape's material changes; a solid with no shapes is refused.
bool WorldEditor::changeSelectedMaterial(const pelk::Material& material) {
    SolidState after;
    if (!stateOf(getSelected(), after) || after.data.shapes.empty()) {
        return false;
    }
    // The solid is made again with its new material: joints would not
    // survive that.
    if (jointsOn(getSelected()->getSolid()) > 0) {
        say(after.data.name + " is held by joints: its material stays");
        return false;
    }
    after.data.shapes[0].material = material;
    return changeSelected(Edit::CHANGE, after);
}

namespace {

// Turns as the panel shows them: degrees about y, then x, then z (yaw,
// pitch, roll), the rotation R = Ry * Rx * Rz.
pelk::Vec3 turnsOf(const pelk::Matrix44& m) {
    // Reads the matrix by columns, as the position at m[12..14] shows: for R = Ry Rx Rz, m[9] is
    // minus the sine of pitch, clamped so rounding cannot push asin out of range; m[8] and m[10]
    // give yaw, m[1] and m[5] roll. At a pitch of 90 degrees yaw and roll share one axis.
    const float pitch = std::asin(std::max(-1.0F, std::min(1.0F, -m[9])));
    const float yaw = std::atan2(m[8], m[10]);
    const float roll = std::atan2(m[1], m[5]);
    return pelk::Vec3(pitch, yaw, roll) * RADIANS_TO_DEGREES;
}

// Applies the turns in the order turnsOf() reads them: index 1 (yaw) about y, then 0 (pitch) about
// x, then 2 (roll) about z.
pelk::Matrix44 poseOf(const float position[3], const float turns[3]) {
    pelk::Matrix44 pose;
    pose.translate(position[0], position[1], position[2]);
    pose.rotate(turns[1], 0.0F, 1.0F, 0.0F);
    pose.rotate(turns[0], 1.0F, 0.0F, 0.0F);
    pose.rotate(turns[2], 0.0F, 0.0F, 1.0F);
    return pose;
}

}  // namespace

// Fields are refilled each frame from the live solid; each drag rebuilds the pose from both
// position and turns.
void WorldEditor::drawSelectionPanel(PhysicalEntity* entity) {
    SolidState now;
    if (!stateOf(entity, now)) {
        return;
    }
    if (!PanelStyle::begin("selection", PanelStyle::TOP_RIGHT, true)) {
        PanelStyle::end();
        return;
    }
    PanelStyle::text(PanelStyle::ACCENT, "Selected: %s", entity->getName().c_str());
    if (panels != nullptr && !panels->isCursorFree()) {
        PanelStyle::text(PanelStyle::DIM, "Tab frees the pointer to edit");
    }
    const pelk::Matrix44& m = now.data.transform;
    float position[3] = {m[12], m[13], m[14]};
    const pelk::Vec3 t = turnsOf(m);
    // Plus zero: no "-0.0" for a turn of none.
    float turns[3] = {t.x + 0.0F, t.y + 0.0F, t.z + 0.0F};
    // Keeps the state from the moment a field is grabbed, as the undo step's before.
    const auto held = [&] {
        if (ImGui::IsItemActivated()) {
            heldBefore = now;
        }
    };
    // A drag moves the solid as it goes and is one undo step when let go.
    const auto letGo = [&](Edit::Kind kind) {
        if (!ImGui::IsItemDeactivatedAfterEdit()) {
            return;
        }
        SolidState after;
        if (stateOf(entity, after)) {
            Edit edit;
            edit.kind = kind;
            edit.entity = entity;
            edit.name = entity->getName();
            edit.before = heldBefore;
            edit.after = after;
            say((kind == Edit::MOVE ? "Moved " : "Changed ") + edit.name);
            record(std::move(edit));
        }
    };
    // Equal limits of 0 leave the drag unbounded in ImGui.
    bool moved = ImGui::DragFloat3("position", position, 0.01F, 0.0F, 0.0F, "%.2f");
    held();
    if (moved) {
        SolidState live = now;
        live.data.transform = poseOf(position, turns);
        bringTo(entity, entity->getName(), live);
    }
    letGo(Edit::MOVE);
    moved = ImGui::DragFloat3("pitch yaw roll", turns, 0.5F, 0.0F, 0.0F, "%.1f");
    held();
    if (moved) {
        SolidState live = now;
        live.data.transform = poseOf(position, turns);
        bringTo(entity, entity->getName(), live);
    }
    letGo(Edit::MOVE);
    // A local copy: toggleStatic() makes the change and records it.
    bool isStatic = now.data.isStatic;
    if (ImGui::Checkbox("static (K)", &isStatic)) {
        toggleStatic();
    }
    if (jointsOn(entity->getSolid()) > 0) {
        PanelStyle::text(PanelStyle::DIM, "material: fixed while joints hold it");
    } else if (!now.data.shapes.empty()) {
        // While a slider is held, the pending values are shown, as the solid is not yet remade
        // with them.
        pelk::Material material = materialPending ? pendingMaterial : now.data.shapes[0].material;
        bool changed = false;
        // A slider changes the material when let go: the solid is made
        // again with it, once.
        changed |= ImGui::SliderFloat("solidness", &material.solidness, 0.0F, 1.0F, "%.2f");
        changed |= ImGui::SliderFloat("friction", &material.friction, 0.0F, 1.0F, "%.2f");
        changed |= ImGui::SliderFloat("bounciness", &material.bounciness, 0.0F, 1.0F, "%.2f");
        changed |= ImGui::DragFloat("density", &material.density, 0.05F, 0.0F, 1000.0F, "%.2f");
        if (changed) {
            pendingMaterial = material;
            materialPending = true;
        }
        // Applied once nothing is active any more: the solid is remade a single time, and the
        // change is one undo step.
        if (materialPending && !ImGui::IsAnyItemActive()) {
            materialPending = false;
            changeSelectedMaterial(pendingMaterial);
        }
    }
    PanelStyle::end();
}

void WorldEditor::drawPanels() {
    PhysicalEntity* entity = getSelected();
    const Player* player = host.getPlayer();
    // Reset each frame and set again only if handles are placed, which handleGizmo() reads next
    // frame.
    gizmoPlaced = false;
    if (entity != nullptr && player != nullptr && player->getCamera() != nullptr) {
        SelectionOutline::draw(*player->getCamera(), *entity->getSolid());
        // The handles are found by the pointer in the window's pixels, also
        // in a frame that is not drawn.
        const Ogre::Viewport* viewport = player->getCamera()->getViewport();
        const ImVec2 size = ImGui::GetIO().DisplaySize;
        // Without a viewport, ImGui's display size stands in.
        viewWidth = viewport != nullptr ? static_cast<float>(viewport->getActualWidth()) : size.x;
        viewHeight = viewport != nullptr ? static_cast<float>(viewport->getActualHeight()) : size.y;
        // Not re-placed during a drag, so the handles stay where the press found them; the reach
        // is half the bounds' diagonal, or 0.5 without bounds.
        if (!gizmo.isDragging()) {
            pelk::Point3 low;
            pelk::Point3 high;
            const pelk::Point3 at = entity->getSolid()->getPosition();
            const float reach =
                entity->getSolid()->getBounds(low, high) ? 0.5F * pelk::distance(low, high) : 0.5F;
            gizmo.place(*player->getCamera(), at, reach, viewWidth, viewHeight);
        }
        // Highlights the dragged handle, else the one under the pointer.
        gizmo.draw(gizmo.isDragging() ? gizmo.getDragged() : hot);
        gizmoPlaced = true;
    }
    // The selection panel shows only when the inspecting callback is set and returns true.
    if (entity != nullptr && inspecting && inspecting()) {
        drawSelectionPanel(entity);
    }
    palette.draw();
}
