#pragma once

#include <cstddef>
#include <string>

namespace pelk {

// What BlueprintSaver::save did: whether the file now holds the world, one
// line that says so or why not, and how many elements it changed, added and
// took out.
struct SaveReport {
    bool saved = false;
    std::string message;
    std::size_t changed = 0;
    std::size_t added = 0;
    std::size_t removed = 0;
    // Whether this save kept the file as it was before as FILE.bak.
    bool backedUp = false;
};

}  // namespace pelk
