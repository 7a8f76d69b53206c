#include "pelk/pelk.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Building a small world through nothing but the umbrella header shows that
// it carries everything an application needs.
TEST(Umbrella, BuildsAndStepsAWorldWithOnlyThePublicHeader) {
    std::unique_ptr<pelk::Simulator> sim(pelk::createSimulator(pelk::Vec3(0, -9.81f, 0), 0.01f));
    pelk::Matrix44 pose;
    pose.translate(0, 5, 0);
    pelk::Solid* box = sim->createSolid(false, pose, nullptr);
    box->addBox(pelk::Vec3(1, 1, 1), pelk::Matrix44(), pelk::defaultMaterial);
    sim->advance(0.1f);
    EXPECT_LT(box->getPosition().y, 5.0f);
}

}  // namespace
