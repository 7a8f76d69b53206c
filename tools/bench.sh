#!/usr/bin/env bash
# Builds the benchmarks in Release (build-bench/) and runs them all, then
# prints one plain table of medians and draws the charts (docs/perf/, or
# CHART_DIR). Pelk and its yardsticks (direct ODE, a
# bare TinyXML parse) run side by side in the same program and their
# repetitions are interleaved, so a ratio is measured under the same load.
#   bash tools/bench.sh                 five repetitions (default)
#   REPS=9 bash tools/bench.sh          more repetitions on a noisy machine
# Times are CPU times of the benchmark thread, medians over the repetitions;
# "cv" is the coefficient of variation over the repetitions.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build=${BUILD_DIR:-build-bench}
reps=${REPS:-5}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVOSTREL_BUILD_TESTS=OFF >/dev/null
targets=(bench_layer bench_spaces bench_blueprint bench_save bench_queries bench_memory
    bench_statistics bench_engines bench_threads bench_rest)
# The demo frame needs the engine; it exists when the programs are built.
if cmake --build "$build" --target help | grep ' bench_frame$' >/dev/null; then
    targets+=(bench_frame)
fi
# So are the world editor and the sandbox's history.
if cmake --build "$build" --target help | grep ' bench_edit$' >/dev/null; then
    targets+=(bench_edit)
fi
if cmake --build "$build" --target help | grep ' bench_history$' >/dev/null; then
    targets+=(bench_history)
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >/dev/null

bin="$root/$build/bin"
out="$root/$build/bench-results"
mkdir -p "$out"
rm -f "$out"/*.csv

run() {
    local program=$1
    shift
    echo "running $program ..." >&2
    (cd "$bin" && "$@" --benchmark_out="$out/$program.csv" --benchmark_out_format=csv \
        >"$out/$program.log" 2>&1)
}

repeated=(--benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true
    --benchmark_report_aggregates_only=true)
run bench_layer ./bench_layer "${repeated[@]}"
run bench_spaces ./bench_spaces "${repeated[@]}"
run bench_blueprint ./bench_blueprint "${repeated[@]}"
run bench_save ./bench_save "${repeated[@]}"
run bench_queries ./bench_queries "${repeated[@]}"
run bench_statistics ./bench_statistics "${repeated[@]}"
run bench_engines ./bench_engines "${repeated[@]}"
run bench_threads ./bench_threads "${repeated[@]}"
# Once: each run drops the piles for 20 simulated seconds; the cost of every
# step goes to series/ for the chart.
mkdir -p "$out/series"
REST_SERIES_DIR="$out/series" run bench_rest ./bench_rest
# Each in a process of its own: the resident size of a fresh process shows
# what the long run itself holds.
run bench_memory ./bench_memory --benchmark_filter=PerSolid
run bench_memory_churn ./bench_memory --benchmark_filter=Churn/100000
if [ -x "$bin/bench_frame" ]; then
    if [ -n "${DISPLAY:-}" ]; then
        run bench_frame ./bench_frame "${repeated[@]}"
    else
        run bench_frame xvfb-run -a ./bench_frame "${repeated[@]}"
    fi
fi

if [ -x "$bin/bench_history" ]; then
    run bench_history ./bench_history --benchmark_filter=-CaptureRestore "${repeated[@]}"
    # In a process of its own: 10,000 solids built after other worlds were
    # freed may land scattered over the freed memory, and every pass over
    # them slows down with that.
    run bench_history_state ./bench_history --benchmark_filter=CaptureRestore/10000 "${repeated[@]}"
fi

if [ -x "$bin/bench_edit" ]; then
    run bench_edit ./bench_edit "${repeated[@]}"
fi

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
cat "$out"/*.csv | awk -F, -f "$root/bench/table.awk"

# The charts beside the README's table; Debian's matplotlib lives with the
# system's Python.
python=python3
if [ -x /usr/bin/python3 ]; then
    python=/usr/bin/python3
fi
"$python" "$root/tools/bench_charts.py" "$out" "${CHART_DIR:-$root/docs/perf}"
