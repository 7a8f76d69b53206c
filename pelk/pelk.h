#pragma once

// The whole public interface of the physics layer.

#include "pelk/Log.h"
