#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pelk/blueprint/ShapeData.h"
#include "pelk/log/SourceLocation.h"
#include "pelk/math/Matrix44.h"

namespace pelk {

// The description of one solid.
struct SolidData {
    std::string name;
    Matrix44 transform;  // initial pose in the world
    bool isStatic = false;
    float linearDamping = 0.15f;
    float angularDamping = 0.15f;
    std::vector<ShapeData> shapes;
    // Free-form (name, value) pairs in the order added; a name may repeat.
    std::vector<std::pair<std::string, std::string>> params;
    // The "Solid" element it was read from; nothing else depends on it.
    SourceLocation source;
};

}  // namespace pelk
