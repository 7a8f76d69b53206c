/*
 * Writes the live state of a blueprint's solids and joints back into the file it was read from,
 * changing only the text that differs. BlueprintSaver keeps the serial of each solid and joint by
 * name; save rereads the file, finds the blueprint's element and matches those serials to the
 * simulator's objects. A SaveRun then turns each difference into an edit: a pose, parameters, an
 * anchor, axes or limits updated; a solid added; a solid, space or joint removed. The edited text
 * must still read as XML. The first write of a saver, kept across restart, copies the old bytes to
 * ".bak", and every write goes through a temporary file that is renamed into place. Names whose
 * objects are gone are forgotten only after the file is written.
 */
#include "pelk/blueprint/BlueprintSaver.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pelk/blueprint/BlueprintKeywords.h"
#include "pelk/blueprint/writer/BlueprintEdits.h"
#include "pelk/blueprint/writer/BlueprintText.h"
#include "pelk/blueprint/writer/ElementValues.h"
#include "pelk/joints/Joint.h"
#include "pelk/log/Log.h"
#include "pelk/world/Simulator.h"
#include "pelk/world/Solid.h"
#include "pelk/xml/XmlSpans.h"

namespace pelk {

namespace {

const char* const kSave = "pelk::BlueprintSaver::save";

// A pose or joint value within these of what the file holds is what the file
// holds: the file's text read as floats, then taken through the engine and
// back, differs from the world by rounding only. Rotations are compared
// element by element, places by a few steps of a float's precision there.
constexpr float kPoseTolerance = 2e-6f;
constexpr float kPlaceTolerance = 1e-6f;
constexpr float kPlaceRelative = 5e-7f;
// Anchors and axes are worked out from the solids' poses, with their rounding.
constexpr float kJointTolerance = 2e-5f;
// Limits are rewritten when the joint turned or slid more than this since it
// was built (degrees or length units).
constexpr float kLimitShift = 1e-3f;

// Absolute for values up to 1 and relative above: scaled(2e-5, 100) is 2e-3, and scaled(2e-5, 0.5)
// is 2e-5.
float scaled(float tolerance, float value) {
    return tolerance * std::max(1.0f, std::fabs(value));
}

// A place of 1 gets 1e-6 and a place of 10 gets 5e-6; the relative part takes over above 2.
float placeTolerance(float value) {
    return std::max(kPlaceTolerance, kPlaceRelative * std::fabs(value));
}

bool readBytes(const std::string& file, std::string& bytes) {
    std::error_code error;
    // A missing path or a directory fails here; the error_code form reports instead of throwing.
    if (!std::filesystem::is_regular_file(file, error)) {
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reading to the end sets eof and fail, which are expected; only bad counts as a failure.
    return !in.bad();
}

// Writes the bytes beside `file` and then puts them in its place, so that the
// file is never half written. False, with the reason, when it cannot.
bool replaceFile(const std::string& file, const std::string& bytes, std::string& reason) {
    // An old ".saving" file left beside the target is truncated and reused.
    const std::string temporary = file + ".saving";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            reason = "cannot create " + temporary;
            return false;
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // The stream is closed before it is checked, so a write error while flushing is caught.
        out.close();
        if (!out) {
            reason = "cannot write " + temporary;
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    // The rename puts the whole new file in place at once. When it fails, the temporary file is
    // removed and the original stays.
    std::filesystem::rename(temporary, file, error);
    if (error) {
        reason = error.message();
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

bool isReadOnly(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::perms perms = fs::status(file, error).permissions();
    // Only the owner's write bit is checked, and a failed status counts as writable.
    return !error && (perms & fs::perms::owner_write) == fs::perms::none;
}

bool usesAnchor(JointType type) {
    return type != SLIDER_JOINT && type != FIXED_JOINT;
}

// The largest difference over the three components, not the distance.
float gap(const Vec3& a, const Vec3& b) {
    return std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
}

// How far the joint turned (degrees) or slid along `axis` since it was built:
// a joint built again from the saved file starts from the pose it has now,
// so its limits move by as much to keep the same range of motion. A hinge-2
// joint's second axis is its wheel's, which turns freely.
float travelSinceBuilt(Joint& joint, int axis) {
    // Only a slider reports a distance; every type not listed reports its angle about the axis.
    switch (joint.getType()) {
        case SLIDER_JOINT:
            return joint.getSlideDistance(axis);
        case HINGE2_JOINT:
            return axis == 0 ? joint.getAngle(axis) : 0.0f;
        case FIXED_JOINT:
            return 0.0f;
        default:
            return joint.getAngle(axis);
    }
}

// The axes the joint is built with again. A ball joint's first axis turns
// with its first solid and its last with the second, so once it turned about
// its middle axis they are no longer at right angles; it is built again with
// the right-angled frame closest to them (the middle axis being the last
// one crossed with the first, as the engines derive it).
void savedAxes(const Joint& joint, Vec3 axes[3]) {
    for (int axis = 0; axis < joint.getNumAxes(); ++axis) {
        axes[axis] = joint.getWorldAxis(axis);
    }
    if (joint.getType() != BALL_JOINT) {
        return;
    }
    // The first axis is normalised, and the last loses its part along the first before it is
    // normalised too. With first (1,0,0) and last (0.1,1,0), along is 0.1 and upright is (0,1,0).
    // The middle axis, cross(upright, first), is then (0,0,-1).
    const Vec3 first = normalised(axes[0]);
    const Vec3 last = axes[2];
    const float along = last.x * first.x + last.y * first.y + last.z * first.z;
    const Vec3 upright = normalised(
        Vec3(last.x - along * first.x, last.y - along * first.y, last.z - along * first.z));
    axes[0] = first;
    axes[2] = upright;
    axes[1] = normalised(cross(upright, first));
}

// The "Param" children of a solid's "Params" whose first attribute is `name`.
std::vector<int> paramsNamed(const XmlSpans& spans, int params, const char* name) {
    std::vector<int> found;
    // Only the first attribute counts, so a Param whose name comes in a later attribute is not
    // found.
    for (int p : spans.children(params, "Param")) {
        const XmlSpans::Attribute* first = spans.firstAttribute(p);
        if (first != nullptr && spans.attributeName(*first) == name) {
            found.push_back(p);
        }
    }
    return found;
}

// One save: the file's text, where its elements are, and what it reads as.
class SaveRun {
public:
    // The indent unit is learnt from the root, then from the blueprint, so the blueprint's wins
    // when both teach one.
    SaveRun(const std::string& text, const XmlSpans& spans, int blueprint)
        : spans_(spans), blueprint_(blueprint), edits_(text, spans) {
        edits_.learnIndentUnit(spans.root());
        edits_.learnIndentUnit(blueprint);
        // The reader's order: solids in spaces first, then the others; the
        // first element of a name is the one that counts.
        for (int space : spans.children(blueprint, "Space")) {
            for (int s : spans.children(space, "Solid")) {
                // emplace keeps the first element of a name, which is the one the reader uses; the
                // vector keeps every one in the same order.
                solidElements_.emplace(nameOf(s), s);
                sameNamedSolids_[nameOf(s)].push_back(s);
            }
        }
        for (int s : spans.children(blueprint, "Solid")) {
            solidElements_.emplace(nameOf(s), s);
            sameNamedSolids_[nameOf(s)].push_back(s);
        }
        for (int j : spans.children(blueprint, "Joint")) {
            jointElements_.emplace(nameOf(j), j);
            sameNamedJoints_[nameOf(j)].push_back(j);
        }
    }

    int solidElement(const std::string& name) const { return find(solidElements_, name); }
    int jointElement(const std::string& name) const { return find(jointElements_, name); }
    // Every element of that name: the one that counts and the ones the
    // reader ignored as repeats, which would count once it is gone.
    std::vector<int> everySolidElement(const std::string& name) const {
        return findAll(sameNamedSolids_, name);
    }
    std::vector<int> everyJointElement(const std::string& name) const {
        return findAll(sameNamedJoints_, name);
    }

    void updateSolid(int element, const Solid& live);
    void addSolid(const SolidData& data, const Solid& live);
    void removeSolids(const std::set<int>& elements);
    void updateJoint(int element, Joint& live);
    void removeJoint(int element) {
        edits_.remove(element);
        ++report.removed;
    }

    std::string apply() const { return edits_.apply(); }
    bool unchanged() const { return edits_.empty(); }

    SaveReport report;

private:
    std::string nameOf(int element) const { return spans_.value(element, "name"); }
    // -1 when no element has the name.
    static int find(const std::unordered_map<std::string, int>& map, const std::string& name) {
        const auto found = map.find(name);
        return found == map.end() ? -1 : found->second;
    }
    static std::vector<int> findAll(const std::unordered_map<std::string, std::vector<int>>& map,
                                    const std::string& name) {
        const auto found = map.find(name);
        return found == map.end() ? std::vector<int>() : found->second;
    }
    bool updatePose(int element, const Matrix44& was, const Matrix44& now);
    bool updateParams(int element, const SolidData& was, const Solid& live);
    void addParam(int solid, int params, const std::string& param);
    bool updateJointParams(int element, const JointData& was, const Joint& live);
    std::string newlineIndent(int parent) const {
        return edits_.layout().newline + edits_.childIndent(parent);
    }

    const XmlSpans& spans_;
    int blueprint_;
    BlueprintEdits edits_;
    std::unordered_map<std::string, int> solidElements_;
    std::unordered_map<std::string, int> jointElements_;
    std::unordered_map<std::string, std::vector<int>> sameNamedSolids_;
    std::unordered_map<std::string, std::vector<int>> sameNamedJoints_;
    // The element new solids are placed after. It stays the same for every later addition, and
    // insertions at one place keep their order, so new solids come out in the order they were
    // added.
    int lastPlaced_ = -1;
};

bool samePose(const Matrix44& a, const Matrix44& b) {
    // Entries 0 to 11 use the fixed turn tolerance. Entries 12 to 14, the place, as the zeroing in
    // updatePose shows, use a tolerance scaled by the second pose's value.
    for (int i = 0; i < 12; ++i) {
        if (std::fabs(a[i] - b[i]) > kPoseTolerance) {
            return false;
        }
    }
    for (int i = 12; i < 15; ++i) {
        if (std::fabs(a[i] - b[i]) > placeTolerance(b[i])) {
            return false;
        }
    }
    return true;
}

// Rotates about z, then y, then x; updatePose compares this turn from a rotate transform's x, y
// and z against the live turn.
Matrix44 rotation(const Vec3& angles) {
    Matrix44 m;
    m.rotate(angles.z, 0.0f, 0.0f, 1.0f);
    m.rotate(angles.y, 0.0f, 1.0f, 0.0f);
    m.rotate(angles.x, 1.0f, 0.0f, 0.0f);
    return m;
}

Vec3 numbers(const XmlSpans& spans, int element) {
    return Vec3(elementNumber(spans, element, "x"), elementNumber(spans, element, "y"),
                elementNumber(spans, element, "z"));
}

// Returns false only when the pose matches within tolerance. Otherwise it writes the new pose in
// one of three ways: a new Offset or new transforms in an empty one, the usual
// translate-and-rotate pair in place of any other chain, or new numbers in the existing pair.
bool SaveRun::updatePose(int element, const Matrix44& was, const Matrix44& now) {
    if (samePose(was, now)) {
        return false;
    }
    const PoseParts parts = poseParts(now);
    const char q = edits_.layout().quote;
    const int offset = spans_.firstChild(element, "Offset");
    if (offset < 0 || spans_.element(offset).firstChild < 0) {
        // The rotate is written only when the pose is turned; a translate alone leaves the solid
        // unturned.
        std::string transforms = transformElement("translate", parts.translation, q);
        if (isTurned(parts)) {
            transforms += transformElement("rotate", parts.angles, q);
        }
        if (offset >= 0) {
            edits_.insertFirstChild(offset, transforms);
        } else if (const int params = spans_.firstChild(element, "Params"); params >= 0) {
            // An existing Params comes first, so the new Offset goes after it; with neither, it
            // becomes the solid's first child.
            edits_.insertAfter(params, "<Offset>" + transforms + "</Offset>");
        } else {
            edits_.insertFirstChild(element, "<Offset>" + transforms + "</Offset>");
        }
        return true;
    }
    const std::vector<int> transforms = spans_.children(offset, "Transform");
    const auto typeOf = [this](int t) { return spans_.value(t, "type"); };
    const bool usual = !transforms.empty() && transforms.size() <= 2 &&
                       typeOf(transforms[0]) == "translate" &&
                       (transforms.size() == 1 || typeOf(transforms[1]) == "rotate");
    if (!usual) {
        // Any other chain of transforms becomes the usual pair.
        std::string text = transformElement("translate", parts.translation, q);
        if (isTurned(parts)) {
            // An "Offset" may hold other elements and no "Transform" at all.
            const bool ownLine = !transforms.empty() && spans_.startsLine(transforms.front());
            text += (ownLine ? edits_.layout().newline + spans_.indentOf(transforms.front())
                             : std::string()) +
                    transformElement("rotate", parts.angles, q);
        }
        if (transforms.empty()) {
            edits_.insertFirstChild(offset, text);
        } else {
            edits_.replaceElements(transforms.front(), transforms.back(), text);
        }
        return true;
    }
    const int translate = transforms[0];
    for (int axis = 0; axis < 3; ++axis) {
        const char* name[] = {"x", "y", "z"};
        const float value[] = {parts.translation.x, parts.translation.y, parts.translation.z};
        // Each coordinate keeps its text when within its place tolerance, so an unmoved axis is
        // not rewritten for rounding.
        edits_.setNumber(translate, name[axis], value[axis], placeTolerance(value[axis]));
    }
    // With only a translate the old turn is none, so any turn in the live pose adds a rotate after
    // it.
    const Vec3 oldAngles = transforms.size() == 2 ? numbers(spans_, transforms[1]) : Vec3();
    Matrix44 turnNow = now;
    turnNow[12] = turnNow[13] = turnNow[14] = 0.0f;
    // The place is zeroed so only the turns are compared. Angles are then written with a tolerance
    // of 0, as the turn is already known to differ.
    if (!samePose(rotation(oldAngles), turnNow)) {
        if (transforms.size() == 2) {
            edits_.setNumber(transforms[1], "x", parts.angles.x, 0.0f);
            edits_.setNumber(transforms[1], "y", parts.angles.y, 0.0f);
            edits_.setNumber(transforms[1], "z", parts.angles.z, 0.0f);
        } else {
            edits_.insertAfter(translate, transformElement("rotate", parts.angles, q));
        }
    }
    return true;
}

void SaveRun::addParam(int solid, int params, const std::string& param) {
    // A solid without Params gets a new one as its first child; otherwise the Param goes after the
    // last child, or first into an empty Params.
    if (params < 0) {
        edits_.insertFirstChild(solid, "<Params>" + param + "</Params>");
    } else if (const int last = spans_.element(params).lastChild; last >= 0) {
        edits_.insertAfter(last, param);
    } else {
        edits_.insertFirstChild(params, param);
    }
}

bool SaveRun::updateParams(int element, const SolidData& was, const Solid& live) {
    const char q = edits_.layout().quote;
    const int params = spans_.firstChild(element, "Params");
    bool changed = false;
    if (live.isStatic() != was.isStatic) {
        changed = true;
        const std::vector<int> flags = paramsNamed(spans_, params, "static");
        // Switching to static sets the first "static" Param to true, or adds one.
        if (live.isStatic() && !flags.empty()) {
            edits_.setText(flags.front(), "static", "true");
        } else if (live.isStatic()) {
            addParam(element, params, std::string("<Param static=") + q + "true" + q + "/>");
        } else {
            // Switching to movable sets every "static" Param to false, so none still reads true.
            for (int flag : flags) {
                edits_.setText(flag, "static", "false");
            }
        }
    }
    if (live.getLinearDamping() != was.linearDamping) {
        changed = true;
        const std::vector<int> found = paramsNamed(spans_, params, "lineardamping");
        if (!found.empty()) {
            // The last "lineardamping" Param is rewritten; values are compared exactly, so any
            // change is saved.
            edits_.setNumber(found.back(), "lineardamping", live.getLinearDamping(), 0.0f);
        } else {
            addParam(element, params,
                     std::string("<Param lineardamping=") + q +
                         blueprintNumber(live.getLinearDamping()) + q + "/>");
        }
    }
    if (live.getAngularDamping() != was.angularDamping) {
        changed = true;
        const std::vector<int> found = paramsNamed(spans_, params, "angulardamping");
        const std::string value = blueprintNumber(live.getAngularDamping());
        if (!found.empty()) {
            edits_.setText(found.back(), "angulardamping", value);
            // Both the "angulardamping" and the "value" attribute get the new value, and a new
            // Param carries both.
            edits_.setText(found.back(), "value", value);
        } else {
            addParam(element, params,
                     std::string("<Param angulardamping=") + q + value + q + " value=" + q + value +
                         q + "/>");
        }
    }
    return changed;
}

void SaveRun::updateSolid(int element, const Solid& live) {
    // The values the file reads as now are compared with the live solid, so only real differences
    // are written.
    const SolidData was = solidValues(spans_, element);
    // Parameters first: a new "Params" must come before a new "Offset".
    const bool params = updateParams(element, was, live);
    const bool posed = updatePose(element, was.transform, live.getTransform());
    if (posed || params) {
        ++report.changed;
    }
}

void SaveRun::addSolid(const SolidData& data, const Solid& live) {
    // The blueprint's data with the live flags and damping; the pose comes from the live
    // transform.
    SolidData now = data;
    now.isStatic = live.isStatic();
    now.linearDamping = live.getLinearDamping();
    now.angularDamping = live.getAngularDamping();
    // After the last solid or space, or the last placed one.
    int after = lastPlaced_;
    if (after < 0) {
        // The last Solid or Space child of the blueprint; -1 when there is none.
        for (int child = spans_.element(blueprint_).firstChild; child >= 0;
             child = spans_.element(child).nextSibling) {
            if (spans_.name(child) == "Solid" || spans_.name(child) == "Space") {
                after = child;
            }
        }
    }
    ElementLayout layout = edits_.layout();
    layout.indent = edits_.childIndent(blueprint_);
    const std::string text = pelk::solidElement(now, live.getTransform(), layout);
    const XmlSpans::Element& bp = spans_.element(blueprint_);
    if (after >= 0) {
        edits_.insertAt(spans_.element(after).end, layout.newline + text);
        lastPlaced_ = after;
    } else if (!bp.selfClosing) {
        edits_.insertAt(bp.tagEnd, layout.newline + text);
    } else {
        edits_.insertFirstChild(blueprint_, layout.newline + text + layout.newline);
    }
    ++report.added;
}

void SaveRun::removeSolids(const std::set<int>& elements) {
    std::set<int> spaces;
    // Removing a space's last solid removes the space instead, and a space is removed once however
    // many of its solids go.
    for (int e : elements) {
        const int parent = spans_.element(e).parent;
        if (parent == blueprint_) {
            edits_.remove(e);
            continue;
        }
        // A space left without solids would be reported as empty: it goes
        // with its last solid.
        bool emptied = true;
        for (int s : spans_.children(parent, "Solid")) {
            emptied = emptied && elements.count(s) != 0;
        }
        if (!emptied) {
            edits_.remove(e);
        } else if (spaces.insert(parent).second) {
            edits_.remove(parent);
        }
    }
    // The count is of solid elements, even when a whole space went with them.
    report.removed += elements.size();
}

bool SaveRun::updateJointParams(int element, const JointData& was, const Joint& live) {
    // All five values are compared exactly; any difference rewrites all of them.
    if (live.getKd() == was.kd && live.getKs() == was.ks && live.getBreakMode() == was.breakMode &&
        live.getBreakThresh() == was.breakThresh && live.getAccumThresh() == was.accumThresh) {
        return false;
    }
    const char* mode = "unbreakable";
    // The last keyword matching the live mode wins; a mode without a keyword is written
    // "unbreakable".
    for (const BreakKeyword& k : kBreakKeywords) {
        if (k.mode == live.getBreakMode()) {
            mode = k.keyword;
        }
    }
    const int params = spans_.firstChild(element, "Params");
    if (params >= 0) {
        // setNumber and setText change only the attributes whose text differs, and add any that
        // are missing.
        edits_.setNumber(params, "kd", live.getKd(), 0.0f);
        edits_.setNumber(params, "ks", live.getKs(), 0.0f);
        edits_.setText(params, "breakMode", mode);
        edits_.setNumber(params, "breakThresh", live.getBreakThresh(), 0.0f);
        edits_.setNumber(params, "accumThresh", live.getAccumThresh(), 0.0f);
        return true;
    }
    const char q = edits_.layout().quote;
    const auto attribute = [q](const char* name, const std::string& value) {
        return std::string(" ") + name + "=" + q + value + q;
    };
    // Without a Params element, one is written as the joint's first child, holding all five
    // values.
    edits_.insertFirstChild(
        element, "<Params" + attribute("kd", blueprintNumber(live.getKd())) +
                     attribute("ks", blueprintNumber(live.getKs())) + attribute("breakMode", mode) +
                     attribute("breakThresh", blueprintNumber(live.getBreakThresh())) +
                     attribute("accumThresh", blueprintNumber(live.getAccumThresh())) + "/>");
    return true;
}

void SaveRun::updateJoint(int element, Joint& live) {
    const JointData was = jointValues(spans_, element);
    bool changed = false;
    const int anchor = spans_.firstChild(element, "Anchor");
    // Joints without an anchor keep whatever Anchor the file has; a missing Anchor is not added.
    if (usesAnchor(live.getType()) && anchor >= 0) {
        const Point3 a = live.getAnchor();
        changed |= edits_.setNumber(anchor, "x", a.x, scaled(kJointTolerance, a.x));
        changed |= edits_.setNumber(anchor, "y", a.y, scaled(kJointTolerance, a.y));
        changed |= edits_.setNumber(anchor, "z", a.z, scaled(kJointTolerance, a.z));
    }
    Vec3 axes[3];
    savedAxes(live, axes);
    for (int axis = 0; axis < live.getNumAxes(); ++axis) {
        const int axisElement = spans_.firstChild(element, kAxisElements[axis]);
        const int direction = spans_.firstChild(axisElement, "Direction");
        // Axes without a Direction element are skipped, limits included.
        if (direction < 0) {
            continue;
        }
        const Vec3& now = axes[axis];
        // The file's axis is normalised before the comparison. When it differs beyond the
        // tolerance, the new direction is written exactly.
        if (gap(normalised(was.axes[axis]), now) > kJointTolerance) {
            edits_.setNumber(direction, "x", now.x, 0.0f);
            edits_.setNumber(direction, "y", now.y, 0.0f);
            edits_.setNumber(direction, "z", now.z, 0.0f);
            changed = true;
        }
        const int limits = spans_.firstChild(axisElement, "Limits");
        // Limits are written only when the file has a Limits element and had them enabled.
        if (limits < 0 || !was.limitsEnabled[axis]) {
            continue;
        }
        const float travel = travelSinceBuilt(live, axis);
        // A hinge built with limits -30 and 30 that has turned 10 degrees is saved with -40 and
        // 20, so the joint rebuilt from its present pose keeps the same range.
        float low = live.getLowLimit(axis) - travel;
        float high = live.getHighLimit(axis) - travel;
        // With limits -170 and 170 after a turn of 20, low would be -190, so the limits are saved
        // as they are.
        if (std::fabs(travel) <= kLimitShift ||
            (live.getType() != SLIDER_JOINT && (low < -180.0f || high > 180.0f))) {
            // Unmoved, or moved so far that the range would leave the turn
            // an engine can limit: the limits stay as the joint has them.
            low = live.getLowLimit(axis);
            high = live.getHighLimit(axis);
        }
        changed |= edits_.setNumber(limits, "low", low, scaled(kJointTolerance, low));
        changed |= edits_.setNumber(limits, "high", high, scaled(kJointTolerance, high));
    }
    changed |= updateJointParams(element, was, live);
    if (changed) {
        ++report.changed;
    }
}

SaveReport failure(const std::string& message) {
    // The failure is logged as well as returned, and the report carries the message.
    logError(kSave, message);
    SaveReport report;
    report.message = message;
    return report;
}

}  // namespace

BlueprintSaver::BlueprintSaver(const Blueprint& bp, const BlueprintInstance& instance)
    : blueprint_(bp) {
    // Objects the instance no longer holds are not followed.
    for (const auto& [name, entry] : instance.solids) {
        if (entry.solid != nullptr) {
            solids_.emplace(name, entry.solid->getSerial());
        }
    }
    for (const auto& [name, joint] : instance.joints) {
        if (joint != nullptr) {
            joints_.emplace(name, joint->getSerial());
        }
    }
}

void BlueprintSaver::restart(const Blueprint& bp, const BlueprintInstance& instance) {
    // backedUp_ survives the reset, so after a restart the ".bak" still holds the file as first
    // read and is not overwritten.
    const bool backedUp = backedUp_;
    *this = BlueprintSaver(bp, instance);
    backedUp_ = backedUp;
}

void BlueprintSaver::follow(const std::string& name, const Solid* solid) {
    // Only names the blueprint already has are followed.
    if (solid != nullptr && blueprint_.getSolids().count(name) != 0) {
        solids_[name] = solid->getSerial();
    }
}

std::string BlueprintSaver::addSolid(const std::string& stem, const SolidData& data,
                                     const Solid* solid) {
    // The returned name is the one the blueprint gave. With no element of that name in the file,
    // the next save adds the solid.
    std::string name = blueprint_.addPlacedSolid(stem, data);
    if (solid != nullptr) {
        solids_[name] = solid->getSerial();
    }
    return name;
}

std::string BlueprintSaver::nameOf(const Solid* solid) const {
    if (solid == nullptr) {
        return std::string();
    }
    // A linear search by serial; an unfollowed solid gives an empty name.
    for (const auto& [name, serial] : solids_) {
        if (serial == solid->getSerial()) {
            return name;
        }
    }
    return std::string();
}

SaveReport BlueprintSaver::save(const Simulator& sim) {
    const std::string& file = getFile();
    const std::string& name = blueprint_.getName();
    // The checks run before any text is edited, so each failure leaves the file as it was.
    if (file.empty()) {
        return failure("Blueprint " + name + " was not read from a file; nothing saved");
    }
    std::string text;
    if (!readBytes(file, text)) {
        return failure("Failed to read " + file + "; nothing saved");
    }
    if (isReadOnly(file)) {
        return failure(file + " is read-only; nothing saved");
    }
    const XmlSpans spans(text);
    if (!spans.ok()) {
        return failure(file + " no longer reads as XML; nothing saved");
    }
    // The blueprint's element: the first of its name, as the manager keeps.
    int element = -1;
    // Only direct children of the root are searched, and the first with the blueprint's name is
    // taken.
    for (int e : spans.children(spans.root(), "PelkBlueprint")) {
        if (spans.value(e, "name") == name) {
            element = e;
            break;
        }
    }
    if (element < 0) {
        return failure("Blueprint " + name + " is no longer in " + file + "; nothing saved");
    }

    std::unordered_map<std::uint64_t, const Solid*> liveSolids;
    for (const Solid* s : sim.getSolids()) {
        liveSolids.emplace(s->getSerial(), s);
    }
    std::unordered_map<std::uint64_t, Joint*> liveJoints;
    for (Joint* j : sim.getJoints()) {
        liveJoints.emplace(j->getSerial(), j);
    }

    SaveRun run(text, spans, element);
    std::vector<std::string> goneSolids;
    std::set<int> removed;
    for (const auto& [solidName, serial] : solids_) {
        const auto live = liveSolids.find(serial);
        // The first element of the name, which the reader uses; -1 when the file has none, and
        // then the live solid is added.
        const int solid = run.solidElement(solidName);
        if (live == liveSolids.end()) {
            goneSolids.push_back(solidName);
            for (int e : run.everySolidElement(solidName)) {
                // Every element of the name goes, so a repeat the reader ignored does not take its
                // place.
                removed.insert(e);
            }
        } else if (solid >= 0) {
            run.updateSolid(solid, *live->second);
        } else {
            run.addSolid(blueprint_.getSolids().at(solidName), *live->second);
        }
    }
    // A world that holds none of the blueprint's solids any more is more
    // likely another world than this one emptied: its file would build
    // nothing.
    if (!solids_.empty() && goneSolids.size() == solids_.size()) {
        return failure("The world holds no solid of blueprint " + name + " any more; " + file +
                       " is unchanged");
    }
    run.removeSolids(removed);
    std::vector<std::string> goneJoints;
    for (const auto& [jointName, serial] : joints_) {
        const auto live = liveJoints.find(serial);
        const int joint = run.jointElement(jointName);
        if (live == liveJoints.end()) {
            goneJoints.push_back(jointName);
            for (int e : run.everyJointElement(jointName)) {
                // Joints are removed with every element of their name; a live joint with no
                // element in the file is not added.
                run.removeJoint(e);
            }
        } else if (joint >= 0) {
            run.updateJoint(joint, *live->second);
        }
    }

    SaveReport report = run.report;
    // Nothing to change: the file is neither backed up nor written, yet the report counts as
    // saved.
    if (run.unchanged()) {
        report.saved = true;
        report.message = "Blueprint " + name + " in " + file + " is up to date";
        return report;
    }
    const std::string saved = run.apply();
    // The edited text is reread, and the file is kept as it is if it no longer reads as XML.
    if (!XmlSpans(saved).ok()) {
        return failure("Saving blueprint " + name + " would not give XML; " + file +
                       " is unchanged");
    }
    std::string reason;
    if (!backedUp_) {
        // The backup holds the bytes this save read and is made before the file is replaced; a
        // failed backup stops the save.
        if (!replaceFile(file + ".bak", text, reason)) {
            return failure("Failed to keep " + file + ".bak (" + reason + "); " + file +
                           " is unchanged");
        }
        backedUp_ = true;
        report.backedUp = true;
    }
    if (!replaceFile(file, saved, reason)) {
        return failure("Failed to write " + file + " (" + reason + "); it is unchanged");
    }
    for (const std::string& gone : goneSolids) {
        // Names are forgotten only after a successful write, so a failed save can be tried again
        // with the same state.
        solids_.erase(gone);
    }
    for (const std::string& gone : goneJoints) {
        joints_.erase(gone);
    }
    report.saved = true;
    report.message = "Saved blueprint " + name + " to " + file;
    return report;
}

}  // namespace pelk
