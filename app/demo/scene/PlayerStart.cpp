#include "app/demo/scene/PlayerStart.h"

#include <algorithm>
#include <cmath>

PlayerStart PlayerStart::of(const pelk::Blueprint& blueprint) {
    const auto found = blueprint.getSolids().find(SOLID_NAME);
    if (found == blueprint.getSolids().end()) {
        return PlayerStart();
    }
    const pelk::Matrix44& pose = found->second.transform;
    // The solid's z axis is the matrix's third column; the player looks the
    // other way. A start turned to look straight up or down has no level
    // direction and keeps the shipped one.
    const float x = pose[8];
    const float z = pose[10];
    const float yaw = std::hypot(x, z) > 1e-6F ? std::atan2(x, z) : 0.0F;
    return PlayerStart(pelk::Point3(pose[12], pose[13], pose[14]), yaw);
}

pelk::Blueprint PlayerStart::withoutMarker(const pelk::Blueprint& blueprint) {
    if (blueprint.getSolids().count(SOLID_NAME) == 0) {
        return blueprint;
    }
    pelk::Blueprint built;
    built.setName(blueprint.getName());
    built.setSource(blueprint.getSourceFile(), blueprint.getSourceLocation());
    for (const auto& [name, solid] : blueprint.getSolids()) {
        if (name != SOLID_NAME) {
            built.addSolid(solid);
        }
    }
    for (const auto& [name, joint] : blueprint.getJoints()) {
        built.addJoint(joint);
    }
    for (std::vector<std::string> space : blueprint.getSpaces()) {
        space.erase(std::remove(space.begin(), space.end(), SOLID_NAME), space.end());
        built.addSpace(space);
    }
    return built;
}
