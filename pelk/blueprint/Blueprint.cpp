#include "pelk/blueprint/Blueprint.h"

#include "pelk/log/Log.h"

namespace pelk {

void Blueprint::addSolid(const SolidData& data) {
    if (solids_.count(data.name) != 0) {
        logWarning(
            "pelk::Blueprint::addSolid",
            "Solid " + data.name + " already exists in Blueprint " + name_ + "; ignoring Solid");
        return;
    }
    solids_.emplace(data.name, data);
}

void Blueprint::addJoint(const JointData& data) {
    if (joints_.count(data.name) != 0) {
        logWarning(
            "pelk::Blueprint::addJoint",
            "Joint " + data.name + " already exists in Blueprint " + name_ + "; ignoring Joint");
        return;
    }
    joints_.emplace(data.name, data);
}

void Blueprint::addSpace(const std::vector<std::string>& solidNames) {
    spaces_.push_back(solidNames);
}

}  // namespace pelk
