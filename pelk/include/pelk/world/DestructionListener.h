#pragma once

namespace pelk {

class Solid;

// Told whenever the simulator destroys a solid, whatever the reason: a call
// of destroySolid (also from inside a joint-break notification), or the end
// of the simulator. Whoever keeps pointers to solids drops them here. The
// solid's joints and the motors that drove it are already gone; the solid
// itself is deleted right after the call.
class DestructionListener {
public:
    virtual ~DestructionListener() = default;

    virtual void onSolidDestroyed(Solid* solid) = 0;

protected:
    DestructionListener() = default;
    DestructionListener(const DestructionListener&) = default;
    DestructionListener& operator=(const DestructionListener&) = default;
};

}  // namespace pelk
