#pragma once

#include <string>
#include <vector>

#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/Diagnostic.h"

namespace pelk {

// Checks blueprints fully, as instantiation would meet them, and returns
// every finding with its file, line, column and element path, sorted by
// position (findings about the whole file first):
// - what the reader reports (missing attributes, numbers that are not
//   finite, unknown shape, joint, transform and break-mode words, missing
//   joint elements, duplicate names, empty spaces and blueprints);
// - what instantiation would skip or refuse (joints naming absent solids or
//   one solid twice, shapes of negative size, planes on dynamic solids);
// - what the reader or the engine silently ignores or replaces (unknown
//   elements and attributes, with the word probably meant; text that is not
//   a number; zero-size shapes; zero or parallel joint axes; limits set the
//   wrong way; values outside their range).
// A finding points at the attribute it is about where there is one
// (name2='nowhere', not its element). Each mistake is one finding: what only
// follows from it is said in the same message ("Unknown attribute 'densty'
// on Material; did you mean 'density'? Without it, density reads as 0, so
// the box shape of solid 'crate' adds no mass"), with the severity of the
// worst of it.
// Nothing is stored in the BlueprintManager and nothing is printed: the
// layer's messages go into the list while a check runs, then the log handler
// in place before is back.
class BlueprintChecker {
public:
    // What a file holds that BlueprintManager::loadFile would keep: its
    // blueprints that are not empty (the first of each name), and their
    // solids and joints.
    struct Totals {
        int blueprints = 0;
        int solids = 0;
        int joints = 0;
    };

    // The file read exactly as BlueprintManager::loadFile reads it. A file
    // that cannot be used at all (unreadable, not XML, no blueprint) gives a
    // DIAGNOSTIC_FATAL finding. `totals`, when given, receives what it holds
    // (nothing, for a file that cannot be used).
    static std::vector<Diagnostic> checkFile(const std::string& filename, Totals* totals = nullptr);
    // A document held in memory, given as a file's bytes; `filename` names it
    // in the findings.
    static std::vector<Diagnostic> checkText(const std::string& bytes, const std::string& filename,
                                             Totals* totals = nullptr);
    // What instantiation would meet in one blueprint, read from a file or
    // made in code; findings carry the records' locations, or for records
    // made in code a path from their names.
    static std::vector<Diagnostic> checkBlueprint(const Blueprint& bp);

    // Whether any finding of the list has this severity.
    static bool has(const std::vector<Diagnostic>& findings, DiagnosticSeverity severity);
};

}  // namespace pelk
