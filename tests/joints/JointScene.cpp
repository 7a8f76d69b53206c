/*
 * Builds the fixture's scene: a simulator with no gravity, step 0.01 and sleeping off, unit boxes
 * at given positions, whole steps, and a solid's local axis read from its transform.
 */
#include "JointScene.h"

#include "pelk/world/Material.h"
#include "support/PelkTestSupport.h"

namespace pelk {

JointScene::JointScene() : sim(pelktest::createSimulator(Vec3{0, 0, 0}, 0.01f)) {
    sim->setSleepTendency(0);
}

Solid* JointScene::box(float x, float y, float z, bool isStatic) {
    Matrix44 pose;
    pose.translate(x, y, z);
    Solid* solid = sim->createSolid(isStatic, pose, nullptr);
    solid->addBox(Vec3{1, 1, 1}, Matrix44(), defaultMaterial);
    return solid;
}

void JointScene::steps(int count) {
    for (int i = 0; i < count; ++i) {
        sim->advance(sim->getStepSize());
    }
}

Vec3 JointScene::localAxis(const Solid* solid, int axis) {
    const Matrix44& m = solid->getTransform();
    // Reads entries 4*axis to 4*axis+2 of the transform, so axis 1 reads entries 4, 5 and 6.
    return Vec3{m[4 * axis], m[4 * axis + 1], m[4 * axis + 2]};
}

}  // namespace pelk
