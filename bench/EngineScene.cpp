/*
 * Builds benchmark simulators on a chosen physics engine. One is a static ground plane followed by
 * one dynamic box per pose, placed through addPelkBox. The other is the "vostrel" blueprint, read
 * from file once into a function-local static and instantiated into each new simulator.
 */
#include "EngineScene.h"

#include "PelkScene.h"
#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintManager.h"
#include "pelk/math/Matrix44.h"
#include "pelk/math/Vec3.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

pelk::Simulator* buildPelkSceneOn(pelk::PhysicsEngine engine, const std::vector<BoxPose>& poses) {
    pelk::Simulator* simulator =
        pelk::createSimulator(pelk::Vec3(0.0f, kGravityY, 0.0f), kStepSize, engine);
    pelk::Solid* ground = simulator->createSolid(true, pelk::Matrix44(), nullptr);
    // Plane coefficients are an upward normal (0, 1, 0) and offset 0, which gives the ground y = 0
    // that box heights are measured from.
    float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    ground->addPlane(plane, pelk::defaultMaterial);
    for (const BoxPose& pose : poses) {
        addPelkBox(simulator, pose, false);
    }
    return simulator;
}

pelk::Simulator* buildShippedSceneOn(pelk::PhysicsEngine engine) {
    // The static is initialised only on the first call, so the file is read once and later calls
    // reuse the copy.
    static const pelk::Blueprint blueprint = [] {
        pelk::BlueprintManager& manager = pelk::BlueprintManager::getInstance();
        manager.loadFile(VOSTREL_BLUEPRINT_FILE);
        return manager.getBlueprint("vostrel");
    }();
    pelk::Simulator* simulator =
        pelk::createSimulator(pelk::Vec3(0.0f, -19.62f, 0.0f), 0.0167f, engine);
    // The step given at creation is replaced at once by kStepSize, so this scene steps like the
    // pile scenes.
    simulator->setStepSize(kStepSize);
    simulator->instantiateBlueprint(blueprint);
    return simulator;
}
