/*
 * Keeps what the spawn keys make: a fixed catalogue of items and named materials, the current item
 * (a copy of one catalogue entry), its material and the static flag. The constructor picks the
 * default item; the panel from draw() changes the choice through choose(), the size through
 * setSize() and the material and flag directly. describe() turns the current state into a
 * one-shape solid description at a given pose, and reach() gives how far that item extends from
 * its centre, for keeping a thrown one clear of the thrower.
 */
#include "app/demo/editing/SpawnPalette.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>

#include "app/shell/PanelStyle.h"

namespace {

// Index into catalogue(), counted from zero after the three bare shapes; reordering the list
// changes what a new palette starts on.
constexpr size_t DEFAULT_CHOICE = 3;  // crate.mesh

// Mesh and look stay empty, so describe() adds no parameters and the panel offers size widgets for
// it.
SpawnItem shape(const char* label, const char* stem, pelk::ShapeType type, pelk::Vec3 size) {
    return SpawnItem{label, stem, "", "", type, size};
}

// The mesh file is the stem plus ".mesh": "crate" gives "crate.mesh".
SpawnItem mesh(const char* label, const char* stem, const char* look, pelk::ShapeType type,
               pelk::Vec3 size) {
    return SpawnItem{label, stem, std::string(stem) + ".mesh", look, type, size};
}

}  // namespace

// Built once on first call and never changed; choice indexes into it, so the order matters. Sizes
// follow SpawnItem's layout: a sphere's radius in x, a capsule's radius in x and straight length
// in z.
const std::vector<SpawnItem>& SpawnPalette::catalogue() {
    // The shipped meshes with the shapes that fit them, as docs/blueprints.md
    // gives them; the ground (a plane) has no place in front of the eye.
    static const std::vector<SpawnItem> items = {
        shape("box", "box", pelk::BOX_SHAPE, {1.0F, 1.0F, 1.0F}),
        shape("sphere", "sphere", pelk::SPHERE_SHAPE, {0.5F, 0.0F, 0.0F}),
        shape("capsule", "capsule", pelk::CAPSULE_SHAPE, {0.3F, 0.0F, 1.0F}),
        mesh("crate.mesh (box 1 x 1 x 1)", "crate", "Vostrel/Crate", pelk::BOX_SHAPE,
             {1.0F, 1.0F, 1.0F}),
        mesh("bigcrate.mesh (box 2 x 2 x 2)", "bigcrate", "Vostrel/Crate", pelk::BOX_SHAPE,
             {2.0F, 2.0F, 2.0F}),
        mesh("plank.mesh (box 4 x 0.2 x 0.8)", "plank", "Vostrel/Plank", pelk::BOX_SHAPE,
             {4.0F, 0.2F, 0.8F}),
        mesh("post.mesh (box 0.3 x 3 x 0.3)", "post", "Vostrel/Plank", pelk::BOX_SHAPE,
             {0.3F, 3.0F, 0.3F}),
        mesh("slab.mesh (box 3 x 0.3 x 2)", "slab", "Vostrel/Metal", pelk::BOX_SHAPE,
             {3.0F, 0.3F, 2.0F}),
        mesh("wall.mesh (box 8 x 3 x 0.5)", "wall", "Vostrel/Wall", pelk::BOX_SHAPE,
             {8.0F, 3.0F, 0.5F}),
        mesh("door.mesh (box 1.2 x 2.4 x 0.1)", "door", "Vostrel/Door", pelk::BOX_SHAPE,
             {1.2F, 2.4F, 0.1F}),
        mesh("ball.mesh (sphere, radius 0.5)", "ball", "Vostrel/Ball", pelk::SPHERE_SHAPE,
             {0.5F, 0.0F, 0.0F}),
        mesh("wheel.mesh (sphere, radius 0.4)", "wheel", "Vostrel/Wheel", pelk::SPHERE_SHAPE,
             {0.4F, 0.0F, 0.0F}),
        mesh("log.mesh (capsule, radius 0.3, length 2.4)", "log", "Vostrel/Log",
             pelk::CAPSULE_SHAPE, {0.3F, 0.0F, 2.4F}),
        mesh("link.mesh (capsule, radius 0.1, length 0.6)", "link", "Vostrel/Metal",
             pelk::CAPSULE_SHAPE, {0.1F, 0.0F, 0.6F}),
        mesh("barrel.mesh (capsule, radius 0.5, length 0.2)", "barrel", "Vostrel/Barrel",
             pelk::CAPSULE_SHAPE, {0.5F, 0.0F, 0.2F}),
    };
    return items;
}

const std::vector<SpawnPalette::NamedMaterial>& SpawnPalette::materials() {
    // The layer's default and the materials the shipped files and the guide use.
    static const std::vector<NamedMaterial> named = {
        {"default", pelk::defaultMaterial},   {"ice", {1.0F, 0.05F, 0.0F, 0.0F}},
        {"rubber", {0.9F, 0.8F, 0.9F, 1.0F}}, {"bouncy ball", {0.9F, 0.8F, 0.6F, 0.2F}},
        {"wheel", {0.8F, 1.0F, 0.3F, 0.2F}},  {"lead", {0.8F, 0.5F, 0.0F, 80.0F}},
    };
    return named;
}

// choose() with the in-range default always succeeds here, setting both choice and the copied item
// with its catalogue size.
SpawnPalette::SpawnPalette() : material(pelk::defaultMaterial) {
    choose(DEFAULT_CHOICE);
}

