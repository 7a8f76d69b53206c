#!/usr/bin/env bash
# Installs what is missing, builds, and runs vostrel.
# With a display: the program in a window (the engine's configuration dialog first).
# Without one: under Xvfb, a short scripted tour that leaves screenshots behind.
#   bash tools/run.sh            runs vostrel
#   bash tools/run.sh vostrel_b  runs the shadowed variant
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

program=${1:-vostrel}
if [ ! -x "build/bin/$program" ]; then
    echo "build/bin/$program is not built yet; nothing to run." >&2
    exit 1
fi

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    cd build/bin
    exec "./$program"
fi

echo "No display found: running a scripted tour of $program under Xvfb."
exec bash tools/tour.sh "$program"
