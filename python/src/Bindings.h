#pragma once

#include <pybind11/pybind11.h>

#include "pelk/blueprint/Diagnostic.h"

namespace pelkpy {

// The World, State and Contacts classes.
void bindWorld(pybind11::module_& module);

// Hands the calling thread's pending messages of the layer to Python's
// logging (logger "pelk"): errors as errors, warnings as warnings. Needs the GIL.
void forwardLayerMessages();

// A finding as `pelk check --json` prints it: file, line, column, severity
// ("error" or "warning"), fatal, message and element.
pybind11::dict diagnosticDict(const pelk::Diagnostic& d);

}  // namespace pelkpy
