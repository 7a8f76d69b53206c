/*
 * Reads the player's start from a blueprint's marker solid, builds a copy of the blueprint without
 * that marker, and warns of what the marker loses. The three static functions find the marker by
 * the same name, and namesMarker picks out its joints for both the copy and the warnings. A caller
 * that wants both the warnings and the built copy passes the original blueprint to each, since the
 * copy no longer holds the marker.
 */
#include "app/demo/scene/PlayerStart.h"

#include <algorithm>
#include <cmath>

#include "pelk/log/Log.h"

namespace {

// A joint counts as the marker's when either of its two solids is the marker.
bool namesMarker(const pelk::JointData& joint) {
    return joint.solid1Name == PlayerStart::SOLID_NAME ||
           joint.solid2Name == PlayerStart::SOLID_NAME;
}

// The source file is added to the text only when the blueprint has one, while the record's file
// field is always set. The element path places the element under the blueprint's name.
void warn(const pelk::Blueprint& blueprint, const std::string& origin, std::string text,
          const pelk::SourceLocation& where, const std::string& element) {
    pelk::LogRecord record;
    record.severity = pelk::LOG_WARNING;
    record.origin = origin;
    if (!blueprint.getSourceFile().empty()) {
        text += " in " + blueprint.getSourceFile();
    }
    record.text = std::move(text);
    record.file = blueprint.getSourceFile();
    record.line = where.line;
    record.column = where.column;
    record.elementPath = "PelkBlueprint[" + blueprint.getName() + "]/" + element;
    pelk::logRecord(record);
}

}  // namespace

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
    // Example: a marker whose z axis is (1, 0, 0) gives atan2(1, 0) = π/2, so the player faces -x.
    // A z axis of (0, 0, 1) gives 0, the shipped facing along -z.
    const float yaw = std::hypot(x, z) > 1e-6F ? std::atan2(x, z) : 0.0F;
    return PlayerStart(pelk::Point3(pose[12], pose[13], pose[14]), yaw);
}

pelk::Blueprint PlayerStart::withoutMarker(const pelk::Blueprint& blueprint) {
    if (blueprint.getSolids().count(SOLID_NAME) == 0) {
        // With no marker, the result is a copy of the blueprint as it is.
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
        if (!namesMarker(joint)) {
            built.addJoint(joint);
        }
    }
    // Each space is taken by value so the marker's name can be erased from the copy. A space that
    // held only the marker is still added, now empty.
    for (std::vector<std::string> space : blueprint.getSpaces()) {
        space.erase(std::remove(space.begin(), space.end(), SOLID_NAME), space.end());
        built.addSpace(space);
    }
    return built;
}

void PlayerStart::warnOfLostParts(const pelk::Blueprint& blueprint, const std::string& origin) {
    const auto found = blueprint.getSolids().find(SOLID_NAME);
    if (found == blueprint.getSolids().end()) {
        return;
    }
    const pelk::SolidData& marker = found->second;
    const size_t shapes = marker.shapes.size();
    // A marker with no shapes raises no shape warning. Each joint naming it is still warned of
    // below.
    if (shapes > 0) {
        warn(blueprint, origin,
             std::string("Solid ") + SOLID_NAME +
                 " only marks where the player starts and is not built; ignoring its " +
                 std::to_string(shapes) + (shapes == 1 ? " shape" : " shapes"),
             marker.source, std::string("Solid[") + SOLID_NAME + "]");
    }
    for (const auto& [name, joint] : blueprint.getJoints()) {
        if (namesMarker(joint)) {
            warn(blueprint, origin,
                 "Joint " + name + " names Solid " + SOLID_NAME +
                     ", which only marks where the player starts and is not built; ignoring "
                     "Joint",
                 joint.source, "Joint[" + name + "]");
        }
    }
}
