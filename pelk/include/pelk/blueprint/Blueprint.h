#pragma once

#include <map>
#include <string>
#include <vector>

#include "pelk/blueprint/JointData.h"
#include "pelk/blueprint/SolidData.h"
#include "pelk/log/SourceLocation.h"

namespace pelk {

// A named description of a physical scene: solids and joints keyed by their
// names (the first of a name wins) and collision spaces given as lists of
// solid names. A plain value: copies share nothing.
class Blueprint {
public:
    Blueprint() = default;

    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // The file it was read from and its "PelkBlueprint" element there; an
    // empty file and line 0 for a blueprint made in code.
    void setSource(const std::string& file, const SourceLocation& where) {
        sourceFile_ = file;
        source_ = where;
    }
    const std::string& getSourceFile() const { return sourceFile_; }
    const SourceLocation& getSourceLocation() const { return source_; }

    // Stores a copy unless a solid of that name is already present.
    void addSolid(const SolidData& data);
    // Stores a copy unless a joint of that name is already present.
    void addJoint(const JointData& data);
    // Appends a space; its names are not checked against the solids.
    void addSpace(const std::vector<std::string>& solidNames);
    // Stores a solid made while the world runs (a crate the user placed)
    // under a name no solid of the blueprint has: `stem` followed by the
    // first free number from 1 on ("crate1", "crate2", ...). Returns the
    // name given, which is also written into the stored record.
    std::string addPlacedSolid(const std::string& stem, const SolidData& data);

    int getNumSolids() const { return static_cast<int>(solids_.size()); }
    int getNumJoints() const { return static_cast<int>(joints_.size()); }

    const std::map<std::string, SolidData>& getSolids() const { return solids_; }
    const std::map<std::string, JointData>& getJoints() const { return joints_; }
    const std::vector<std::vector<std::string>>& getSpaces() const { return spaces_; }

private:
    std::string name_;
    std::map<std::string, SolidData> solids_;
    std::map<std::string, JointData> joints_;
    std::vector<std::vector<std::string>> spaces_;
    // Per stem, the number addPlacedSolid tries first, so that placing one
    // more of ten thousand crates does not try ten thousand names.
    std::map<std::string, unsigned long> nextPlacedNumber_;
    std::string sourceFile_;
    SourceLocation source_;
};

}  // namespace pelk
