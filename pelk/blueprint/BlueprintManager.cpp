/*
 * Keeps the process-wide set of blueprints, keyed by name, and reads them from XML files.
 * readBlueprints loads a file through BlueprintDocument and reports a failed load once. Otherwise
 * it walks each PelkBlueprint child of the root and builds a Blueprint through loadBlueprint,
 * loadSpace, loadSolid, loadShape, loadOffset and loadJoint, which all read attributes through
 * readText and readNumber. loadFile first drops every blueprint read earlier from the same file
 * and then adds the new ones through addBlueprint, while readFile only collects them. While a
 * solid, joint or blueprint is handed over, a LogScope with an ElementLocator places warnings
 * raised elsewhere at that element's file, line, column and path.
 */
#include "pelk/blueprint/BlueprintManager.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <utility>

#include <tinyxml.h>

#include "pelk/blueprint/BlueprintDocument.h"
#include "pelk/blueprint/BlueprintKeywords.h"
#include "pelk/log/Log.h"
#include "pelk/log/LogLocator.h"
#include "pelk/log/LogScope.h"
#include "pelk/xml/XmlPath.h"

namespace pelk {

namespace {

// Origin names given with each log record, so a message names the reader step that raised it.
const char* const kGetAttribute = "pelk::BlueprintManager::getAttribute";
const char* const kLoadFile = "pelk::BlueprintManager::loadFile";
const char* const kLoadOffset = "pelk::BlueprintManager::loadOffset";
const char* const kLoadShape = "pelk::BlueprintManager::loadShape";
const char* const kLoadJoint = "pelk::BlueprintManager::loadJoint";
const char* const kAddBlueprint = "pelk::BlueprintManager::addBlueprint";
const char* const kGetBlueprint = "pelk::BlueprintManager::getBlueprint";

// The smallest magnitude that rounds to infinity when stored as a float.
constexpr double kFloatOverflow = 0x1.ffffffp127;

// Messages indexed by axis number, used by loadAxis when an axis element has no Direction child.
const char* const kDirectionMissing[3] = {
    "Direction element \t\t\t\t\t\t\t missing from Axis0 element",
    "Direction element \t\t\t\t\t\t\t\tmissing from Axis1 element",
    "Direction element \t\t\t\t\t\t\t\t\tmissing from Axis2 element"};

// Reports a message of the reader with where it arises: `at` (an element or
// an attribute) gives the line and column, `element` the path. Either may be
// null when unknown, as for an element that is missing altogether.
void report(LogSeverity severity, const char* origin, const std::string& text, const TiXmlBase* at,
            const TiXmlElement* element, const std::string& file) {
    // Line and column stay unset when `at` is null, as for a whole-file failure or an element that
    // is absent.
    LogRecord record{severity, origin, text};
    record.file = file;
    if (at != nullptr) {
        record.line = at->Row();
        record.column = at->Column();
    }
    record.elementPath = xmlElementPath(element);
    logRecord(record);
}

// Locates what others report while one element is handled, such as the
// blueprint's duplicate-solid warning.
class ElementLocator : public LogLocator {
public:
    // Holds a reference to the file name, so that string must outlive the locator; every use here
    // scopes the locator inside a call that receives the name.
    ElementLocator(const TiXmlElement* element, const std::string& file)
        : element_(element), file_(file) {}
    // Called by the log for records made while a LogScope holding this locator is alive; element_
    // must not be null because Row and Column are read from it unchecked.
    void locate(LogRecord& record) const override {
        record.file = file_;
        record.line = element_->Row();
        record.column = element_->Column();
        record.elementPath = xmlElementPath(element_);
    }

private:
    const TiXmlElement* element_;
    const std::string& file_;
};

// Row and column as the XML reader counted them, a tab counting as one column.
SourceLocation locationOf(const TiXmlElement* element) {
    return SourceLocation{element->Row(), element->Column()};
}

// A linear scan by exact name, used to point a bad-number warning at the attribute's own position
// rather than at its element.
const TiXmlAttribute* findAttribute(const TiXmlElement* element, const std::string& name) {
    for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
        if (name == a->Name()) {
            return a;
        }
    }
    return nullptr;
}

// The file a parsed document came from, for readers that are not told.
std::string documentName(const TiXmlNode* node) {
    // BlueprintDocument sets the document's value to the file name, so this gives that name, or an
    // empty string for a node outside any document.
    const TiXmlDocument* doc = node == nullptr ? nullptr : node->GetDocument();
    return doc == nullptr ? std::string() : std::string(doc->Value());
}

// The attribute readers behind getAttribute. A missing attribute is reported
// at its element, or at `owner` when the element that should carry it is
// itself missing (a shape without "Dimensions").
std::string readText(const TiXmlNode* node, const std::string& name, const TiXmlElement* owner,
                     const std::string& file) {
    // A node that is not an element, or a null node, is treated like an element lacking the
    // attribute.
    const TiXmlElement* element = node == nullptr ? nullptr : node->ToElement();
    const char* value = element == nullptr ? nullptr : element->Attribute(name.c_str());
    // An empty text counts as missing: name="" is warned about and yields an empty string.
    if (value == nullptr || *value == '\0') {
        const TiXmlElement* where = element != nullptr ? element : owner;
        report(LOG_WARNING, kGetAttribute, "Missing attribute: " + name, where, where, file);
        return std::string();
    }
    return value;
}

float readNumber(const TiXmlNode* node, const std::string& name, const TiXmlElement* owner,
                 const std::string& file) {
    const TiXmlElement* element = node == nullptr ? nullptr : node->ToElement();
    const char* value = element == nullptr ? nullptr : element->Attribute(name.c_str());
    // Unlike readText, an empty value is not missing: strtod reads "" as 0 with no warning.
    if (value == nullptr) {
        const TiXmlElement* where = element != nullptr ? element : owner;
        report(LOG_WARNING, kGetAttribute, "Missing attribute: " + name, where, where, file);
        return 0.0f;
    }
    // The same reading as atof: leading blanks, the longest numeric prefix,
    // 0 when there is none.
    const double number = std::strtod(value, nullptr);
    // A value such as "1e39" is finite as a double but too large for a float, and "nan" or "inf"
    // are not finite; each is reported at the attribute and gives 0. A value such as "12abc" reads
    // as 12 with no warning.
    if (!std::isfinite(number) || std::fabs(number) >= kFloatOverflow) {
        report(LOG_WARNING, kGetAttribute, "Attribute " + name + " is not a finite number; using 0",
               findAttribute(element, name), element, file);
        return 0.0f;
    }
    return static_cast<float>(number);
}

// Accepts a null parent, so a lookup under an absent element yields null instead of failing;
// nextSibling needs a non-null element.
const TiXmlElement* firstChild(const TiXmlElement* parent, const char* name) {
    return parent == nullptr ? nullptr : parent->FirstChildElement(name);
}

const TiXmlElement* nextSibling(const TiXmlElement* element, const char* name) {
    return element->NextSiblingElement(name);
}

// The file a name stands for, so that "a.xml", "./a.xml" and its absolute
// path are one file; empty for no file.
std::string fileKey(const std::string& filename) {
    // Blueprints read from memory carry no file; they all share the empty key and are never
    // dropped by a file reload.
    if (filename.empty()) {
        return std::string();
    }
    namespace fs = std::filesystem;
    std::error_code error;
    // Relative names resolve against the current directory, so "dir/../a.xml" and "a.xml" get the
    // same key. If that fails, the name is only normalised lexically.
    const fs::path absolute = fs::absolute(filename, error);
    if (error) {
        return fs::path(filename).lexically_normal().string();
    }
    return absolute.lexically_normal().string();
}

}  // namespace

