#!/usr/bin/env bash
# Builds the project with sanitizers and runs its tests. Exit status: ctest's.
#   bash tools/sanitize.sh          AddressSanitizer and UndefinedBehaviorSanitizer,
#                                   the whole project in build-asan, every test
#   bash tools/sanitize.sh thread   ThreadSanitizer in build-tsan, on what runs on
#                                   several threads: the tests labelled threads
#                                   and the Python module's (GIL-free stepping)
#   SANITIZE_BUILD=dir              another build folder
#   CTEST_ARGS="-R fuzz" bash tools/sanitize.sh   a part of the suite
# The dependencies (OGRE, ODE, TinyXML, SDL2, the GL driver, Python) are not
# instrumented; leaks inside them are suppressed by tools/sanitize.supp.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mode=${1:-address}
case "$mode" in
    address | thread) ;;
    *)
        echo "usage: bash tools/sanitize.sh [thread]" >&2
        exit 2
        ;;
esac

bash tools/install-deps.sh
jobs=${JOBS:-$(nproc)}

if [ "$mode" = thread ]; then
    build=${SANITIZE_BUILD:-$root/build-tsan}
    start=$(date +%s)
    cmake -S . -B "$build" -DVOSTREL_SANITIZE_THREAD=ON -DVOSTREL_BUILD_BENCH=OFF \
        -DVOSTREL_BUILD_APP=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    # What the threaded tests need: the layer, the tool, the module and the
    # test program of the tests labelled threads.
    cmake --build "$build" -j "$jobs" --target pelk pelk_tool pelk_python test_threads
    built=$(date +%s)
    export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tools/tsan.supp}
    status=0
    (cd "$build" && ctest --output-on-failure -j "$jobs" -L 'threads|python' ${CTEST_ARGS:-}) ||
        status=$?
    done=$(date +%s)
    echo "sanitize thread: build $((built - start)) s, tests $((done - built)) s"
    exit $status
fi

build=${SANITIZE_BUILD:-$root/build-asan}
start=$(date +%s)
cmake -S . -B "$build" -DVOSTREL_SANITIZE=ON -DVOSTREL_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"
built=$(date +%s)

# OGRE's image codec allocates pixel memory with malloc and Ogre::Image frees it
# with delete[]: a mismatch inside the engine that is harmless with glibc's
# allocator and would stop every test that loads a texture.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:check_initialization_order=1:alloc_dealloc_mismatch=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tools/sanitize.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Tests that start the real engine load the GL driver and the engine's plug-ins,
# which are unloaded before the leak checker runs at exit: their allocations
# then show up as leaks from unknown modules that no suppression can name. For
# those tests leak checking is off; every address and undefined-behaviour
# check stays on. The physics layer's tests run with leak checking.
engine_labels='demo|e2e|media|shell|soak|window|bench-smoke'
status=0
(cd "$build" && ctest --output-on-failure -j "$jobs" -LE "$engine_labels" ${CTEST_ARGS:-}) || status=$?
(cd "$build" && ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" \
    ctest --output-on-failure -j "$jobs" -L "$engine_labels" ${CTEST_ARGS:-}) || status=$?
done=$(date +%s)
echo "sanitize: build $((built - start)) s, tests $((done - built)) s"
exit $status
