#pragma once

namespace pelk {

// The int base makes any int a valid value; unknown kinds are ignored.
enum SpringKind : int { LINEAR_SPRING = 0, ANGULAR_SPRING = 1 };

}  // namespace pelk
