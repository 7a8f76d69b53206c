/*
 * Generates benchmark blueprint XML. writeBlueprintFile writes a scene header, one Solid per index
 * and then hinge Joints, each joining an even-indexed box to the next one, and closes the
 * document. gridPlace is shared by solids and joint anchors, so each anchor lands between the two
 * boxes it joins. scratchPath builds per-process names in the temporary folder.
 */
#include "BlueprintFile.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

constexpr int kGridSide = 100;
constexpr float kGridSpacing = 2.0f;

// Zero-padded to five digits, so i = 42 gives "box00042"; any int fits, since "box" plus at most
// 11 characters plus the terminator is 15 bytes.
std::string solidName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "box%05d", i);
    return name;
}

// Where solid i stands: rows of kGridSide, layers of kGridSide rows.
void gridPlace(int i, float& x, float& y, float& z) {
    // Example i = 12345: column 45, row 123 % 100 = 23, layer 1, so x = 90, y = 2.5, z = 46.
    const int row = (i / kGridSide) % kGridSide;
    const int layer = i / (kGridSide * kGridSide);
    x = static_cast<float>(i % kGridSide) * kGridSpacing;
    y = 0.5f + static_cast<float>(layer) * kGridSpacing;
    z = static_cast<float>(row) * kGridSpacing;
}

void writeSolid(std::ofstream& out, int i) {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    gridPlace(i, x, y, z);
    // Every seventh index (0, 7, 14, ...) is flammable, and the y rotation cycles through 0 to 89
    // as the index grows.
    out << "    <Solid name='" << solidName(i) << "'>\n"
        << "      <Params>\n"
        << "        <Param mesh='crate.mesh'/>\n"
        << "        <Param material='Vostrel/Crate'/>\n"
        << "        <Param flammable='" << ((i % 7 == 0) ? "true" : "false") << "'/>\n"
        << "        <Param lineardamping='0.1'/>\n"
        << "      </Params>\n"
        << "      <Offset>\n"
        << "        <Transform type='translate' x='" << x << "' y='" << y << "' z='" << z << "'/>\n"
        << "        <Transform type='rotate' x='0' y='" << (i % 90) << "' z='0'/>\n"
        << "      </Offset>\n"
        << "      <Shape type='box'><Dimensions x='1' y='1' z='1'/>"
        << "<Material solidness='0.8' friction='0.6' bounciness='0.2' density='0.5'/></Shape>\n"
        << "    </Solid>\n";
}

void writeJoint(std::ofstream& out, int j) {
    // Boxes 2j and 2j+1 stand side by side on the grid.
    const int a = 2 * j;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    gridPlace(a, x, y, z);
    // Because a is even, a and a + 1 share a row and are one spacing apart in x, so adding half a
    // spacing puts the anchor midway between them.
    x += 0.5f * kGridSpacing;
    out << "    <Joint name='hinge" << j << "' type='hinge'>\n"
        << "      <Params kd='0.5' ks='0.5' breakMode='threshold' breakThresh='500' "
           "accumThresh='0'/>\n"
        << "      <Anchor x='" << x << "' y='" << y << "' z='" << z << "'/>\n"
        << "      <Axis0><Direction x='0' y='0' z='1'/><Limits low='-45' high='45'/></Axis0>\n"
        << "      <Solids name1='" << solidName(a) << "' name2='" << solidName(a + 1) << "'/>\n"
        << "    </Joint>\n";
}

}  // namespace

bool writeBlueprintFile(const std::string& path, const std::string& name, int solids, int joints) {
    std::ofstream out(path);
    if (!out) {
        return false;
    }
    out << "<?xml version='1.0'?>\n<Scene>\n  <PelkBlueprint name='" << name << "'>\n";
    for (int i = 0; i < solids; ++i) {
        writeSolid(out, i);
    }
    // A joint is written only while its second box exists, so 5 solids allow at most 2 joints
    // whatever joints asks for.
    for (int j = 0; j < joints && 2 * j + 1 < solids; ++j) {
        writeJoint(out, j);
    }
    out << "  </PelkBlueprint>\n</Scene>\n";
    // The stream state after the last write reports a failure of any earlier write.
    return static_cast<bool>(out);
}

std::string scratchPath(const std::string& fileName) {
    // The process id keeps the names of concurrent processes apart; nothing is created on disk
    // here.
    return (std::filesystem::temp_directory_path() /
            ("vostrel_bench_" + std::to_string(getpid()) + "_" + fileName))
        .string();
}
