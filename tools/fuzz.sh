#!/usr/bin/env bash
# Fuzzes pelk's inputs. Exit status: 0 when nothing was found.
#   bash tools/fuzz.sh [SECONDS]            the blueprint path (load, instantiate,
#                                           200 steps, destroy) with libFuzzer,
#                                           AddressSanitizer and UndefinedBehaviorSanitizer
#   bash tools/fuzz.sh save [SECONDS]       saving: each blueprint of a mutated file
#                                           built, edited at random, saved back into
#                                           the file and built again must be the
#                                           world that was saved (libFuzzer, ASan, UBSan)
#   bash tools/fuzz.sh tool [SECONDS]       `pelk check --json` and `pelk run` on
#                                           mutated blueprint files: never a crash or
#                                           a hang, always JSON and a status of 0-2
#   bash tools/fuzz.sh calls [SECONDS]      seeded random call sequences into the
#                                           Python module: a Python exception or a
#                                           result, never a crash of the interpreter
#   bash tools/fuzz.sh reload [SECONDS]     the file watcher and the reload of the
#                                           running program under random file
#                                           operations, on each engine in turn,
#                                           with a new seed every 2 minutes
#   FUZZ_BUILD=dir  FUZZ_ARGS="..."         another build folder / extra libFuzzer flags
# The blueprint and save fuzzers build build-fuzz with clang, seed a working
# corpus from tests/fuzz/corpus, the project's blueprint files and
# tests/fuzz/regressions, and keep any failing input in <build>/artifacts/.
# The tool and call fuzzers use the normal build (build/, or BUILD_DIR); they
# keep failing files in build/fuzz-findings/ and print a failing sequence's
# seed with its last 50 calls. The reload fuzzer prints a failing seed with
# its last 50 file operations and keeps the program's folder. Put a finding
# into tests/fuzz/regressions/ (tests/fuzz/save_regressions/ for the save
# fuzzer's), its seed into tests/python/data/fuzz_seeds.txt
# or into tests/reload_fuzz/seeds.txt: CI replays them all.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

mode=blueprint
case "${1:-}" in
    tool | calls | reload | save)
        mode=$1
        shift
        ;;
    blueprint) shift ;;
esac

if [ "$mode" = reload ]; then
    seconds=${1:-240}
    normal=${BUILD_DIR:-$root/build}
    cmake -S . -B "$normal" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$normal" -j 2 --target vostrel >/dev/null
    end=$(($(date +%s) + seconds))
    seed=${FUZZ_SEED:-$(date +%s)}
    runs=0
    while [ "$(date +%s)" -lt "$end" ]; do
        for engine in ode bullet; do
            left=$((end - $(date +%s)))
            [ "$left" -gt 0 ] || break
            chunk=$((left < 120 ? left : 120))
            PELK_ENGINE=$engine bash tests/reload_fuzz/reload_fuzz_case.sh "$normal/bin" \
                "$chunk" "$seed" || exit 1
            runs=$((runs + 1))
            seed=$((seed + 1))
        done
    done
    echo "reload fuzz: $runs runs, no finding"
    exit 0
fi

if [ "$mode" != blueprint ] && [ "$mode" != save ]; then
    seconds=${1:-60}
    normal=${BUILD_DIR:-$root/build}
    cmake -S . -B "$normal" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$normal" -j 2 --target pelk_tool pelk_python >/dev/null
    export PELK_TOOL=$normal/bin/pelk PYTHONPATH=$normal/python FUZZ_FINDINGS=$normal/fuzz-findings
    exec /usr/bin/python3 tests/python/fuzzing.py run "$mode" "$seconds"
fi

seconds=${1:-60}
build=${FUZZ_BUILD:-$root/build-fuzz}

CC=clang CXX=clang++ cmake -S tests/fuzz/fuzzer -B "$build" >/dev/null
cmake --build "$build" -j 2 >/dev/null

corpus=$build/corpus-$mode
mkdir -p "$corpus" "$build/artifacts"
seeds=(tests/fuzz/corpus/* tests/fuzz/regressions/* tests/fuzz/save_regressions/* data/physics/*.xml
    data/physics/examples/*.xml)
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
exec "$build/fuzz_$mode" "$corpus" \
    -dict=tests/fuzz/blueprint.dict \
    -max_total_time="$seconds" \
    -max_len=16384 \
    -rss_limit_mb=3072 \
    -timeout=60 \
    -close_fd_mask=1 \
    -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/" \
    ${FUZZ_ARGS:-}
