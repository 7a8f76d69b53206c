#pragma once

#include <cstdint>
#include <string>

namespace vostrel_fuzz {

// What saving randomly edited worlds back into their file gave.
struct SaveOutcome {
    int worlds = 0;  // blueprints built, edited and saved (or refused)
    int saved = 0;   // of them, the saves that wrote the file
    int edits = 0;   // edits made over all worlds
    // Whether every saved file built the world as it stood when saved; if
    // not, the first difference, with the edits that led to it.
    bool sameWorld = true;
    std::string difference;
};

// The most blueprints of one file that are built and saved.
constexpr int kMaxSavedWorlds = 2;

// For each of the first kMaxSavedWorlds blueprints of the file (read without
// keeping them in the blueprint store): builds it on a fresh simulator,
// makes a random sequence of edits a user can make in the programs (place,
// throw, remove, move, freeze or thaw a solid, and steps between them)
// chosen by `seed`, saves the world into the file, reads the file again and
// builds the saved blueprint. That world must be the world that was saved:
// the same solids under the same names, in the same poses and static or not,
// the same number of joints, and no error the first build did not report.
// A save may be refused only when no solid of the blueprint is left, or when
// the file does not parse as a whole.
// The file is written back to its first bytes before each blueprint.
SaveOutcome runSaveRoundTrip(const std::string& bytes, std::uint64_t seed);

// The same with the seed taken from the bytes, as the fuzzer runs it.
SaveOutcome runSaveBytes(const std::string& bytes);

}  // namespace vostrel_fuzz
