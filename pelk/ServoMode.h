#pragma once

namespace pelk {

// What a servo measures on its axis: the slide distance or the angle.
enum ServoMode { LINEAR_SERVO = 0, ANGULAR_SERVO = 1 };

}  // namespace pelk
