/*
 * Builds the engine-independent part of a joint: the constructors turn the given axes into unit
 * vectors, logging each replacement, and the two-axis form also keeps axis 1 from being parallel
 * to axis 0. Setters pass their input through the check helpers below and leave the joint
 * unchanged when a check fails; stop coefficients are clamped to 0 to 1 instead of rejected.
 * Position, speed and drive members here answer zero or do nothing. reportLoad only raises the
 * broken flag; telling the listener is a separate call to notifyBreak.
 */
#include "pelk/joints/Joint.h"

#include <cmath>
#include <string>

#include "pelk/log/Log.h"
#include "pelk/log/MessageText.h"
#include "pelk/rules/Finite.h"
#include "pelk/rules/JointAxis.h"
#include "pelk/world/PhysicsListener.h"
#include "pelk/world/Solid.h"

namespace pelk {

namespace {

const char* const kConstructorName = "pelk::Joint::Joint";

// Returns whatever unitJointAxis gives back. A warning naming the axis index and the vector used
// is logged only for a non-finite or zero-length axis, and any other fault passes silently.
Vec3 normalisedAxis(const Vec3& axis, int index) {
    AxisFault fault = AxisFault::NONE;
    const Vec3 unit = unitJointAxis(axis, fault);
    if (fault == AxisFault::NOT_FINITE) {
        logWarning(kConstructorName, "Axis " + std::to_string(index) + " " + messageText(axis) +
                                         " is not finite; using " + messageText(unit));
    } else if (fault == AxisFault::ZERO_LENGTH) {
        logWarning(kConstructorName, "Axis " + std::to_string(index) + " has zero length; using " +
                                         messageText(unit));
    }
    return unit;
}

// The world axis least aligned with `axis`, made perpendicular to it.
Vec3 perpendicularTo(const Vec3& axis) {
    const float ax = std::fabs(axis.x);
    const float ay = std::fabs(axis.y);
    const float az = std::fabs(axis.z);
    // Chooses the world axis whose component is smallest in magnitude, with ties going to x and
    // then to y. For the axis (0, 0, 1), ax = 0 is no greater than ay = 0 or az = 1, so x is
    // chosen and the result is (1, 0, 0).
    Vec3 pick{0.0f, 0.0f, 1.0f};
    if (ax <= ay && ax <= az) {
        pick = Vec3{1.0f, 0.0f, 0.0f};
    } else if (ay <= az) {
        pick = Vec3{0.0f, 1.0f, 0.0f};
    }
    // Removes the part of the picked axis that lies along `axis`. This takes `axis` to be unit
    // length, which holds for axes that came through normalisedAxis.
    const Vec3 result = pick - dot(pick, axis) * axis;
    // For a unit axis the smallest component is at most 1/√3, so the result's length is at least
    // √(2/3) and this division is never by zero.
    const float inverse = 1.0f / length(result);
    return Vec3{result.x * inverse, result.y * inverse, result.z * inverse};
}

}  // namespace

// The axes are normalised in order 0, 1, 2, so their warnings appear in that order.
Joint::Joint(Solid* s1, Solid* s2, const Vec3& axis0, const Vec3& axis1, const Vec3& axis2)
    : solid1(s1),
      solid2(s2),
      axes{normalisedAxis(axis0, 0), normalisedAxis(axis1, 1), normalisedAxis(axis2, 2)} {}

// Axis 2 is fixed to world x and is never compared with the others. Only axis 1 can be replaced,
// and only when it is parallel to axis 0.
Joint::Joint(const char* where, Solid* s1, Solid* s2, const Vec3& axis0, const Vec3& axis1)
    : Joint(s1, s2, axis0, axis1, Vec3{1.0f, 0.0f, 0.0f}) {
    separateAxes(where, 0, 1);
}

void Joint::setKd(float newKd) {
    // checkCoefficient may clamp newKd in place before it is stored. For example, 1.5 is stored as
    // 1.
    if (checkCoefficient("pelk::Joint::setKd", "Stop stiffness", newKd)) {
        kd = newKd;
    }
}

void Joint::setKs(float newKs) {
    if (checkCoefficient("pelk::Joint::setKs", "Stop bounce", newKs)) {
        ks = newKs;
    }
}

// The thresholds are stored as given, with no check.
void Joint::setBreakMode(JointBreakMode mode, float newBreakThresh, float newAccumThresh) {
    breakMode = mode;
    breakThresh = newBreakThresh;
    accumThresh = newAccumThresh;
}

void Joint::setAxisLimits(float low, float high, int axis) {
    // checkLimits looks only at the values, so an out-of-range axis index passes it and the call
    // is then dropped silently by the index test below.
    if (!checkLimits("pelk::Joint::setAxisLimits", low, high, axis)) {
        return;
    }
    if (isAxisIndex(axis)) {
        limits[axis] = {low, high};
    }
}

// The position, speed and drive members at this level report zero and ignore drive requests.
float Joint::getAngle(int /*axis*/) {
    return 0.0f;
}

float Joint::getAngleSpeed(int /*axis*/) {
    return 0.0f;
}

float Joint::getSlideDistance(int /*axis*/) {
    return 0.0f;
}

float Joint::getSlideSpeed(int /*axis*/) {
    return 0.0f;
}

void Joint::setAxisDriveSpeed(int /*axis*/, float /*speed*/) {}

void Joint::setAxisDriveForce(int /*axis*/, float /*maxForce*/) {}

// In threshold mode a single load at or above breakThresh breaks the joint. In accumulated mode
// only loads at or above accumThresh are added up, and the joint breaks once the sum reaches
// breakThresh. With accumThresh 5 and breakThresh 12, loads of 4, 6 and 7 give sums of 0, 6 and
// 13, so the joint breaks on the third load. Any other mode never breaks, and nothing here clears
// the broken flag.
void Joint::reportLoad(float load) {
    switch (breakMode) {
        case THRESHOLD_MODE:
            if (load >= breakThresh) {
                broken = true;
            }
            break;
        case ACCUMULATED_MODE:
            if (load >= accumThresh) {
                accumulatedLoad += load;
            }
            if (accumulatedLoad >= breakThresh) {
                broken = true;
            }
            break;
        default:
            break;
    }
}

void Joint::notifyBreak() {
    if (listener != nullptr) {
        listener->onJointBreak(this);
    }
}

// An axis index out of range yields 0 for both limits.
float Joint::getLowLimit(int axis) const {
    return isAxisIndex(axis) ? limits[axis][0] : 0.0f;
}

float Joint::getHighLimit(int axis) const {
    return isAxisIndex(axis) ? limits[axis][1] : 0.0f;
}

int Joint::getNumAxes() const {
    return axisCountOf(getType());
}

// With both solids the anchor is the midpoint of their positions, with one solid it is that
// solid's position, and with none it is the origin.
Point3 Joint::getAnchor() const {
    if (solid1 == nullptr || solid2 == nullptr) {
        const Solid* one = solid1 != nullptr ? solid1 : solid2;
        return one != nullptr ? one->getPosition() : Point3();
    }
    return midpoint(solid1->getPosition(), solid2->getPosition());
}

// Both solids are dereferenced without a check, so callers must pass non-null solids. The fallback
// is the midpoint, or the origin if the midpoint is itself not finite, and the same warning is
// logged in either case.
Point3 Joint::checkedAnchor(const char* where, const Point3& anchor, const Solid* s1,
                            const Solid* s2) {
    if (isFinite(anchor)) {
        return anchor;
    }
    Point3 middle = midpoint(s1->getPosition(), s2->getPosition());
    if (!isFinite(middle)) {
        middle = Point3{};
    }
    logWarning(where, "Anchor is not finite; using the point midway between the solids");
    return middle;
}

Vec3 Joint::getWorldAxis(int axis) const {
    return getAxis(axis);
}

Vec3 Joint::getAxis(int axis) const {
    return isAxisIndex(axis) ? axes[axis] : Vec3{};
}

void Joint::wakeSolids() {
    if (solid1 != nullptr) {
        solid1->setAsleep(false);
    }
    if (solid2 != nullptr) {
        solid2->setAsleep(false);
    }
}

// NaN is rejected and leaves the value unchanged. Infinities and other values outside 0 to 1 are
// clamped and still accepted: -inf becomes 0 and 2 becomes 1.
bool Joint::checkCoefficient(const char* where, const char* what, float& value) {
    if (std::isnan(value)) {
        logWarning(where, std::string(what) + " is not a number; value unchanged");
        return false;
    }
    if (value < 0.0f || value > 1.0f) {
        const float clamped = value < 0.0f ? 0.0f : 1.0f;
        logWarning(where, std::string(what) + " " + messageText(value) +
                              " is outside 0 to 1; using " + messageText(clamped));
        value = clamped;
    }
    return true;
}

// Equal limits (low == high) pass. The axis number appears only in the messages.
bool Joint::checkLimits(const char* where, float low, float high, int axis) {
    const std::string axisText = "axis " + std::to_string(axis);
    if (!std::isfinite(low) || !std::isfinite(high)) {
        logWarning(where, "Limits (" + messageText(low) + ", " + messageText(high) + ") of " +
                              axisText + " are not finite; limits unchanged");
        return false;
    }
    if (low > high) {
        logWarning(where, "Low limit " + messageText(low) + " is above high limit " +
                              messageText(high) + " on " + axisText + "; limits unchanged");
        return false;
    }
    return true;
}

bool Joint::checkDriveValue(const char* where, const char* what, float value, int axis) {
    if (!std::isfinite(value)) {
        logWarning(where, std::string(what) + " " + messageText(value) + " of axis " +
                              std::to_string(axis) + " is not finite; drive unchanged");
        return false;
    }
    return true;
}

// A speed whose magnitude is beyond kMaxDriveSpeed is rejected, not clamped. A magnitude exactly
// equal to it is accepted.
bool Joint::checkDriveSpeed(const char* where, float speed, int axis) {
    if (!checkDriveValue(where, "Drive speed", speed, axis)) {
        return false;
    }
    if (std::fabs(speed) > kMaxDriveSpeed) {
        logWarning(where, "Drive speed " + messageText(speed) + " of axis " + std::to_string(axis) +
                              " is beyond " + messageText(kMaxDriveSpeed) + "; drive unchanged");
        return false;
    }
    return true;
}

// Only the `other` axis can change. It is replaced by a unit vector perpendicular to the kept
// axis.
void Joint::separateAxes(const char* where, int fixed, int other) {
    if (!areParallel(axes[fixed], axes[other])) {
        return;
    }
    const Vec3 replacement = perpendicularTo(axes[fixed]);
    logWarning(where, "Axes " + std::to_string(fixed) + " and " + std::to_string(other) +
                          " are parallel; using " + messageText(replacement) + " for axis " +
                          std::to_string(other));
    axes[other] = replacement;
}

}  // namespace pelk
