#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/Diagnostic.h"
#include "pelk/log/SourceLocation.h"

namespace pelk {

// What instantiation would meet in a blueprint, found from its records alone
// and engine-neutral: what the simulator and the engine's checks skip or
// refuse (errors: a joint naming an absent solid, a shape of negative size),
// what they replace or ignore (warnings: a zero axis, limits set the wrong
// way, a shape that adds no mass), and values outside their range that
// nothing reports (negative damping, solidness above 1, a joint that breaks
// at once). It mirrors the layer's own checks; the fuzz target holds the two
// against each other.
class BlueprintRules {
public:
    using PathOf = std::function<std::string(const SourceLocation&)>;

    // `pathOf` gives the element path of a record's location (empty when it
    // knows none); records made in code get a path from their names.
    explicit BlueprintRules(PathOf pathOf = PathOf());

    // Locations where the reader already reported a problem: a shape with a
    // finding there gets no zero-size warning of its own (its size is what
    // the reader could read), a joint with an error there is cut short and
    // gets nothing more.
    void setReaderFindings(std::set<std::pair<int, int>> warnings,
                           std::set<std::pair<int, int>> errors);

    void check(const Blueprint& bp, std::vector<Diagnostic>& out) const;

private:
    struct Report;
    void checkSolid(const Blueprint& bp, const SolidData& solid,
                    std::vector<Diagnostic>& out) const;
    void checkShape(const Blueprint& bp, const SolidData& solid, const ShapeData& shape,
                    std::vector<Diagnostic>& out) const;
    void checkJoint(const Blueprint& bp, const JointData& joint,
                    std::vector<Diagnostic>& out) const;
    void checkSpaces(const Blueprint& bp, std::vector<Diagnostic>& out) const;
    std::string pathOf(const Blueprint& bp, const SourceLocation& where,
                       const std::string& fallback) const;

    PathOf pathOf_;
    std::set<std::pair<int, int>> readerWarnings_;
    std::set<std::pair<int, int>> readerErrors_;
};

}  // namespace pelk
