#pragma once

#include <map>
#include <string>

namespace pelk {

class Solid;

// One instantiated solid and the free-form parameters of its description.
struct SolidEntry {
    Solid* solid = nullptr;
    std::map<std::string, std::string> params;

    // The value stored under name, or the empty text.
    std::string getParam(const std::string& name) const {
        auto it = params.find(name);
        return it == params.end() ? std::string() : it->second;
    }
};

}  // namespace pelk
