#pragma once

#include <string>
#include <vector>

// One mesh the demo scene shows: its resource name, the material it carries by
// default, and the full size of the physics shape it stands for (metres).
struct MeshEntry {
    std::string mesh;
    std::string material;
    float sizeX;
    float sizeY;
    float sizeZ;
};

// The meshes, materials, particle templates and font the scene relies on by name.
struct MediaCatalogue {
    static const std::vector<MeshEntry>& meshes();
    static const std::vector<std::string>& materials();
    static const std::vector<std::string>& particleTemplates();
    static const std::string& skyBoxMaterial();
    static const std::string& fontName();
    // Subfolders of the media folder that form the resource group "General".
    static const std::vector<std::string>& folders();
};
