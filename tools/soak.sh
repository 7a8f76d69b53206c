#!/usr/bin/env bash
# The long soak of the demo scene: 30 simulated minutes (or MINUTES) of play
# in fast time with the real engine under a private Xvfb and the real physics,
# a scripted player and fires rekindled every five minutes. Prints the figures
# (memory at start, after warm-up and at the end, fires, entities, lights) and
# exits non-zero when a check failed.
#   bash tools/soak.sh [MINUTES]          build in build-rel (SOAK_BUILD=dir for another)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

minutes=${1:-30}
build=${SOAK_BUILD:-$root/build-rel}

cmake -S . -B "$build" -DVOSTREL_BUILD_APP=ON >/dev/null
cmake --build "$build" -j 2 --target vostrel_soak >/dev/null
bash tests/soak/with_display.sh "$root/tools/xvfb-lib.sh" "$build/bin" \
    "$build/bin/vostrel_soak" --minutes "$minutes" --report 60 --sandbox "${SOAK_SANDBOX:-on}"
