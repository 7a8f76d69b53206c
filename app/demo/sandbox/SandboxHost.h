#pragma once

#include <string>
#include <vector>

#include "pelk/blueprint/Diagnostic.h"

namespace pelk {
class Simulator;
class StateRecorder;
}  // namespace pelk

class FireTally;
class PhysicalEntity;

// What the sandbox controls need from the program that shows the scene: its
// world, recording it, and rebuilding it.
class SandboxHost {
public:
    struct ReloadResult {
        // The new blueprint replaced the scene; otherwise the scene stays as
        // it was and `problems` says why. A blueprint with warnings only
        // replaces the scene, and `problems` holds the warnings.
        bool loaded = false;
        std::vector<pelk::Diagnostic> problems;
    };

    virtual ~SandboxHost() = default;

    virtual pelk::Simulator* getSimulator() const = 0;
    virtual std::vector<PhysicalEntity*>& getEntities() = 0;
    // The world has solids but none of them has a mesh (see SceneSource).
    virtual bool lacksMeshes() const = 0;
    // The blueprint file the scene comes from.
    virtual const std::string& getBlueprintFile() const = 0;
    // How many fires have burnt out, for the history to compare with.
    virtual const FireTally& getFireTally() const = 0;
    // The scene's simulator is recorded by `recorder` from now on, also the
    // new one whenever the scene is built again (none: not recorded).
    virtual void setRecorder(pelk::StateRecorder* recorder) = 0;

    // The scene as it was just after loading: every entity and physics object
    // made again from the loaded blueprint, the player and the view back at
    // the start, fires and lights as they were.
    virtual void resetScene() = 0;
    // Reads the blueprint file again. A file without errors (warnings are
    // fine) replaces the blueprint, and then the scene is reset from it.
    virtual ReloadResult reloadBlueprint() = 0;
    // Makes `file` the blueprint file from now on (its only blueprint is
    // shown) and reads it as reloadBlueprint does.
    virtual ReloadResult openBlueprintFile(const std::string& file) = 0;

protected:
    SandboxHost() = default;
    SandboxHost(const SandboxHost&) = default;
    SandboxHost& operator=(const SandboxHost&) = default;
};
