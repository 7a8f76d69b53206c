#pragma once

#include <string>

// Writes a generated blueprint named `name` into `path`: `solids` dynamic
// boxes on a grid, each with four params, an offset and a material, and
// `joints` hinges, each joining two neighbouring boxes. False when the file
// cannot be written.
bool writeBlueprintFile(const std::string& path, const std::string& name, int solids, int joints);

// A scratch file name for this process in the system's temporary folder.
std::string scratchPath(const std::string& fileName);