// A function-local static, built on first use; every caller shares this one instance.
BlueprintManager& BlueprintManager::getInstance() {
    static BlueprintManager instance;
    return instance;
}

// ---------------------------------------------------------------- blueprints

void BlueprintManager::addBlueprint(const Blueprint& bp) {
    // The first blueprint of a name wins: a later one of the same name is warned about and
    // dropped, even when it comes from another file.
    if (blueprints_.count(bp.getName()) != 0) {
        logWarning(kAddBlueprint,
                   "Blueprint " + bp.getName() + " already exists; ignoring Blueprint");
        return;
    }
    // A blueprint with no solids and no joints is not stored.
    if (bp.getNumSolids() == 0 && bp.getNumJoints() == 0) {
        logWarning(kAddBlueprint, "Empty blueprint will be ignored");
        return;
    }
    // The file key is stored with the blueprint so that loadFile can later drop everything that
    // came from the same file.
    blueprints_.emplace(bp.getName(), Stored{bp, fileKey(bp.getSourceFile())});
}

// Erasing an unknown name does nothing.
void BlueprintManager::removeBlueprint(const std::string& name) {
    blueprints_.erase(name);
}

// Returns a copy. An unknown name logs an error and gives a default-constructed Blueprint, so
// callers cannot tell it from an empty one by the return value alone.
Blueprint BlueprintManager::getBlueprint(const std::string& name) const {
    const auto found = blueprints_.find(name);
    if (found == blueprints_.end()) {
        logError(kGetBlueprint, "Invalid blueprint requested");
        return Blueprint();
    }
    return found->second.blueprint;
}

