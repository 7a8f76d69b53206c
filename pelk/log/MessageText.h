#pragma once

#include <string>

#include "pelk/math/Vec3.h"

namespace pelk {

// Numbers and vectors as the layer's messages print them: the shortest form
// a stream gives, so that a message shows the value the caller passed.
std::string messageText(float value);
std::string messageText(const Vec3& v);

}  // namespace pelk
