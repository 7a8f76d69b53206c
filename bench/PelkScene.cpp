/*
 * Builds the benchmark pile directly on the ODE simulator with a chosen root-space kind and thread
 * count, adds single boxes, counts sleeping dynamic solids and reads the process's memory figures.
 * buildPelkScene seeds ODE's random generator before it creates the simulator. It then creates the
 * static ground before any box and places each box through addPelkBox.
 */
#include "PelkScene.h"

#include <ode/ode.h>

#include <fstream>
#include <string>

#include "pelk/math/Matrix44.h"
#include "pelk/math/Vec3.h"
#include "pelk/ode/ODESimulator.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"

pelk::Solid* addPelkBox(pelk::Simulator* simulator, const BoxPose& pose, bool isStatic) {
    pelk::Matrix44 m;
    m.translate(pose.x, pose.y, pose.z);
    // A zero angle skips the rotation, so boxes from restingLayout get only the translation.
    if (pose.angle != 0.0f) {
        m.rotate(pose.angle, pose.ax, pose.ay, pose.az);
    }
    pelk::Solid* box = simulator->createSolid(isStatic, m, nullptr);
    box->addBox(pelk::Vec3(kBoxSide, kBoxSide, kBoxSide), pelk::Matrix44(), pelk::defaultMaterial);
    return box;
}

pelk::Simulator* buildPelkScene(const std::vector<BoxPose>& poses, pelk::ODESpaceKind spaceKind,
                                int threads) {
    // The quick step shuffles its constraints with ODE's one random
    // generator; a fixed seed makes every build move alike.
    dRandSetSeed(0);
    pelk::Simulator* simulator =
        new pelk::ODESimulator(pelk::Vec3(0.0f, kGravityY, 0.0f), kStepSize, spaceKind, threads);
    pelk::Solid* ground = simulator->createSolid(true, pelk::Matrix44(), nullptr);
    float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    ground->addPlane(plane, pelk::defaultMaterial);
    for (const BoxPose& pose : poses) {
        addPelkBox(simulator, pose, false);
    }
    return simulator;
}

int countAsleep(const pelk::Simulator* simulator) {
    int asleep = 0;
    for (const pelk::Solid* s : simulator->getSolids()) {
        // Static solids such as the ground are never counted, so the result runs from 0 to the
        // number of dynamic boxes.
        asleep += (!s->isStatic() && s->isAsleep()) ? 1 : 0;
    }
    return asleep;
}

namespace {

long statusKiB(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, key.size(), key) == 0) {
            // std::stol skips the spaces after the key and stops at " kB", so "VmRSS:    2048 kB"
            // gives 2048.
            return std::stol(line.substr(key.size()));
        }
    }
    // This is reached when the file cannot be read or no line starts with the key.
    return 0;
}

}  // namespace

long residentKiB() {
    return statusKiB("VmRSS:");
}

long peakResidentKiB() {
    return statusKiB("VmHWM:");
}
