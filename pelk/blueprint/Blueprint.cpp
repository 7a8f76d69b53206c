#include "pelk/blueprint/Blueprint.h"

#include <utility>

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

std::string Blueprint::addPlacedSolid(const std::string& stem, const SolidData& data) {
    unsigned long& number = nextPlacedNumber_[stem];
    std::string name;
    do {
        name = stem + std::to_string(++number);
    } while (solids_.count(name) != 0);
    SolidData named = data;
    named.name = name;
    solids_.emplace(name, std::move(named));
    return name;
}

void Blueprint::addSpace(const std::vector<std::string>& solidNames) {
    spaces_.push_back(solidNames);
}

}  // namespace pelk
