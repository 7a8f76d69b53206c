#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace pelk {
class Joint;
class Simulator;
}  // namespace pelk

class Player;

// The scene a frame listener drives, as it is now. The scene may be built
// again (a reset, a reload) with a new player and simulator; the listener
// looks here for them rather than being told, so the scene never needs to
// know who drives it.
class SceneSource {
public:
    virtual ~SceneSource() = default;

    // Changes whenever the scene is built again.
    virtual std::uint64_t getBuildNumber() const = 0;
    virtual Player* getPlayer() const = 0;
    virtual pelk::Simulator* getSimulator() const = 0;
    // The world has solids but none of them has a mesh: nothing of it shows
    // unless the shapes are drawn.
    virtual bool lacksMeshes() const = 0;
    // The blueprint's joints by name, for the inspector.
    virtual const std::map<const pelk::Joint*, std::string>& getJointNames() const = 0;

protected:
    SceneSource() = default;
    SceneSource(const SceneSource&) = default;
    SceneSource& operator=(const SceneSource&) = default;
};
