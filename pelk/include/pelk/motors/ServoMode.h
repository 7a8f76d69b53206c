#pragma once

namespace pelk {

// What a servo measures on its axis: the slide distance or the angle. The
// int base makes any int a valid value, so an unknown one can be handed in
// and is then ignored.
enum ServoMode : int { LINEAR_SERVO = 0, ANGULAR_SERVO = 1 };

}  // namespace pelk
