#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/demo/DemoOptions.h"
#include "app/demo/RecentMessages.h"
#include "app/shell/BaseApplication.h"

namespace pelk {
class Joint;
class Simulator;
struct SolidEntry;
}  // namespace pelk

class PhysicalEntity;
class Player;

// The demo scene: fog, ambient light, one point light, a star sky, the
// physical objects of the blueprint "vostrel" with their meshes, fires on the
// solids that start burning, and the player carrying the camera.
//
// With stencilShadows in its options (the program vostrel_b), the scene
// manager also draws additive stencil shadows.
class DemoApplication : public BaseApplication {
public:
    static constexpr const char* BLUEPRINT_FILE = DemoOptions::DEFAULT_BLUEPRINT_FILE;
    static constexpr const char* BLUEPRINT_NAME = DemoOptions::DEFAULT_BLUEPRINT_NAME;

    // Creates the simulator; the scene itself is built by setup().
    explicit DemoApplication(DemoOptions options = DemoOptions());
    ~DemoApplication() override;

    pelk::Simulator* getSimulator() const { return simulator; }
    std::vector<PhysicalEntity*>& getEntities() { return entities; }
    Player* getPlayer() const { return player; }

    // Whether the scene applies the extra scene-manager setting.
    bool usesStencilShadows() const { return options.stencilShadows; }
    const DemoOptions& getOptions() const { return options; }
    // The physics layer's latest messages, for showing them on screen.
    const RecentMessages& getMessages() const { return messages; }

protected:
    void createScene() override;
    void createFrameListener() override;

private:
    void setUpLighting();
    void addSolidEntity(const std::string& name, const pelk::SolidEntry& entry);

    pelk::Simulator* simulator = nullptr;
    std::vector<PhysicalEntity*> entities;
    Player* player = nullptr;
    DemoOptions options;
    RecentMessages messages;
    // The blueprint's joints by name, for the inspector.
    std::map<const pelk::Joint*, std::string> jointNames;
};
