#pragma once

#include <string>
#include <vector>

#include "app/demo/editing/SpawnItem.h"
#include "pelk/blueprint/SolidData.h"
#include "pelk/math/Matrix44.h"
#include "pelk/world/Material.h"

// What Q places and T throws: an item of the catalogue (bare shapes and the
// shipped meshes), its size (bare shapes only: a mesh has the size it was
// made in), its material and whether it is static. The choice stays until
// changed, also over a reset or a reload. Tab shows it as a panel.
class SpawnPalette {
public:
    // A named material: the physical values a look suggests.
    struct NamedMaterial {
        const char* name;
        pelk::Material values;
    };

    SpawnPalette();

    static const std::vector<SpawnItem>& catalogue();
    static const std::vector<NamedMaterial>& materials();

    // The item chosen: the 1 m crate until another is.
    const SpawnItem& getItem() const { return item; }
    // Picks the catalogue's item `index` with its own size; false (nothing
    // changes) for an index out of range.
    bool choose(size_t index);
    size_t getChoice() const { return choice; }
    // Bare shapes only; sizes below MIN_SIZE are raised to it.
    void setSize(const pelk::Vec3& size);
    void setMaterial(const pelk::Material& values) { material = values; }
    const pelk::Material& getMaterial() const { return material; }
    void setStatic(bool makeStatic) { isStatic = makeStatic; }
    bool makesStatic() const { return isStatic; }

    // The description of the item at `pose` (no name yet).
    pelk::SolidData describe(const pelk::Matrix44& pose) const;
    // Half the item's largest extent: how far from its centre it reaches.
    float reach() const;

    bool isVisible() const { return visible; }
    void setVisible(bool show) { visible = show; }
    // The panel, while visible: ImGui's widgets change the choice directly.
    void draw();

    static constexpr float MIN_SIZE = 0.05F;

private:
    size_t choice = 0;
    SpawnItem item;
    pelk::Material material;
    bool isStatic = false;
    bool visible = false;
};
