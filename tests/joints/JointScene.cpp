#include "JointScene.h"

#include "pelk/Material.h"
#include "pelk/ode/ODESolid.h"

namespace pelk {

JointScene::JointScene() : sim(createSimulator(Vec3{0, 0, 0}, 0.01f)) {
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

dJointID idOf(Joint* joint) {
    auto* odeJoint = dynamic_cast<ODEJoint*>(joint);
    return odeJoint != nullptr ? odeJoint->getJointID() : nullptr;
}

dBodyID bodyOf(Solid* solid) {
    auto* odeSolid = dynamic_cast<ODESolid*>(solid);
    return odeSolid != nullptr ? odeSolid->getBodyID() : nullptr;
}

Vec3 JointScene::localAxis(const Solid* solid, int axis) {
    const Matrix44& m = solid->getTransform();
    return Vec3{m[4 * axis], m[4 * axis + 1], m[4 * axis + 2]};
}

}  // namespace pelk
