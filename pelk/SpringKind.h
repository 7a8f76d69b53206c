#pragma once

namespace pelk {

enum SpringKind { LINEAR_SPRING = 0, ANGULAR_SPRING = 1 };

}  // namespace pelk
