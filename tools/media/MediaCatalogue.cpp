/*
 * Holds the fixed names the demo scene depends on: meshes with their default materials and shape
 * sizes, materials, particle templates, the sky box material, the font and the media subfolders.
 * Each accessor builds its table as a function-local static on the first call and returns it by
 * const reference, so a caller can keep the reference for the rest of the program.
 */
#include "MediaCatalogue.h"

const std::vector<MeshEntry>& MediaCatalogue::meshes() {
    // Sizes are full extents in metres, for example plank.mesh is 4 by 0.2 by 0.8. Every material
    // named here also appears in materials().
    static const std::vector<MeshEntry> entries = {
        {"ground.mesh", "Vostrel/Ground", 200.0F, 0.0F, 200.0F},
        {"crate.mesh", "Vostrel/Crate", 1.0F, 1.0F, 1.0F},
        {"bigcrate.mesh", "Vostrel/Crate", 2.0F, 2.0F, 2.0F},
        {"plank.mesh", "Vostrel/Plank", 4.0F, 0.2F, 0.8F},
        {"post.mesh", "Vostrel/Plank", 0.3F, 3.0F, 0.3F},
        {"log.mesh", "Vostrel/Log", 0.6F, 0.6F, 3.0F},
        {"barrel.mesh", "Vostrel/Barrel", 1.0F, 1.0F, 1.2F},
        {"ball.mesh", "Vostrel/Ball", 1.0F, 1.0F, 1.0F},
        {"wheel.mesh", "Vostrel/Wheel", 0.8F, 0.8F, 0.8F},
        {"link.mesh", "Vostrel/Metal", 0.2F, 0.2F, 0.8F},
        {"slab.mesh", "Vostrel/Metal", 3.0F, 0.3F, 2.0F},
        {"wall.mesh", "Vostrel/Wall", 8.0F, 3.0F, 0.5F},
        {"door.mesh", "Vostrel/Door", 1.2F, 2.4F, 0.1F},
    };
    return entries;
}

const std::vector<std::string>& MediaCatalogue::materials() {
    static const std::vector<std::string> names = {
        "Vostrel/Ground", "Vostrel/Crate", "Vostrel/Plank",       "Vostrel/Log",  "Vostrel/Barrel",
        "Vostrel/Ball",   "Vostrel/Wheel", "Vostrel/Metal",       "Vostrel/Wall", "Vostrel/Door",
        "Vostrel/Flame",  "Vostrel/Smoke", "SkyBoxes/StarsSkyBox"};
    return names;
}

const std::vector<std::string>& MediaCatalogue::particleTemplates() {
    static const std::vector<std::string> names = {"fireParticles", "smokeParticles"};
    return names;
}

// This is the same name as the last entry of materials().
const std::string& MediaCatalogue::skyBoxMaterial() {
    static const std::string name = "SkyBoxes/StarsSkyBox";
    return name;
}

const std::string& MediaCatalogue::fontName() {
    static const std::string name = "VostrelFont";
    return name;
}

// Each folder is relative to the media folder. MediaRoot registers them in this order.
const std::vector<std::string>& MediaCatalogue::folders() {
    static const std::vector<std::string> names = {"meshes",    "materials", "textures",
                                                   "particles", "fonts",     "overlays"};
    return names;
}
