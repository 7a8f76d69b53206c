/*
 * Creates an ODE simple space inside the given parent space.
 */
#include "pelk/ode/ODESpace.h"

namespace pelk {

ODESpace::ODESpace(dSpaceID parent) : spaceID_(dSimpleSpaceCreate(parent)) {}

}  // namespace pelk
