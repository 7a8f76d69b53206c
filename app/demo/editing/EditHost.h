#pragma once

#include <cstdint>
#include <string>

namespace pelk {
class Blueprint;
class Simulator;
struct BlueprintInstance;
struct SolidEntry;
}  // namespace pelk

class PhysicalEntity;
class Player;

// What the world editor needs from the program that shows the scene: the
// world and the player's eye, the blueprint it was built from, and showing a
// solid made while the world runs as the scene shows its own.
class EditHost {
public:
    virtual ~EditHost() = default;

    virtual pelk::Simulator* getSimulator() const = 0;
    virtual Player* getPlayer() const = 0;
    // Changes whenever the scene is built again (every edit is then gone).
    virtual std::uint64_t getBuildNumber() const = 0;
    // The blueprint the scene was last built from, and what building it made.
    virtual const pelk::Blueprint& getLoadedBlueprint() const = 0;
    virtual const pelk::BlueprintInstance& getBuiltInstance() const = 0;
    virtual const std::string& getBlueprintFile() const = 0;
    // A new entity in the scene's list for the solid of `entry`, drawn with
    // the entry's mesh and material; the scene owns it.
    virtual PhysicalEntity* showSolid(const std::string& name, const pelk::SolidEntry& entry) = 0;
    // The file was just saved: a reset builds the world it now holds.
    virtual void adoptSavedFile() = 0;

protected:
    EditHost() = default;
    EditHost(const EditHost&) = default;
    EditHost& operator=(const EditHost&) = default;
};
