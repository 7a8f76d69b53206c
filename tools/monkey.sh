#!/usr/bin/env bash
# The long monkey: seeded random keys and mouse input into vostrel in a real
# window under Xvfb, MINUTES on each engine (default 10), split over the
# shipped scene and two example worlds. A failure prints its seed and its
# last 50 inputs, and how to replay it.
#   bash tools/monkey.sh [MINUTES]        SEED=n for another stream (default: the time)
# Exit status: 0 when every run passed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
minutes=${1:-10}
seed=${SEED:-$(date +%s)}
build=${BUILD_DIR:-$root/build}

bash tools/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target vostrel >/dev/null

worlds=("" "$root/data/physics/examples/dominoes.xml" "$root/data/physics/examples/demolition.xml")
seconds=$((minutes * 60 / ${#worlds[@]}))
status=0
for engine in ode bullet; do
    for world in "${worlds[@]}"; do
        echo "monkey: $engine, ${world:-the shipped scene}, $seconds s, seed $seed"
        PELK_ENGINE=$engine bash tests/monkey/monkey_case.sh "$build/bin" "$seconds" "$seed" \
            ${world:+"$world"} || status=1
        seed=$((seed + 1))
    done
done
exit $status