// The item is copied, so setSize() changes only the copy: choosing the same entry again brings
// back its catalogue size.
bool SpawnPalette::choose(size_t index) {
    if (index >= catalogue().size()) {
        return false;
    }
    choice = index;
    item = catalogue()[index];
    return true;
}

// A mesh item keeps its size. Each axis is raised on its own, e.g. (0.0, 2.0, -1.0) becomes (0.05,
// 2.0, 0.05).
void SpawnPalette::setSize(const pelk::Vec3& size) {
    if (!item.mesh.empty()) {
        return;
    }
    item.size = pelk::Vec3(std::max(size.x, MIN_SIZE), std::max(size.y, MIN_SIZE),
                           std::max(size.z, MIN_SIZE));
}

// The name stays empty: the caller gives one before the solid is made.
pelk::SolidData SpawnPalette::describe(const pelk::Matrix44& pose) const {
    pelk::SolidData data;
    data.transform = pose;
    data.isStatic = isStatic;
    pelk::ShapeData s;
    s.type = item.shape;
    s.material = material;
    // Spheres use only the radius, capsules radius and length; boxes and any other type take the
    // full size as dimensions.
    switch (item.shape) {
        case pelk::SPHERE_SHAPE:
            s.radius = item.size.x;
            break;
        case pelk::CAPSULE_SHAPE:
            s.radius = item.size.x;
            s.length = item.size.z;
            break;
        default:
            s.dimensions = item.size;
            break;
    }
    data.shapes.push_back(s);
    // The mesh and its look travel as named parameters, and only for mesh items.
    if (!item.mesh.empty()) {
        data.params.emplace_back("mesh", item.mesh);
        if (!item.look.empty()) {
            data.params.emplace_back("material", item.look);
        }
    }
    return data;
}

// Sphere: the radius. Capsule: radius plus half the straight part, e.g. log.mesh gives 0.3 + 1.2 =
// 1.5. Box: half the longest side, e.g. plank.mesh gives 2.0, not half its diagonal.
float SpawnPalette::reach() const {
    switch (item.shape) {
        case pelk::SPHERE_SHAPE:
            return item.size.x;
        case pelk::CAPSULE_SHAPE:
            return item.size.x + item.size.z * 0.5F;
        default:
            return 0.5F * std::max({item.size.x, item.size.y, item.size.z});
    }
}

void SpawnPalette::draw() {
    if (!visible) {
        return;
    }
    // PanelStyle::end() below runs whether or not begin() opened the panel.
    if (PanelStyle::begin("spawn palette", PanelStyle::TOP_LEFT, true)) {
        PanelStyle::text(PanelStyle::ACCENT, "Place (Q) and throw (T)");
        const std::vector<SpawnItem>& items = catalogue();
        // Eight and a half rows high, so a cut-off row shows the list goes on.
        if (ImGui::BeginListBox("##items",
                                ImVec2(340.0F, ImGui::GetTextLineHeightWithSpacing() * 8.5F))) {
            for (size_t i = 0; i < items.size(); ++i) {
                if (ImGui::Selectable(items[i].label.c_str(), i == choice)) {
                    choose(i);
                }
            }
            ImGui::EndListBox();
        }
        if (item.mesh.empty()) {
            // The widgets edit a copy; setSize() then applies the minimum, so a typed value below
            // MIN_SIZE is raised as well.
            pelk::Vec3 size = item.size;
            bool changed = false;
            switch (item.shape) {
                case pelk::SPHERE_SHAPE:
                    changed = ImGui::DragFloat("radius", &size.x, 0.01F, MIN_SIZE, 50.0F, "%.2f m");
                    break;
                case pelk::CAPSULE_SHAPE:
                    changed = ImGui::DragFloat("radius", &size.x, 0.01F, MIN_SIZE, 50.0F, "%.2f m");
                    // Or-ed so a change to either drag counts.
                    changed |=
                        ImGui::DragFloat("length", &size.z, 0.01F, MIN_SIZE, 50.0F, "%.2f m");
                    break;
                default:
                    changed = ImGui::DragFloat3("size", &size.x, 0.01F, MIN_SIZE, 50.0F, "%.2f");
                    break;
            }
            if (changed) {
                setSize(size);
            }
        } else {
            PanelStyle::text(PanelStyle::DIM, "a mesh keeps the size it was made in");
        }
        PanelStyle::text(PanelStyle::TEXT, "material");
        for (const NamedMaterial& named : materials()) {
            // SameLine before every button puts the first one on the label's row too.
            ImGui::SameLine();
            if (ImGui::SmallButton(named.name)) {
                // A button replaces all four values at once; the sliders below then adjust single
                // ones.
                material = named.values;
            }
        }
        // The sliders write straight into the palette's material, which describe() copies into the
        // next placed solid.
        ImGui::SliderFloat("solidness", &material.solidness, 0.0F, 1.0F, "%.2f");
        ImGui::SliderFloat("friction", &material.friction, 0.0F, 1.0F, "%.2f");
        ImGui::SliderFloat("bounciness", &material.bounciness, 0.0F, 1.0F, "%.2f");
        ImGui::DragFloat("density", &material.density, 0.05F, 0.0F, 1000.0F, "%.2f");
        ImGui::Checkbox("static", &isStatic);
    }
    PanelStyle::end();
}
