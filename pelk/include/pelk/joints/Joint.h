#pragma once

#include <array>
#include <cstdint>

#include "pelk/blueprint/JointData.h"
#include "pelk/math/Point3.h"
#include "pelk/math/Vec3.h"

namespace pelk {

class PhysicsListener;
class Solid;

// Constrains the relative motion of two solids. Holds what every joint kind
// shares: its solids, up to three axes with recorded limits, the stop
// coefficients and the breaking rule. The engine classes enforce the
// constraint and measure the load that the breaking rule judges.
//
// Angles are degrees and angular rates degrees per second. Axis values outside
// 0 to 2 are ignored by the setters and answered with 0 by the getters.
class Joint {
public:
    // Axes are stored normalised. An axis without a usable direction (zero
    // length, or not finite) is replaced by (1, 0, 0) with a warning, so no
    // engine ever receives an axis that cannot be normalised.
    Joint(Solid* s1, Solid* s2, const Vec3& axis0, const Vec3& axis1, const Vec3& axis2);
    virtual ~Joint() = default;

    Joint(const Joint&) = delete;
    Joint& operator=(const Joint&) = delete;

    // Stop stiffness, 0 (soft) to 1 (stiff); values outside are clamped with a
    // warning, a value that is not a number is refused with one.
    virtual void setKd(float kd);
    // Stop bounce, 0 to 1; checked like kd.
    virtual void setKs(float ks);
    // Keeps the accumulated load, so switching modes back and forth does not
    // forget what the joint has already carried.
    virtual void setBreakMode(JointBreakMode mode, float breakThresh, float accumThresh);
    // Measures the load of the last engine step and hands it to reportLoad.
    virtual void updateBreakState() = 0;
    // Records (low, high) for axis 0 to 2. Limits that are not finite, or
    // whose low is above their high, are refused with a warning.
    virtual void setAxisLimits(float low, float high, int axis);
    virtual float getAngle(int axis);
    virtual float getAngleSpeed(int axis);
    virtual float getSlideDistance(int axis);
    virtual float getSlideSpeed(int axis);
    virtual void setAxisDriveSpeed(int axis, float speed);
    virtual void setAxisDriveForce(int axis, float maxForce);

    virtual JointType getType() const = 0;
    // How many of the axes 0 to 2 the kind has: hinge and slider 1, universal
    // and hinge-2 2, ball 3, fixed 0.
    int getNumAxes() const;
    // Where the joint holds its solids together, in world coordinates, as
    // the solids are placed now. Kinds without an anchor (slider, fixed), and
    // joints whose engine let go of their bodies, give the point midway
    // between the two solids.
    virtual Point3 getAnchor() const;
    // Axis 0 to 2 in world coordinates as the solids are turned now. The base
    // gives the stored axis, its direction when the joint was made; (0, 0, 0)
    // for an axis value outside 0 to 2.
    virtual Vec3 getWorldAxis(int axis) const;

    void reportLoad(float load);
    bool isBroken() const { return broken; }
    void notifyBreak();
    void setListener(PhysicsListener* newListener) { listener = newListener; }

    float getLowLimit(int axis) const;
    float getHighLimit(int axis) const;
    float getKd() const { return kd; }
    float getKs() const { return ks; }
    JointBreakMode getBreakMode() const { return breakMode; }
    float getBreakThresh() const { return breakThresh; }
    float getAccumThresh() const { return accumThresh; }
    float getAccumulatedLoad() const { return accumulatedLoad; }

    // The stored, normalised axis; (0, 0, 0) for an axis value outside 0 to 2.
    Vec3 getAxis(int axis) const;

    // Unique among everything the owning simulator has made; 0 before the
    // simulator takes the joint.
    std::uint64_t getSerial() const { return serial; }

    Solid* getSolid1() const { return solid1; }
    Solid* getSolid2() const { return solid2; }

    // Wakes both solids, so that a drive change acts on sleeping bodies.
    void wakeSolids();

protected:
    // A kind of two axes (universal, hinge-2), whose engines derive a third
    // direction from them: axis 1 is separated from axis 0 (separateAxes),
    // with any warning under `where`.
    Joint(const char* where, Solid* s1, Solid* s2, const Vec3& axis0, const Vec3& axis1);

    static bool isAxisIndex(int axis) { return axis >= 0 && axis <= 2; }

    // The checks behind setKd, setKs, setAxisLimits and the drives, shared with
    // the engine classes so that they refuse bad values before the engine sees
    // them and report them under their own operation's name.
    static bool checkCoefficient(const char* where, const char* what, float& value);
    static bool checkLimits(const char* where, float low, float high, int axis);
    static bool checkDriveValue(const char* where, const char* what, float value, int axis);
    // A drive speed must also stay within kMaxDriveSpeed (length units or
    // degrees per second): a faster drive throws a body so far within one
    // step that the engine's collision grid overflows.
    static bool checkDriveSpeed(const char* where, float speed, int axis);
    static constexpr float kMaxDriveSpeed = 1e6f;
    // The anchor an engine builds a joint at: the one given when it is
    // finite, else (with a warning under `where`) the point midway between
    // the solids, or the origin when even that is not finite.
    static Point3 checkedAnchor(const char* where, const Point3& anchor, const Solid* s1,
                                const Solid* s2);

    // Makes axis `other` usable next to axis `fixed` for kinds whose engine
    // derives a third direction from the two: when the two are (nearly)
    // parallel, `other` is replaced by a perpendicular direction, with a
    // warning under `where`.
    void separateAxes(const char* where, int fixed, int other);

private:
    friend class EngineSimulator;  // numbers joints and puts their load back

    float kd = 0.5f;
    float ks = 0.5f;
    JointBreakMode breakMode = UNBREAKABLE_MODE;
    float breakThresh = 0.0f;
    float accumThresh = 0.0f;
    float accumulatedLoad = 0.0f;
    bool broken = false;
    PhysicsListener* listener = nullptr;
    Solid* solid1;
    Solid* solid2;
    std::array<Vec3, 3> axes;
    std::array<std::array<float, 2>, 3> limits{};
    std::uint64_t serial = 0;
};

}  // namespace pelk
