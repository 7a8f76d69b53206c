#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vostrel_fuzz {

// What one pass of a blueprint file through the physics layer produced.
struct PathOutcome {
    int blueprintsFound = 0;  // names that gave a non-empty blueprint
    int solids = 0;           // solids created over all blueprints
    int joints = 0;           // joints created over all blueprints
    int nonFinitePoses = 0;   // solids whose pose was not finite after the steps
    float farthest = 0.0f;    // largest distance of a finite pose from the origin
    // Whether the checker's findings for the file agree with what reading
    // and instantiating it report (see checkAgainstLayer); why not, if not.
    bool checkerAgrees = true;
    std::string disagreement;
};

// What the blueprint checker says of a file against what the layer itself
// reports while reading the file and instantiating every blueprint the
// manager would keep. They agree when
// - the checker finds an error exactly when the layer reports one (a file
//   the checker finds unusable only for want of a blueprint is no error of
//   the layer's), and
// - the checker finds something whenever the layer reports anything.
// The checker may find more than the layer says: what both ignore silently.
struct CheckAgreement {
    bool layerErrors = false;
    bool layerMessages = false;
    bool checkerErrors = false;
    bool checkerFindings = false;
    std::string layerFirst;    // the first line the layer reported
    std::string checkerFirst;  // the first finding of the checker

    bool agrees() const {
        return layerErrors == checkerErrors && (!layerMessages || checkerFindings);
    }
    std::string describe() const;
};

CheckAgreement checkAgainstLayer(const std::string& filename);

// The number of fixed steps every instantiated blueprint is advanced.
constexpr int kSteps = 200;
// The step size handed to the simulator; advance is called once per step.
constexpr float kStepSize = 0.01f;

// The blueprint names an input can have made: the value of every
// attribute called "name" in it, with the XML reader's five predefined
// entities resolved, each once. The blueprint store lives as long as the
// process and keeps the first blueprint of a name, so asking for exactly
// these names reaches what this input loaded (or the earlier blueprint
// of the same name).
std::vector<std::string> findNames(const std::string& bytes);

// The whole path a user's file takes: loadFile, then for every name
// getBlueprint, instantiateBlueprint on a fresh simulator, kSteps calls of
// advance, destroySolid of every instantiated solid and deletion of the
// simulator.
PathOutcome runFile(const std::string& filename, const std::vector<std::string>& names);

// Writes bytes to a file private to this process, runs it and checks it
// against the layer.
PathOutcome runBytes(const std::string& bytes);

}  // namespace vostrel_fuzz
