#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/demo/program/DemoOptions.h"
#include "app/demo/program/DemoScene.h"
#include "app/shell/BaseApplication.h"

class PhysicalEntity;
class Player;
class SandboxControls;
class WorldEditor;

// A demo program: the demo's scene (DemoScene) in the framework's window,
// driven frame by frame by the demo's frame listener, with the sandbox's
// controls taking part in every frame. The application puts them together;
// none of them knows the application.
class DemoApplication : public BaseApplication {
public:
    static constexpr const char* BLUEPRINT_FILE = DemoOptions::DEFAULT_BLUEPRINT_FILE;
    static constexpr const char* BLUEPRINT_NAME = DemoOptions::DEFAULT_BLUEPRINT_NAME;

    // Creates the simulator; the scene itself is built by setup().
    explicit DemoApplication(DemoOptions options = DemoOptions());
    ~DemoApplication() override;

    DemoScene& getScene() { return scene; }
    pelk::Simulator* getSimulator() const { return scene.getSimulator(); }
    std::vector<PhysicalEntity*>& getEntities() { return scene.getEntities(); }
    Player* getPlayer() const { return scene.getPlayer(); }
    const std::string& getBlueprintFile() const { return scene.getBlueprintFile(); }
    // The blueprint the scene is built from: the last one that loaded cleanly
    // (or the one read at start, whatever it held).
    const pelk::Blueprint& getLoadedBlueprint() const { return scene.getLoadedBlueprint(); }
    // Made with the frame listener; none before.
    SandboxControls* getSandbox() const { return sandbox.get(); }
    // Made with the frame listener; none before.
    WorldEditor* getEditor() const { return editor.get(); }

    // Whether the scene applies the extra scene-manager setting.
    bool usesStencilShadows() const { return scene.usesStencilShadows(); }
    const DemoOptions& getOptions() const { return scene.getOptions(); }
    // The physics layer's latest messages, for showing them on screen.
    const RecentMessages& getMessages() const { return scene.getMessages(); }

protected:
    void createScene() override;
    void createFrameListener() override;

private:
    DemoScene scene;
    std::unique_ptr<SandboxControls> sandbox;
    std::unique_ptr<WorldEditor> editor;
};
