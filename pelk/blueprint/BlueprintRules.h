#pragma once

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
    // What a finding is about inside its record's element, in the form of
    // BlueprintSchema::locate: where it points ("Material@density", "Solids",
    // empty for the element itself), the attributes its value was read from,
    // and what the value does, said after its cause ("the box shape of solid
    // 'crate' adds no mass") when the value comes from a mistake reported
    // already (a misspelt or missing attribute, text that is not a number).
    struct Pointer {
        std::string at;
        std::vector<std::string> from;
        std::string consequence;
    };

    // Where the findings go. Without one they are made at their records'
    // elements, with paths from the records' names.
    class Sink {
    public:
        virtual ~Sink() = default;
        // `finding` carries the record's location and a path from names.
        virtual void add(Diagnostic finding, const SourceLocation& record,
                         const Pointer& pointer) = 0;
    };

    // Locations of records the reader cut short or could not make sense of
    // (a joint stopped at an error, a shape of an unknown type): a joint
    // there gets nothing more, a shape there no zero-size warning.
    void setReaderErrors(std::set<std::pair<int, int>> errors);

    void check(const Blueprint& bp, Sink& sink) const;
    void check(const Blueprint& bp, std::vector<Diagnostic>& out) const;

private:
    struct Report;
    void checkSolid(const Blueprint& bp, const SolidData& solid, Sink& sink) const;
    void checkShape(const Blueprint& bp, const SolidData& solid, const ShapeData& shape,
                    Sink& sink) const;
    void checkJoint(const Blueprint& bp, const JointData& joint, Sink& sink) const;
    // Whether the layer makes the joint at all; what it replaces or ignores
    // once it is made.
    static bool checkJointIsMade(const Report& report, const JointData& joint);
    static void checkJointAxes(const Report& report, const JointData& joint);
    static void checkJointParams(const Report& report, const JointData& joint);
    static void checkJointLimits(const Report& report, const JointData& joint);
    static void checkJointBreaking(const Report& report, const JointData& joint);
    void checkSpaces(const Blueprint& bp, Sink& sink) const;

    std::set<std::pair<int, int>> readerErrors_;
};

}  // namespace pelk
