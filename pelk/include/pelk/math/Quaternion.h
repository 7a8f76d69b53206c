#pragma once

namespace pelk {

// A rotation as a unit quaternion; the default is no rotation.
struct Quaternion {
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

}  // namespace pelk
