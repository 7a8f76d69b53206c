#pragma once

#include <map>
#include <string>

#include "pelk/blueprint/SolidEntry.h"

namespace pelk {

class Joint;

// The live objects made from one blueprint, by name. The solids and joints
// stay owned by the simulator; the instance is valid only while they exist.
struct BlueprintInstance {
    std::map<std::string, SolidEntry> solids;
    std::map<std::string, Joint*> joints;

    // The entry stored under name, or an entry with a null solid.
    SolidEntry getSolidEntry(const std::string& name) const {
        auto it = solids.find(name);
        return it == solids.end() ? SolidEntry() : it->second;
    }
};

}  // namespace pelk
