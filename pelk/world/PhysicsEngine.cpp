/*
 * Names the two physics engines and picks one from the PELK_ENGINE environment variable. The match
 * ignores letter case, and ODE is used whenever the variable is unset, empty or unrecognised.
 */
#include "pelk/world/PhysicsEngine.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "pelk/log/Log.h"

namespace pelk {

namespace {

std::string lowerCase(const char* text) {
    std::string result(text);
    for (char& c : result) {
        // The cast through unsigned char keeps tolower defined for bytes above 127.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

}  // namespace

const char* engineName(PhysicsEngine engine) {
    switch (engine) {
        case ENGINE_ODE:
            return "ode";
        case ENGINE_BULLET:
            return "bullet";
    }
    // Reached only for a value outside the enum's cases.
    return "unknown";
}

PhysicsEngine engineFromEnvironment() {
    const char* value = std::getenv("PELK_ENGINE");
    // An unset or empty variable selects ode without a warning.
    if (value == nullptr || value[0] == '\0') {
        return ENGINE_ODE;
    }
    const std::string name = lowerCase(value);
    if (name == engineName(ENGINE_ODE)) {
        return ENGINE_ODE;
    }
    if (name == engineName(ENGINE_BULLET)) {
        return ENGINE_BULLET;
    }
    // The warning quotes the value as written, before lowercasing.
    logWarning("pelk::engineFromEnvironment", "Unknown engine \"" + std::string(value) +
                                                  "\" in PELK_ENGINE; using ode (accepted: ode, "
                                                  "bullet)");
    return ENGINE_ODE;
}

}  // namespace pelk
