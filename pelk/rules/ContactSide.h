#pragma once

namespace pelk {

class EngineSolid;
struct Material;

// One side of a contact as the contact rule sees it. The mass is read only
// when both sides are dynamic, so an engine may leave it 0 otherwise.
struct ContactSide {
    EngineSolid* solid = nullptr;
    const Material* material = nullptr;
    bool dynamic = false;
    double mass = 0.0;
};

}  // namespace pelk
