#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pelk/blueprint/Blueprint.h"
#include "pelk/blueprint/JointData.h"
#include "pelk/blueprint/ShapeData.h"
#include "pelk/blueprint/SolidData.h"
#include "pelk/math/Matrix44.h"

class TiXmlElement;
class TiXmlNode;

namespace pelk {

// The one keeper of loaded blueprints, by name. Blueprints come from XML
// files; every problem in a file is reported as one line on standard output
// and loading goes on with what can be read. Each message also carries the
// file, line, column and element path where it arises (LogRecord), and each
// record read keeps the line and column of its element.
class BlueprintManager {
public:
    // Files larger than this are refused unread: the XML reader's document
    // takes tens of times the file's size in memory.
    static constexpr long kMaxFileBytes = 16L * 1024 * 1024;
    // Files whose elements nest deeper than this are refused before parsing:
    // the XML reader recurses once per level and would exhaust the stack.
    // Blueprints themselves nest seven levels deep.
    static constexpr int kMaxNesting = 256;

    static BlueprintManager& getInstance();

    BlueprintManager(const BlueprintManager&) = delete;
    BlueprintManager& operator=(const BlueprintManager&) = delete;

    // Reads every blueprint of the file and offers each to addBlueprint.
    // Reading a file again replaces what it gave before: once the file reads
    // as XML, the blueprints stored from it are forgotten first, so an edited
    // file brings its blueprints back as they now are and one that no longer
    // holds a blueprint takes it away. A file that cannot be read leaves them
    // as they are. Files are told apart by their absolute, normalised paths.
    void loadFile(const std::string& filename);
    // Reads every blueprint of the file, in document order, reporting what
    // loadFile reports while reading, but stores none of them.
    std::vector<Blueprint> readFile(const std::string& filename) const;
    // Keeps a copy unless the name is taken or the blueprint is empty. A
    // name taken by a blueprint of another file, or earlier in the same
    // reading of a file, stays taken.
    void addBlueprint(const Blueprint& bp);
    // A copy of the stored blueprint, or an empty one for an unknown name.
    Blueprint getBlueprint(const std::string& name) const;
    // Forgets the blueprint of that name (an unknown name changes nothing).
    void removeBlueprint(const std::string& name);

    // Element readers. They keep no state; `filename` is used only in
    // messages. Only element children count: comments and text never stand
    // in for an element.

    // The attribute `name` of `node` as a float (T = float) or as text
    // (T = std::string). An absent node or attribute, and an empty text,
    // warn and give 0 or "". A number that is not finite, or too large for
    // a float, warns and gives 0; text that is not a number silently reads
    // as its numeric prefix or 0.
    template <typename T>
    T getAttribute(const TiXmlNode* node, const std::string& name) const;

    // One "PelkBlueprint" element with everything in it.
    Blueprint loadBlueprint(const TiXmlElement* element, const std::string& filename) const;
    Matrix44 loadOffset(const TiXmlElement* offset, const std::string& filename) const;
    ShapeData loadShape(const TiXmlElement* shape, const std::string& filename) const;
    SolidData loadSolid(const TiXmlElement* solid, const std::string& filename) const;
    JointData loadJoint(const TiXmlElement* joint, const std::string& filename) const;

private:
    BlueprintManager() = default;

    // Reads the file and hands each blueprint, with its element, to `take`
    // as soon as it is read; `loaded` is called once the file has read as a
    // document, before the first blueprint.
    void readBlueprints(const std::string& filename,
                        const std::function<void(Blueprint&, const TiXmlElement*)>& take,
                        const std::function<void()>& loaded = {}) const;
    void loadSpace(const TiXmlElement* space, Blueprint& bp, const std::string& filename) const;
    void loadSolidParam(const TiXmlElement* param, SolidData& solid,
                        const std::string& filename) const;
    Vec3 loadVec3(const TiXmlElement* element, const TiXmlElement* owner,
                  const std::string& filename) const;
    bool loadAxis(const TiXmlElement* joint, int axis, JointData& data,
                  const std::string& filename) const;

    // A stored blueprint and the file it came from, as fileKey gives it
    // (empty for one made in code).
    struct Stored {
        Blueprint blueprint;
        std::string file;
    };
    std::map<std::string, Stored> blueprints_;
};

template <>
float BlueprintManager::getAttribute<float>(const TiXmlNode* node, const std::string& name) const;
template <>
std::string BlueprintManager::getAttribute<std::string>(const TiXmlNode* node,
                                                        const std::string& name) const;

}  // namespace pelk
