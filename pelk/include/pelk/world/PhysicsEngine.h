#pragma once

namespace pelk {

// The rigid-body engines a simulator can stand on. The int base makes any int
// a valid value, so a value from outside can be handed in and reported.
enum PhysicsEngine : int { ENGINE_ODE = 0, ENGINE_BULLET = 1 };

// "ode" or "bullet", as PELK_ENGINE spells them; "unknown" for other values.
const char* engineName(PhysicsEngine engine);

// The engine the environment variable PELK_ENGINE names: "ode" (the default
// when it is unset or empty) or "bullet", in any letter case. Any other value
// is reported with a warning naming the accepted ones, and gives ENGINE_ODE.
PhysicsEngine engineFromEnvironment();

}  // namespace pelk
