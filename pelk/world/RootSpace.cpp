/*
 * Names the root space kinds and parses them from text, ignoring letter case.
 * rootSpaceFromEnvironment reads PELK_SPACE through the same parser and falls back to hash, with a
 * warning when the text is not recognised.
 */
#include "pelk/world/RootSpace.h"

#include <cctype>
#include <cstdlib>

#include "pelk/log/Log.h"

namespace pelk {

namespace {

// The kinds rootSpaceFromName compares against, in this order.
constexpr RootSpace kKinds[] = {RootSpace::HASH, RootSpace::SWEEP_AND_PRUNE, RootSpace::QUAD_TREE};

std::string lowerCase(const std::string& text) {
    std::string result(text);
    for (char& c : result) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

}  // namespace

const char* rootSpaceName(RootSpace kind) {
    switch (kind) {
        case RootSpace::SWEEP_AND_PRUNE:
            return "sap";
        case RootSpace::QUAD_TREE:
            return "quadtree";
        case RootSpace::HASH:
            break;
    }
    // HASH breaks out of the switch, so it shares the name "hash" with any value outside the enum.
    return "hash";
}

// kind is written only on a match, so the caller's value survives a miss. "SAP" matches
// sweep-and-prune; "sweep" matches nothing.
bool rootSpaceFromName(const std::string& name, RootSpace& kind) {
    const std::string lower = lowerCase(name);
    for (RootSpace candidate : kKinds) {
        if (lower == rootSpaceName(candidate)) {
            kind = candidate;
            return true;
        }
    }
    return false;
}

RootSpace rootSpaceFromEnvironment() {
    const char* value = std::getenv("PELK_SPACE");
    RootSpace kind = RootSpace::HASH;
    // kind starts as HASH, so an unset or empty variable returns hash. A recognised name such as
    // "QuadTree" returns its kind.
    if (value == nullptr || value[0] == '\0' || rootSpaceFromName(value, kind)) {
        return kind;
    }
    logWarning("pelk::rootSpaceFromEnvironment",
               "Unknown root space \"" + std::string(value) +
                   "\" in PELK_SPACE; using hash (accepted: hash, sap, quadtree)");
    return RootSpace::HASH;
}

}  // namespace pelk