void BlueprintManager::loadFile(const std::string& filename) {
    // Runs only once the new document has parsed with a root. A file that now fails to load leaves
    // its earlier blueprints in place, and one that loads replaces them all before its first
    // blueprint is added.
    const auto forgetEarlierReading = [this, &filename]() {
        const std::string file = fileKey(filename);
        for (auto it = blueprints_.begin(); it != blueprints_.end();) {
            it = it->second.file == file ? blueprints_.erase(it) : std::next(it);
        }
    };
    readBlueprints(
        filename,
        [this, &filename](Blueprint& bp, const TiXmlElement* element) {
            // Warnings that addBlueprint raises, such as a duplicate name, are placed at this
            // PelkBlueprint element.
            const ElementLocator where(element, filename);
            const LogScope scope(where);
            addBlueprint(bp);
        },
        forgetEarlierReading);
}

std::vector<Blueprint> BlueprintManager::readFile(const std::string& filename) const {
    std::vector<Blueprint> read;
    // Nothing is stored or dropped here. The reader hands over a Blueprint that is not used again,
    // so it is moved out.
    readBlueprints(filename, [&read](Blueprint& bp, const TiXmlElement* /*element*/) {
        read.push_back(std::move(bp));
    });
    return read;
}

void BlueprintManager::readBlueprints(
    const std::string& filename, const std::function<void(Blueprint&, const TiXmlElement*)>& take,
    const std::function<void()>& loaded) const {
    // The document is local, so every element pointer handed to take is valid only during that
    // call.
    BlueprintDocument doc(BlueprintManager::kMaxFileBytes, BlueprintManager::kMaxNesting);
    switch (doc.loadFile(filename)) {
        case BlueprintDocument::UNREADABLE:
            report(LOG_ERROR, kLoadFile, "Failed to load XML file: " + filename, nullptr, nullptr,
                   filename);
            return;
        // The shift gives the limit in whole MiB, truncated: a limit of 8388608 bytes shows as 8.
        case BlueprintDocument::TOO_LARGE:
            report(
                LOG_ERROR, kLoadFile,
                "XML file larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB: " + filename,
                nullptr, nullptr, filename);
            return;
        case BlueprintDocument::TOO_DEEP:
            report(LOG_ERROR, kLoadFile,
                   "Elements nested deeper than " + std::to_string(kMaxNesting) +
                       " levels in XML file: " + filename,
                   nullptr, nullptr, filename);
            return;
        // Built by hand because the failure has a position from the parser but no element to
        // report; errorLine and errorColumn are 0 when the parser knows none.
        case BlueprintDocument::NOT_XML: {
            LogRecord record{LOG_ERROR, kLoadFile, "Failed to load XML file: " + filename};
            record.file = filename;
            record.line = doc.errorLine();
            record.column = doc.errorColumn();
            logRecord(record);
            return;
        }
        case BlueprintDocument::NO_ROOT:
            report(LOG_ERROR, kLoadFile, "Missing root element in XML file: " + filename, nullptr,
                   nullptr, filename);
            return;
        case BlueprintDocument::LOADED:
            break;
    }
    // Called before any blueprint is taken, so loadFile's clearing never removes blueprints from
    // this same reading.
    if (loaded) {
        loaded();
    }
    // Only direct children of the root named PelkBlueprint are read, in document order, and the
    // root's own name is not checked.
    for (const TiXmlElement* e = firstChild(doc.root(), "PelkBlueprint"); e != nullptr;
         e = nextSibling(e, "PelkBlueprint")) {
        Blueprint bp = loadBlueprint(e, filename);
        // Every PelkBlueprint element yields one Blueprint, even one with a missing name or no
        // content; addBlueprint decides whether it is kept.
        take(bp, e);
    }
}

