#include "app/demo/program/DemoScene.h"

#include <OgreCamera.h>
#include <OgreEdgeListBuilder.h>
#include <OgreEntity.h>
#include <OgreException.h>
#include <OgreLight.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <exception>
#include <memory>
#include <utility>

#include "app/demo/scene/FlammableEntity.h"
#include "app/demo/scene/PhysicalEntity.h"
#include "app/demo/scene/Player.h"
#include "app/demo/scene/PlayerStart.h"
#include "app/demo/scene/SceneContext.h"
#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintChecker.h"
#include "pelk/blueprint/BlueprintInstance.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "pelk/blueprint/SolidEntry.h"
#include "pelk/log/Log.h"
#include "pelk/state/StateRecorder.h"
#include "pelk/world/Simulator.h"

namespace {

bool hasErrors(const std::vector<pelk::Diagnostic>& findings) {
    return pelk::BlueprintChecker::has(findings, pelk::DIAGNOSTIC_ERROR) ||
           pelk::BlueprintChecker::has(findings, pelk::DIAGNOSTIC_FATAL);
}

const pelk::Vec3 GRAVITY(0.0F, -19.62F, 0.0F);
constexpr float INITIAL_STEP_SIZE = 0.0167F;
constexpr float STEP_SIZE = 0.01F;

constexpr float PLAYER_SIZE = 1.5F;
// The messages name the operations as the program has always named them.
constexpr const char* LOAD_WORLD = "DemoApplication::loadWorld";

// Where the fire of a solid that burns from the start sits, in the solid's frame.
const pelk::Vec3 INITIAL_FIRE_OFFSET(-0.1F, 0.0F, -1.0F);

// The engine builds no edge lists for a mesh read from a file (it expects them
// in the file, and ours carry none), and without an edge list a mesh casts no
// stencil shadow at all. Building them here, before the first entity uses the
// mesh, also lets the mesh prepare its vertices for the shadow volumes. Returns
// whether the mesh encloses a volume: only a closed mesh gives a sound shadow
// volume (the flat, open ground would only cost time and could only shadow
// what lies beneath it).
bool prepareForShadowVolumes(const Ogre::MeshPtr& mesh) {
    if (!mesh->isEdgeListBuilt()) {
        mesh->buildEdgeList();
    }
    if (!mesh->isPreparedForShadowVolumes()) {
        mesh->prepareForShadowVolume();
    }
    const Ogre::EdgeData* edges = mesh->getEdgeList();
    return edges != nullptr && edges->isClosed;
}

// The way the camera looks: its node's, when it hangs on one, otherwise its
// own (a free camera, which the engine marks outdated but fully supports).
Ogre::Quaternion viewOrientation(const Ogre::Camera* camera) {
    if (const Ogre::SceneNode* node = camera->getParentSceneNode()) {
        return node->getOrientation();
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return camera->getOrientation();
#pragma GCC diagnostic pop
}

void setViewOrientation(Ogre::Camera* camera, const Ogre::Quaternion& orientation) {
    if (Ogre::SceneNode* node = camera->getParentSceneNode()) {
        node->setOrientation(orientation);
        return;
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    camera->setOrientation(orientation);
#pragma GCC diagnostic pop
}

}  // namespace

pelk::Simulator* DemoScene::makeSimulator() {
    pelk::Simulator* made = pelk::createSimulator(GRAVITY, INITIAL_STEP_SIZE);
    made->setStepSize(STEP_SIZE);
    return made;
}

DemoScene::DemoScene(DemoOptions options)
    : simulator(makeSimulator()), options(std::move(options)) {
    messages.install();
}

DemoScene::~DemoScene() {
    // Last created first, the player last; the engine still exists, so fires
    // can give their lights and particle systems back.
    while (!entities.empty()) {
        delete entities.back();
        entities.pop_back();
    }
    player = nullptr;
    SceneContext& context = SceneContext::getInstance();
    if (context.getEntities() == &entities) {
        context.initialise(nullptr, nullptr, nullptr);
    }
    delete simulator;
    simulator = nullptr;
}

const FireTally& DemoScene::getFireTally() const {
    return SceneContext::getInstance().getFireTally();
}

void DemoScene::setRecorder(pelk::StateRecorder* newRecorder) {
    if (recorder != nullptr) {
        recorder->attach(nullptr);
    }
    recorder = newRecorder;
    if (recorder != nullptr) {
        recorder->attach(simulator);
    }
}

void DemoScene::create(Ogre::SceneManager* manager, Ogre::Camera* view) {
    sceneManager = manager;
    camera = view;
    SceneContext& context = SceneContext::getInstance();
    context.initialise(simulator, &entities, sceneManager);

    if (usesStencilShadows()) {
        // The old engine's shadow technique 2: additive stencil shadows. Shadow
        // volumes need the meshes' edge lists: meshes made in code build them
        // as they load; those read from files get them in addSolidEntity.
        Ogre::MeshManager::getSingleton().setPrepareAllMeshesForShadowVolumes(true);
        sceneManager->setShadowTechnique(Ogre::SHADOWTYPE_STENCIL_ADDITIVE);
    }

    sceneManager->setFog(Ogre::FOG_EXP, Ogre::ColourValue(0.2F, 0.2F, 0.2F, 1.0F), 0.001F, 10.0F,
                         80.0F);
    sceneManager->setAmbientLight(Ogre::ColourValue(0.05F, 0.05F, 0.05F, 1.0F));
    sceneManager->setSkyBox(true, "SkyBoxes/StarsSkyBox", 5000.0F, true,
                            Ogre::Quaternion::IDENTITY);

    const size_t before = messages.getTotal();
    blueprint = readWorld();
    PlayerStart::warnOfLostParts(blueprint, LOAD_WORLD);
    shippedOrientation = viewOrientation(camera);
    buildScene();
    bool complete = true;
    const std::vector<pelk::Diagnostic> checked = checkFile(complete);
    startProblems = findingsOf(blueprint, checked, complete, before);
}

pelk::Blueprint DemoScene::readWorld() {
    pelk::BlueprintManager& manager = pelk::BlueprintManager::getInstance();
    if (!options.blueprintName.empty()) {
        // A file read again replaces what it held before.
        manager.removeBlueprint(options.blueprintName);
        manager.loadFile(options.blueprintFile);
        return manager.getBlueprint(options.blueprintName);
    }
    const std::vector<pelk::Blueprint> found = manager.readFile(options.blueprintFile);
    for (const pelk::Blueprint& each : found) {
        manager.removeBlueprint(each.getName());
        manager.addBlueprint(each);
    }
    if (found.size() == 1) {
        return found.front();
    }
    if (found.empty()) {
        pelk::logError(LOAD_WORLD, "No blueprint in " + options.blueprintFile);
        return pelk::Blueprint();
    }
    std::string names;
    for (const pelk::Blueprint& each : found) {
        names += (names.empty() ? "" : ", ") + each.getName();
    }
    pelk::logError(LOAD_WORLD, options.blueprintFile + " holds " + std::to_string(found.size()) +
                                   " blueprints (" + names +
                                   "): name the one to open after the file");
    return pelk::Blueprint();
}

void DemoScene::buildScene() {
    setUpLighting();
    instance = simulator->instantiateBlueprint(PlayerStart::withoutMarker(blueprint));
    const PlayerStart start = PlayerStart::of(blueprint);
    const pelk::Point3& feet = start.getFeet();
    player = new Player(feet.x, feet.y, feet.z, PLAYER_SIZE, simulator);
    player->setCamera(camera);
    startOrientation =
        Ogre::Quaternion(Ogre::Radian(start.getYawRadians()), Ogre::Vector3::UNIT_Y) *
        shippedOrientation;
    setViewOrientation(camera, startOrientation);
    player->setName("player");
    entities.push_back(player);
    for (const auto& [name, joint] : instance.joints) {
        jointNames[joint] = name;
    }

    meshless = !instance.solids.empty();
    for (const auto& [name, entry] : instance.solids) {
        addSolidEntity(name, entry);
        meshless = meshless && entry.getParam("mesh").empty();
    }
    PhysicalEntity::updateAll(entities, 0.0F);
}

void DemoScene::clearScene() {
    while (!entities.empty()) {
        delete entities.back();
        entities.pop_back();
    }
    player = nullptr;
    jointNames.clear();
    instance = pelk::BlueprintInstance();
    SceneContext& context = SceneContext::getInstance();
    context.destroyNodes();
    if (recorder != nullptr) {
        recorder->attach(nullptr);
    }
    context.initialise(nullptr, nullptr, nullptr);
    delete simulator;
    simulator = makeSimulator();
    context.initialise(simulator, &entities, sceneManager);
}

void DemoScene::resetScene() {
    clearScene();
    buildScene();
    setViewOrientation(camera, startOrientation);
    if (recorder != nullptr) {
        recorder->attach(simulator);
    }
    // The frame listener finds the new player and simulator from here.
    ++buildNumber;
}

SandboxHost::ReloadResult DemoScene::reloadBlueprint() {
    ReloadResult result;
    const size_t before = messages.getTotal();
    const pelk::Blueprint candidate = readWorld();
    PlayerStart::warnOfLostParts(candidate, LOAD_WORLD);
    bool complete = true;
    const std::vector<pelk::Diagnostic> checked = checkFile(complete);
    if (hasErrors(checked)) {
        // What building it would meet goes to standard output as it always
        // did; a world of its own meets it without touching the running one.
        std::unique_ptr<pelk::Simulator> trial(makeSimulator());
        trial->instantiateBlueprint(PlayerStart::withoutMarker(candidate));
    }
    checkMeshes(candidate);
    result.problems = findingsOf(candidate, checked, complete, before);
    if (hasErrors(result.problems)) {
        return result;
    }
    blueprint = candidate;
    resetScene();
    result.loaded = true;
    return result;
}

SandboxHost::ReloadResult DemoScene::openBlueprintFile(const std::string& file) {
    options.blueprintFile = file;
    // A file opened by itself shows its only blueprint.
    options.blueprintName.clear();
    return reloadBlueprint();
}

std::vector<pelk::Diagnostic> DemoScene::checkFile(bool& complete) const {
    complete = true;
    try {
        return pelk::BlueprintChecker::checkFile(options.blueprintFile);
    } catch (const std::exception& failure) {
        complete = false;
        // A checker that fails must not take the program with it: the
        // reader's own messages stand in for its findings.
        pelk::Diagnostic d;
        d.file = options.blueprintFile;
        d.severity = pelk::DIAGNOSTIC_WARNING;
        d.message = std::string("The file could not be checked fully (") + failure.what() +
                    "); the reader's messages follow";
        return {d};
    }
}

std::vector<pelk::Diagnostic> DemoScene::findingsOf(const pelk::Blueprint& candidate,
                                                    const std::vector<pelk::Diagnostic>& checked,
                                                    bool checkedFully, size_t before) const {
    const bool unusable = pelk::BlueprintChecker::has(checked, pelk::DIAGNOSTIC_FATAL);
    // Findings about the file's other blueprints are theirs, not this world's.
    const std::string own =
        candidate.getName().empty() ? "" : "PelkBlueprint[" + candidate.getName() + "]";
    std::vector<pelk::Diagnostic> found;
    for (pelk::Diagnostic d : checked) {
        const bool another = !own.empty() && d.elementPath.rfind("PelkBlueprint[", 0) == 0 &&
                             d.elementPath.rfind(own, 0) != 0;
        if (another) {
            continue;
        }
        if (d.file.empty()) {
            d.file = options.blueprintFile;
        }
        found.push_back(d);
    }
    for (const pelk::LogRecord& record : messages.since(before)) {
        const bool layers = record.origin.rfind("pelk::", 0) == 0;
        if ((layers && checkedFully) || (!layers && unusable)) {
            continue;
        }
        pelk::Diagnostic d = pelk::diagnosticFromLogRecord(record);
        if (d.file.empty()) {
            d.file = options.blueprintFile;
        }
        found.push_back(d);
    }
    if (candidate.getName().empty() && !hasErrors(found)) {
        pelk::Diagnostic d;
        d.file = options.blueprintFile;
        d.message = "No blueprint named '" + options.blueprintName + "' in the file";
        found.push_back(d);
    }
    return found;
}

void DemoScene::checkMeshes(const pelk::Blueprint& candidate) const {
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    Ogre::ResourceGroupManager& resources = Ogre::ResourceGroupManager::getSingleton();
    for (const auto& [name, solid] : candidate.getSolids()) {
        for (const auto& [param, value] : solid.params) {
            if (param == "mesh" && !value.empty() && !meshes.resourceExists(value) &&
                !resources.resourceExistsInAnyGroup(value)) {
                std::string message = "Cannot find mesh ";
                message.append(value).append(" for solid ").append(name);
                pelk::logError("DemoApplication::reloadBlueprint", message);
            }
        }
    }
}

void DemoScene::setUpLighting() {
    SceneContext& context = SceneContext::getInstance();
    Ogre::Light* light = context.requestLight(true);
    if (light == nullptr) {
        return;
    }
    light->setType(Ogre::Light::LT_POINT);
    light->setDiffuseColour(0.6F, 0.6F, 0.8F);
    light->setSpecularColour(1.0F, 1.0F, 1.0F);
    Ogre::SceneNode* lightNode = context.createNode();
    lightNode->setPosition(-80.0F, 30.0F, -10.0F);
    lightNode->attachObject(light);
}

PhysicalEntity* DemoScene::showSolid(const std::string& name, const pelk::SolidEntry& entry) {
    PhysicalEntity* entity = addSolidEntity(name, entry);
    entity->update(0.0F);
    return entity;
}

void DemoScene::adoptSavedFile() {
    // A file that no longer holds the blueprint (renamed behind our back)
    // keeps the blueprint the world was built from.
    pelk::Blueprint saved = readWorld();
    if (!saved.getName().empty() && saved.getName() == blueprint.getName()) {
        blueprint = saved;
    }
}

PhysicalEntity* DemoScene::addSolidEntity(const std::string& name, const pelk::SolidEntry& entry) {
    Ogre::SceneNode* node = SceneContext::getInstance().createNode();
    PhysicalEntity* entity = nullptr;
    if (entry.getParam("flammable") == "true") {
        auto* flammable = new FlammableEntity(node, simulator);
        if (entry.getParam("burning") == "true") {
            SceneContext::getInstance().ignite(flammable, INITIAL_FIRE_OFFSET);
            flammable->setBurning(true);
        }
        entity = flammable;
    } else {
        entity = new PhysicalEntity(node, simulator);
    }
    entity->setSolid(entry.solid);
    entity->setName(name);

    const std::string mesh = entry.getParam("mesh");
    if (!mesh.empty()) {
        try {
            Ogre::MeshPtr loaded =
                Ogre::MeshManager::getSingleton().load(mesh, Ogre::RGN_AUTODETECT);
            bool castsShadow = true;
            if (usesStencilShadows()) {
                castsShadow = prepareForShadowVolumes(loaded);
            }
            Ogre::Entity* shown = sceneManager->createEntity(name, loaded);
            shown->setCastShadows(castsShadow);
            const std::string material = entry.getParam("material");
            if (!material.empty()) {
                shown->setMaterialName(material);
            }
            node->attachObject(shown);
        } catch (const Ogre::Exception&) {
            // A blueprint naming a mesh the resources lack still gives a working
            // scene: the solid collides unseen. The engine's log has the details.
            pelk::logError("DemoApplication::createScene",
                           "Cannot load mesh " + mesh + " for solid " + name);
        }
    }
    entities.push_back(entity);
    return entity;
}
