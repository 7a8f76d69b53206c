#!/usr/bin/env bash
# Fuzzes the blueprint path (load, instantiate, 200 steps, destroy) with
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer.
#   bash tools/fuzz.sh SECONDS        run for SECONDS (default 60)
#   FUZZ_BUILD=dir  FUZZ_ARGS="..."   another build folder / extra libFuzzer flags
# Builds build-fuzz with clang, seeds a working corpus from tests/fuzz/corpus,
# the project's blueprint files and tests/fuzz/regressions, and keeps any
# crashing input in <build>/artifacts/. Exit status: 0 when nothing was found.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seconds=${1:-60}
build=${FUZZ_BUILD:-$root/build-fuzz}

CC=clang CXX=clang++ cmake -S tests/fuzz/fuzzer -B "$build" >/dev/null
cmake --build "$build" -j 2 >/dev/null

corpus=$build/corpus
mkdir -p "$corpus" "$build/artifacts"
seeds=(tests/fuzz/corpus/* tests/fuzz/regressions/* data/physics/*.xml)
for dir in tests/*/data; do
    [ -d "$dir" ] && seeds+=("$dir"/*.xml)
done
for seed in "${seeds[@]}"; do
    [ -f "$seed" ] && cp "$seed" "$corpus/seed_$(basename "$seed")"
done

# The physics layer reports every problem of a file on standard output:
# -close_fd_mask=1 silences it, sanitizer reports go to standard error.
# The blueprint store keeps every blueprint for the life of the process,
# hence the bounded input size and memory limit.
exec "$build/fuzz_blueprint" "$corpus" \
    -dict=tests/fuzz/blueprint.dict \
    -max_total_time="$seconds" \
    -max_len=16384 \
    -rss_limit_mb=3072 \
    -timeout=60 \
    -close_fd_mask=1 \
    -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/" \
    ${FUZZ_ARGS:-}