Blueprint BlueprintManager::loadBlueprint(const TiXmlElement* element,
                                          const std::string& filename) const {
    Blueprint bp;
    bp.setName(readText(element, "name", element, filename));
    // Solids inside spaces are added before top-level solids, so when names clash the spaced solid
    // is the one kept and the top-level one draws the duplicate warning.
    bp.setSource(filename, locationOf(element));
    // All spaced solids first, then the others, then the joints, whatever
    // the order of the elements in the file.
    for (const TiXmlElement* e = firstChild(element, "Space"); e != nullptr;
         e = nextSibling(e, "Space")) {
        loadSpace(e, bp, filename);
    }
    for (const TiXmlElement* e = firstChild(element, "Solid"); e != nullptr;
         e = nextSibling(e, "Solid")) {
        const SolidData solid = loadSolid(e, filename);
        const ElementLocator where(e, filename);
        // The scope ends with each iteration, so a warning from addSolid points at this Solid
        // element and not at the blueprint.
        const LogScope scope(where);
        bp.addSolid(solid);
    }
    for (const TiXmlElement* e = firstChild(element, "Joint"); e != nullptr;
         e = nextSibling(e, "Joint")) {
        const JointData joint = loadJoint(e, filename);
        const ElementLocator where(e, filename);
        const LogScope scope(where);
        // Joints are added whether or not loadJoint cut them short.
        bp.addJoint(joint);
    }
    return bp;
}

void BlueprintManager::loadSpace(const TiXmlElement* space, Blueprint& bp,
                                 const std::string& filename) const {
    std::vector<std::string> names;
    for (const TiXmlElement* e = firstChild(space, "Solid"); e != nullptr;
         e = nextSibling(e, "Solid")) {
        const SolidData solid = loadSolid(e, filename);
        {
            const ElementLocator where(e, filename);
            const LogScope scope(where);
            bp.addSolid(solid);
        }
        // Listed even when it was a duplicate: the space then holds the
        // solid of that name that came first.
        names.push_back(solid.name);
    }
    // A space is only added if it has at least one Solid child, even when every one of those
    // solids was a duplicate.
    if (names.empty()) {
        report(LOG_WARNING, kLoadFile, "Empty space will be ignored in " + filename, space, space,
               filename);
        return;
    }
    bp.addSpace(names);
}

// ---------------------------------------------------------------- attributes

template <>
std::string BlueprintManager::getAttribute<std::string>(const TiXmlNode* node,
                                                        const std::string& name) const {
    // With no owner, a missing attribute on a null node is reported with no position. The file
    // comes from the node's document.
    return readText(node, name, nullptr, documentName(node));
}

template <>
float BlueprintManager::getAttribute<float>(const TiXmlNode* node, const std::string& name) const {
    return readNumber(node, name, nullptr, documentName(node));
}

// ---------------------------------------------------------------- elements

Vec3 BlueprintManager::loadVec3(const TiXmlElement* element, const TiXmlElement* owner,
                                const std::string& filename) const {
    // Each component is read on its own: a missing "y" gives 0 for y with a warning, while x and z
    // are still read. With a null element, as for a box without Dimensions, all three warnings
    // land on owner.
    const float x = readNumber(element, "x", owner, filename);
    const float y = readNumber(element, "y", owner, filename);
    const float z = readNumber(element, "z", owner, filename);
    return Vec3(x, y, z);
}

Matrix44 BlueprintManager::loadOffset(const TiXmlElement* offset,
                                      const std::string& filename) const {
    Matrix44 m;
    // Transforms apply in document order. An unknown type is reported and skipped, and later
    // transforms still apply.
    for (const TiXmlElement* t = firstChild(offset, "Transform"); t != nullptr;
         t = nextSibling(t, "Transform")) {
        const std::string type = readText(t, "type", t, filename);
        if (type == "translate") {
            const Vec3 v = loadVec3(t, t, filename);
            m.translate(v.x, v.y, v.z);
        } else if (type == "rotate") {
            const Vec3 v = loadVec3(t, t, filename);
            // Three calls to rotate, about z, then y, then x, each by the matching component.
            m.rotate(v.z, 0.0f, 0.0f, 1.0f);
            m.rotate(v.y, 0.0f, 1.0f, 0.0f);
            m.rotate(v.x, 1.0f, 0.0f, 0.0f);
        } else {
            report(LOG_ERROR, kLoadOffset, "Invalid transform type requested in " + filename, t, t,
                   filename);
        }
    }
    return m;
}

