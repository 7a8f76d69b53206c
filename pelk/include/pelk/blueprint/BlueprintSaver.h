#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/BlueprintInstance.h"
#include "pelk/blueprint/SaveReport.h"

namespace pelk {

class Simulator;
class Solid;

// Writes a world built from a blueprint back into the blueprint's element of
// the file it was read from, as the world stands: every solid's pose, static
// or not, and damping; every joint's anchor, axes and limits recomputed from
// the solids as they are now, so that the file builds the same joints again;
// its coefficients and breaking rule. Solids placed while the world ran are
// added (addSolid); solids and joints that are gone are taken out.
//
// The file is edited, not printed anew: every byte outside the values and
// elements that changed stays as the user wrote it, comments and layout
// included, and so do the file's other blueprints. A value is rewritten
// only when it changed beyond what its text holds. The file is read again at
// every save, so edits made to it meanwhile are kept too.
//
// Before the first save of a saver replaces the file, the file as it was is
// kept as FILE.bak. The new text goes to a file beside it that then takes
// its place, so a save that fails leaves the file as it was.
class BlueprintSaver {
public:
    // Follows the world `instance` holds, built from `bp` (whose source file
    // is the file written). Call right after instantiation, while every
    // object of the instance exists; the saver keeps no pointer.
    BlueprintSaver(const Blueprint& bp, const BlueprintInstance& instance);

    // Follows the world built again from `bp` (the same file: a reset, a
    // reload) as the constructor does. A file already kept as FILE.bak is
    // not kept again: the backup stays the file as it was at first.
    void restart(const Blueprint& bp, const BlueprintInstance& instance);

    // Takes in a solid made while the world runs, described by `data`, under
    // a name of its own (Blueprint::addPlacedSolid); returns that name.
    std::string addSolid(const std::string& stem, const SolidData& data, const Solid* solid);
    // The solid named `name`, the blueprint's or one added, is `solid` from
    // now on: one made again in its place (an undone removal), also after a
    // save took it out of the file. Names the saver never had are ignored.
    void follow(const std::string& name, const Solid* solid);

    // Writes the world the simulator holds into the file. Nothing is written
    // when nothing changed. A failure is also reported through the log.
    SaveReport save(const Simulator& sim);

    const Blueprint& getBlueprint() const { return blueprint_; }
    const std::string& getFile() const { return blueprint_.getSourceFile(); }
    // The name a live solid of the blueprint goes by, or "" for one that is
    // not the blueprint's.
    std::string nameOf(const Solid* solid) const;

private:
    Blueprint blueprint_;
    // What the saver follows, by name: the serial numbers of the objects
    // built for them (Solid::getSerial, Joint::getSerial).
    std::map<std::string, std::uint64_t> solids_;
    std::map<std::string, std::uint64_t> joints_;
    bool backedUp_ = false;
};

}  // namespace pelk
