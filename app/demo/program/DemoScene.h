#pragma once

#include <OgreQuaternion.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/demo/editing/EditHost.h"
#include "app/demo/program/DemoOptions.h"
#include "app/demo/program/SceneSource.h"
#include "app/demo/sandbox/RecentMessages.h"
#include "app/demo/sandbox/SandboxHost.h"
#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintInstance.h"
#include "pelk/blueprint/Diagnostic.h"

namespace Ogre {
class Camera;
class SceneManager;
}  // namespace Ogre

namespace pelk {
class Joint;
class Simulator;
class StateRecorder;
struct SolidEntry;
}  // namespace pelk

class PhysicalEntity;
class Player;

// The demo's world: fog, ambient light, one point light, a star sky, the
// physical objects of the blueprint "vostrel" with their meshes, fires on the
// solids that start burning, and the player carrying the camera.
//
// With stencilShadows in its options (the program vostrel_b), the scene
// manager also draws additive stencil shadows.
//
// The scene can be built again as it was after loading (reset), also from
// the blueprint file read anew (reload): the sandbox's controls ask for both
// (it is their host), and the frame listener follows it to its new player
// and simulator (it is the listener's source). The world editor adds solids
// to it and saves it (it is the editor's host). It knows none of them.
class DemoScene : public SandboxHost, public SceneSource, public EditHost {
public:
    // Creates the simulator; the scene itself is built by create().
    explicit DemoScene(DemoOptions options);
    ~DemoScene() override;
    DemoScene(const DemoScene&) = delete;
    DemoScene& operator=(const DemoScene&) = delete;

    // Builds the scene in the scene manager, the player carrying the camera.
    void create(Ogre::SceneManager* sceneManager, Ogre::Camera* camera);

    pelk::Simulator* getSimulator() const override { return simulator; }
    std::vector<PhysicalEntity*>& getEntities() override { return entities; }
    Player* getPlayer() const override { return player; }
    const std::string& getBlueprintFile() const override { return options.blueprintFile; }
    const FireTally& getFireTally() const override;
    void setRecorder(pelk::StateRecorder* newRecorder) override;
    std::uint64_t getBuildNumber() const override { return buildNumber; }
    bool lacksMeshes() const override { return meshless; }
    const std::map<const pelk::Joint*, std::string>& getJointNames() const override {
        return jointNames;
    }
    // The blueprint the scene is built from: the last one that loaded cleanly
    // (or the one read at start, whatever it held).
    const pelk::Blueprint& getLoadedBlueprint() const override { return blueprint; }
    const pelk::BlueprintInstance& getBuiltInstance() const override { return instance; }
    PhysicalEntity* showSolid(const std::string& name, const pelk::SolidEntry& entry) override;
    void adoptSavedFile() override;
    // What the blueprint read at start had to say, as `pelk check` says it.
    const std::vector<pelk::Diagnostic>& getStartProblems() const { return startProblems; }

    void resetScene() override;
    ReloadResult reloadBlueprint() override;
    ReloadResult openBlueprintFile(const std::string& file) override;

    // Whether the scene applies the extra scene-manager setting.
    bool usesStencilShadows() const { return options.stencilShadows; }
    const DemoOptions& getOptions() const { return options; }
    // The physics layer's latest messages, for showing them on screen.
    const RecentMessages& getMessages() const { return messages; }

private:
    static pelk::Simulator* makeSimulator();
    // Reads the world's file and picks its blueprint: the one named in the
    // options, or the file's only one when none is named. Empty, with a
    // message, when there is none to pick.
    pelk::Blueprint readWorld();
    // The light, the blueprint's solids and the player, from `blueprint`.
    void buildScene();
    // Every entity and scene node of the scene, and the simulator, go; a new
    // empty simulator takes its place.
    void clearScene();
    void setUpLighting();
    PhysicalEntity* addSolidEntity(const std::string& name, const pelk::SolidEntry& entry);
    // The blueprint file as `pelk check` sees it (nothing is printed).
    // `complete` is false when the checker failed: a warning says so.
    std::vector<pelk::Diagnostic> checkFile(bool& complete) const;
    // The findings of `checked` that concern `candidate` (not the file's
    // other blueprints), with the program's own messages since the message
    // count was `before` (meshes it lacks, no blueprint to pick, a start
    // marker's lost parts), and the layer's too when the checker could not
    // finish. The program's messages are left out when the file cannot be
    // used at all: the checker says why better.
    std::vector<pelk::Diagnostic> findingsOf(const pelk::Blueprint& candidate,
                                             const std::vector<pelk::Diagnostic>& checked,
                                             bool checkedFully, size_t before) const;
    // Reports each mesh of `candidate` that the resources lack.
    void checkMeshes(const pelk::Blueprint& candidate) const;

    pelk::Simulator* simulator = nullptr;
    std::vector<PhysicalEntity*> entities;
    Player* player = nullptr;
    DemoOptions options;
    RecentMessages messages;
    pelk::Blueprint blueprint;
    // What the last build made of `blueprint`.
    pelk::BlueprintInstance instance;
    Ogre::SceneManager* sceneManager = nullptr;
    Ogre::Camera* camera = nullptr;
    // The camera's way at the shipped start, and at the blueprint's start.
    Ogre::Quaternion shippedOrientation = Ogre::Quaternion::IDENTITY;
    Ogre::Quaternion startOrientation = Ogre::Quaternion::IDENTITY;
    std::vector<pelk::Diagnostic> startProblems;
    pelk::StateRecorder* recorder = nullptr;
    std::uint64_t buildNumber = 0;
    bool meshless = false;
    // The blueprint's joints by name, for the inspector.
    std::map<const pelk::Joint*, std::string> jointNames;
};