ShapeData BlueprintManager::loadShape(const TiXmlElement* shape,
                                      const std::string& filename) const {
    ShapeData data;
    data.source = locationOf(shape);
    const std::string type = readText(shape, "type", shape, filename);
    const TiXmlElement* d = firstChild(shape, "Dimensions");
    // d may be null, and owner is the shape so that warnings about a missing Dimensions element
    // point at the shape.
    auto number = [&](const char* name) { return readNumber(d, name, shape, filename); };
    if (type == "box") {
        data.type = BOX_SHAPE;
        data.dimensions = loadVec3(d, shape, filename);
    } else if (type == "sphere") {
        data.type = SPHERE_SHAPE;
        data.radius = number("radius");
    } else if (type == "capsule") {
        data.type = CAPSULE_SHAPE;
        data.radius = number("radius");
        data.length = number("length");
    } else if (type == "plane") {
        data.type = PLANE_SHAPE;
        data.a = number("a");
        data.b = number("b");
        data.c = number("c");
        data.d = number("d");
    } else if (type == "ray") {
        data.type = RAY_SHAPE;
        data.origin.x = number("originx");
        data.origin.y = number("originy");
        data.origin.z = number("originz");
        data.direction.x = number("dirx");
        data.direction.y = number("diry");
        data.direction.z = number("dirz");
        data.length = number("length");
    } else {
        report(LOG_ERROR, kLoadShape, "Invalid shape type requested in " + filename, shape, shape,
               filename);
    }

    // Only the first Offset and first Material child are used; further ones are ignored.
    if (const TiXmlElement* offset = firstChild(shape, "Offset")) {
        data.offset = loadOffset(offset, filename);
    }
    if (const TiXmlElement* material = firstChild(shape, "Material")) {
        // A partial material keeps 0 for what it lacks, not the default.
        data.material.solidness = readNumber(material, "solidness", material, filename);
        data.material.friction = readNumber(material, "friction", material, filename);
        data.material.bounciness = readNumber(material, "bounciness", material, filename);
        data.material.density = readNumber(material, "density", material, filename);
    }
    return data;
}

void BlueprintManager::loadSolidParam(const TiXmlElement* param, SolidData& solid,
                                      const std::string& filename) const {
    // Only a Param's first attribute is looked at: its name selects the setting, so <Param
    // static="true"/> sets isStatic, while any other value leaves it unchanged.
    const TiXmlAttribute* first = param->FirstAttribute();
    if (first == nullptr) {
        return;
    }
    const std::string name = first->Name();
    const std::string value = first->Value();
    if (name == "static") {
        if (value == "true") {
            solid.isStatic = true;
        }
    } else if (name == "lineardamping") {
        solid.linearDamping = readNumber(param, name, param, filename);
    } else if (name == "angulardamping") {
        solid.angularDamping = readNumber(param, "value", param, filename);
    } else {
        // Any other parameter is kept as text, with its name and value, in document order.
        solid.params.emplace_back(name, value);
    }
}

SolidData BlueprintManager::loadSolid(const TiXmlElement* solid,
                                      const std::string& filename) const {
    SolidData data;
    data.source = locationOf(solid);
    data.name = readText(solid, "name", solid, filename);
    // Only the first Params and Offset children are read, and every Shape child is kept in
    // document order.
    if (const TiXmlElement* params = firstChild(solid, "Params")) {
        for (const TiXmlElement* p = firstChild(params, "Param"); p != nullptr;
             p = nextSibling(p, "Param")) {
            loadSolidParam(p, data, filename);
        }
    }
    if (const TiXmlElement* offset = firstChild(solid, "Offset")) {
        data.transform = loadOffset(offset, filename);
    }
    for (const TiXmlElement* s = firstChild(solid, "Shape"); s != nullptr;
         s = nextSibling(s, "Shape")) {
        data.shapes.push_back(loadShape(s, filename));
    }
    return data;
}

