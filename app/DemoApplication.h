#pragma once

#include <string>
#include <vector>

#include "app/BaseApplication.h"

namespace pelk {
class Simulator;
struct SolidEntry;
}  // namespace pelk

class PhysicalEntity;
class Player;

// The demo scene: fog, ambient light, one point light, a star sky, the
// physical objects of the blueprint "vostrel" with their meshes, fires on the
// solids that start burning, and the player carrying the camera.
//
// Built with VOSTREL_STENCIL_SHADOWS defined (the program vostrel_b), the
// scene manager also draws additive stencil shadows.
class DemoApplication : public BaseApplication {
public:
    static constexpr const char* BLUEPRINT_FILE = "../../data/physics/vostrel.xml";
    static constexpr const char* BLUEPRINT_NAME = "vostrel";

    // Creates the simulator; the scene itself is built by setup(). Tests may
    // build the scene from another blueprint file and name.
    explicit DemoApplication(std::string blueprintFile = BLUEPRINT_FILE,
                             std::string blueprintName = BLUEPRINT_NAME);
    ~DemoApplication() override;

    pelk::Simulator* getSimulator() const { return simulator; }
    std::vector<PhysicalEntity*>& getEntities() { return entities; }
    Player* getPlayer() const { return player; }

    // Whether this build applies the extra scene-manager setting.
    static bool usesStencilShadows();

protected:
    void createScene() override;
    void createFrameListener() override;

private:
    void setUpLighting();
    void addSolidEntity(const std::string& name, const pelk::SolidEntry& entry);

    pelk::Simulator* simulator = nullptr;
    std::vector<PhysicalEntity*> entities;
    Player* player = nullptr;
    std::string blueprintFile;
    std::string blueprintName;
};
