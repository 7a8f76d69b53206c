#include "app/demo/editing/WorldEditor.h"

#include <OgreCamera.h>
#include <OgreSceneNode.h>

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
#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintInstance.h"
#include "pelk/blueprint/BlueprintSaver.h"
#include "pelk/joints/Joint.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

namespace {

constexpr float RADIANS_TO_DEGREES = 57.2957795F;
// Room between the player's body and a thrown item.
constexpr float THROW_CLEARANCE = 0.1F;

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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

std::string joints(size_t count) {
    return std::to_string(count) + (count == 1 ? " joint" : " joints");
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
    const auto wentDown = [&](int key) {
        return snapshot.isKeyDown(key) && !previous.isKeyDown(key);
    };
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
    if (mouseFree && snapshot.isButtonDown(MB_RIGHT) && !previous.isButtonDown(MB_RIGHT)) {
        selectAtCentre();
    }
    previous = snapshot;
}

void WorldEditor::say(const std::string& text) {
    message = text;
    messageTime = secondsNow();
}

PhysicalEntity* WorldEditor::place() {
    return spawn(Edit::PLACE, 0.0F, PLACE_DISTANCE);
}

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
    const Ogre::Vector3 at = eye + look * distance;
    // Turned as the player faces, upright: a crate sits square to the view.
    pelk::Matrix44 pose;
    pose.translate(at.x, at.y, at.z);
    pose.rotate(std::atan2(-look.x, -look.z) * RADIANS_TO_DEGREES, 0.0F, 1.0F, 0.0F);

    return placeAt(kind, pose, pelk::Vec3(look.x, look.y, look.z) * speed);
}

PhysicalEntity* WorldEditor::placeAt(Edit::Kind kind, const pelk::Matrix44& pose,
                                     const pelk::Vec3& velocity) {
    if (host.getSimulator() == nullptr) {
        return nullptr;
    }
    SolidState state;
    state.present = true;
    state.data = palette.describe(pose);
    state.linearVelocity = velocity;
    const std::string name = saver->addSolid(palette.getItem().stem, state.data, nullptr);
    state.data.name = name;
    PhysicalEntity* entity = nullptr;
    if (makeSolid(name, state, entity) == nullptr) {
        say("Could not place " + name);
        return nullptr;
    }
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
    saver->follow(name, entry.solid);
    described[entity] = data;
    return entry.solid;
}

size_t WorldEditor::takeOut(PhysicalEntity* entity) {
    pelk::Solid* solid = entity->getSolid();
    if (solid == nullptr) {
        return 0;
    }
    pelk::Simulator* simulator = host.getSimulator();
    size_t attached = 0;
    for (const pelk::Joint* joint : simulator->getJoints()) {
        if (joint->getSolid1() == solid || joint->getSolid2() == solid) {
            ++attached;
        }
    }
    // Its joints go with it; every entity lets go of it, this one too.
    simulator->destroySolid(solid);
    entity->forgetSolid(solid);
    // The node stays (hidden) for the entity to come back on.
    if (entity->getNode() != nullptr) {
        entity->getNode()->setVisible(false);
    }
    return attached;
}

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

void WorldEditor::bringTo(PhysicalEntity* entity, const std::string& name,
                          const SolidState& state) {
    if (!state.present) {
        takeOut(entity);
        return;
    }
    pelk::Solid* solid = entity->getSolid();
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
    described[entity] = state.data;
    entity->update(0.0F);
}

void WorldEditor::record(Edit edit) {
    history.push(std::move(edit));
}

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

void WorldEditor::select(PhysicalEntity* entity) {
    const bool had = getSelected() != nullptr;
    selected = entity != nullptr && entity->getSolid() != nullptr ? entity : nullptr;
    if (selected != nullptr) {
        say("Selected " + InspectorPanel::nameOf(selected->getSolid()));
    } else if (had) {
        say("Nothing selected");
    }
}

PhysicalEntity* WorldEditor::getSelected() const {
    return selected != nullptr && selected->getSolid() != nullptr ? selected : nullptr;
}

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
    if (edit.before.data.isStatic && holdsPlane(edit.before.data)) {
        say(entity->getName() + " has a plane, which cannot move: it stays static");
        return false;
    }
    edit.kind = Edit::FREEZE;
    edit.entity = entity;
    edit.name = entity->getName();
    edit.after = edit.before;
    edit.after.data.isStatic = !edit.before.data.isStatic;
    edit.after.linearVelocity = pelk::Vec3();
    edit.after.angularVelocity = pelk::Vec3();
    bringTo(entity, edit.name, edit.after);
    say(edit.name + (edit.after.data.isStatic ? " is static now" : " is dynamic again"));
    record(std::move(edit));
    return true;
}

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

void WorldEditor::drawPanels() {
    const PhysicalEntity* entity = getSelected();
    const Player* player = host.getPlayer();
    if (entity != nullptr && player != nullptr && player->getCamera() != nullptr) {
        SelectionOutline::draw(*player->getCamera(), *entity->getSolid());
    }
    palette.draw();
}
