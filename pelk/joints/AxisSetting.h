#pragma once

namespace pelk {

// What an engine is told of a joint's stops and drives (AxisJoint).
enum class AxisSetting { STIFFNESS, BOUNCE, LIMITS, DRIVE_SPEED, DRIVE_FORCE };

// What an engine is asked of a joint's axis: where it stands (an angle or a
// distance) or how fast it moves.
enum class AxisReading { POSITION, SPEED };

}  // namespace pelk
