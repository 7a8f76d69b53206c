#pragma once

namespace pelk {

// Keeps a large world's objects close together in memory: a program calls
// it once at start, before it reads blueprints or makes worlds.
//
// Reading a blueprint file frees a great many small blocks (the XML
// document's nodes and strings). The C library keeps small freed blocks in
// lists by size and hands them out again one by one, so the solids, bodies
// and shapes of a world made after reading a large file land scattered over
// the freed document, in no order. Passes over all solids (taking and
// putting back a world's state, the sandbox's history) then wait on memory
// for each solid: on the 10,000-solid benchmark world, 2 to 3 times as long.
// With this setting freed small blocks join their free neighbours at once,
// and new objects are cut from the joined space one after the other.
//
// True when the C library took the setting (glibc); false, and nothing
// changes, elsewhere.
bool useCompactHeap();

}  // namespace pelk
