#include "pelk/blueprint/Blueprint.h"

#include <utility>

#include "pelk/log/Log.h"

namespace pelk {

namespace {

// Adds an entry under its name; a name already taken keeps its entry, and
// the new one is ignored with a warning under `where`.
template <typename Data>
void addNamed(std::map<std::string, Data>& entries, const Data& data, const char* where,
              const std::string& kind, const std::string& blueprint) {
    if (!entries.emplace(data.name, data).second) {
        logWarning(where, kind + " " + data.name + " already exists in Blueprint " + blueprint +
                              "; ignoring " + kind);
    }
}

}  // namespace

void Blueprint::addSolid(const SolidData& data) {
    addNamed(solids_, data, "pelk::Blueprint::addSolid", "Solid", name_);
}

void Blueprint::addJoint(const JointData& data) {
    addNamed(joints_, data, "pelk::Blueprint::addJoint", "Joint", name_);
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