// Every error that cuts a joint short is reported at its "Joint" element.
bool BlueprintManager::loadAxis(const TiXmlElement* joint, int axis, JointData& data,
                                const std::string& filename) const {
    // axis is below the joint's axis count, at most 3, so this index stays inside kAxisElements.
    const TiXmlElement* element = firstChild(joint, kAxisElements[axis]);
    if (element == nullptr) {
        report(LOG_ERROR, kLoadJoint,
               std::string(kAxisElements[axis]) + " element missing in " + filename, joint, joint,
               filename);
        return false;
    }
    const TiXmlElement* direction = firstChild(element, "Direction");
    if (direction == nullptr) {
        report(LOG_ERROR, kLoadJoint, std::string(kDirectionMissing[axis]) + " in " + filename,
               joint, joint, filename);
        return false;
    }
    // Limits are optional: limitsEnabled is set only when a Limits element exists, and a missing
    // low or high then reads as 0 with a warning.
    data.axes[axis] = loadVec3(direction, direction, filename);
    if (const TiXmlElement* limits = firstChild(element, "Limits")) {
        data.limitsEnabled[axis] = true;
        data.limits[axis].low = readNumber(limits, "low", limits, filename);
        data.limits[axis].high = readNumber(limits, "high", limits, filename);
    }
    return true;
}

JointData BlueprintManager::loadJoint(const TiXmlElement* joint,
                                      const std::string& filename) const {
    // On an error the record is returned as read so far; the solid names,
    // read last, then stay empty.
    JointData data;
    data.source = locationOf(joint);
    auto cutShort = [&](const std::string& problem) {
        report(LOG_ERROR, kLoadJoint, problem + " in " + filename, joint, joint, filename);
    };
    data.name = readText(joint, "name", joint, filename);
    const std::string type = readText(joint, "type", joint, filename);
    const JointKeyword* keyword = nullptr;
    // Exact, case-sensitive match against the shared keywords. An unknown or missing type stops
    // the joint here, with only name and source set.
    for (const JointKeyword& k : kJointKeywords) {
        if (type == k.keyword) {
            keyword = &k;
            break;
        }
    }
    if (keyword == nullptr) {
        cutShort("Invalid joint type requested");
        return data;
    }
    data.type = keyword->type;

    // Params is optional, but once present its breakMode must be a known word: a missing breakMode
    // is warned about as an attribute and then stops the joint.
    if (const TiXmlElement* params = firstChild(joint, "Params")) {
        data.kd = readNumber(params, "kd", params, filename);
        data.ks = readNumber(params, "ks", params, filename);
        data.breakThresh = readNumber(params, "breakThresh", params, filename);
        data.accumThresh = readNumber(params, "accumThresh", params, filename);
        const std::string mode = readText(params, "breakMode", params, filename);
        const BreakKeyword* breakKeyword = nullptr;
        for (const BreakKeyword& k : kBreakKeywords) {
            if (mode == k.keyword) {
                breakKeyword = &k;
                break;
            }
        }
        if (breakKeyword == nullptr) {
            cutShort("Invalid joint break mode requested");
            return data;
        }
        data.breakMode = breakKeyword->mode;
    }

    const TiXmlElement* anchor = firstChild(joint, "Anchor");
    if (anchor == nullptr) {
        cutShort("Anchor element missing");
        return data;
    }
    const Vec3 a = loadVec3(anchor, anchor, filename);
    data.anchor = Point3(a.x, a.y, a.z);

    // The keyword fixes how many axes are needed: "ball" needs Axis0 to Axis2, and "fixed" needs
    // none. If Axis1 is missing, the joint is returned with axes[0] already filled.
    for (int axis = 0; axis < keyword->axes; ++axis) {
        if (!loadAxis(joint, axis, data, filename)) {
            return data;
        }
    }

    const TiXmlElement* solids = firstChild(joint, "Solids");
    if (solids == nullptr) {
        cutShort("Solids element missing");
        return data;
    }
    data.solid1Name = readText(solids, "name1", solids, filename);
    data.solid2Name = readText(solids, "name2", solids, filename);
    // Also warns when both names are missing, since two empty strings compare equal.
    if (data.solid1Name == data.solid2Name) {
        report(LOG_WARNING, kLoadJoint,
               "Joint " + data.name + " refers to the same Solid twice in " + filename, solids,
               solids, filename);
    }
    return data;
}

}  // namespace pelk
