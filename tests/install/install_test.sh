#!/usr/bin/env bash
# pelk as another project sees it: installed into a fresh prefix, then the
# example built against it twice, through the CMake package and through
# pkg-config, and run.
#   install_test.sh <build folder> <source folder>
# CONSUMER_FLAGS: compiler and linker flags the example needs beside the
# package's own (a sanitized build's -fsanitize=...).
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
prefix=$(mktemp -d "${TMPDIR:-/tmp}/pelk-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null

# The public headers and nothing else: neither the backend's headers nor the
# internal helpers.
public=$(sed -n 's/^#include "pelk\/\(.*\)"$/\1/p' "$src/pelk/include/pelk/pelk.h" | sort)
# Beside them, one forwarding header under each one's earlier flat name.
forwards=$(for h in $public; do basename "$h"; done | sort)
expected=$(printf '%s\n%s\n' "$public" "$forwards" | sort)
installed=$(cd "$prefix/include/pelk" && find . -type f | sed 's|^\./||' | grep -v '^pelk\.h$' | sort)
[ "$expected" = "$installed" ] || fail "installed headers differ from those pelk.h includes and their forwards:
$(diff <(echo "$expected") <(echo "$installed"))"
for file in lib/libpelk.a lib/cmake/pelk/pelkConfig.cmake lib/cmake/pelk/pelkConfigVersion.cmake \
            lib/cmake/pelk/pelkTargets.cmake lib/pkgconfig/pelk.pc; do
    [ -f "$prefix/$file" ] || fail "$file was not installed"
done

example=$src/examples/hello_pelk
flags=${CONSUMER_FLAGS:-}
cmake -S "$example" -B "$prefix/hello-cmake" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null ||
    fail "find_package(pelk) did not configure the example"
cmake --build "$prefix/hello-cmake" >/dev/null || fail "the example did not build with the CMake package"

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
# shellcheck disable=SC2046,SC2086
c++ -std=c++17 $flags "$example/main.cpp" -o "$prefix/hello-pc" $(pkg-config --cflags --libs pelk) ||
    fail "the example did not build with pkg-config"

# A program written against the earlier flat names still compiles.
for h in $forwards; do echo "#include <pelk/$h>"; done >"$prefix/flat.cpp"
# shellcheck disable=SC2046
c++ -std=c++17 -fsyntax-only "$prefix/flat.cpp" $(pkg-config --cflags pelk) ||
    fail "the earlier flat header names do not compile"

# The backend stays out of reach of a user of the package.
echo '#include "pelk/ode/ODESolid.h"' >"$prefix/internal.cpp"
# shellcheck disable=SC2046
if c++ -std=c++17 -fsyntax-only "$prefix/internal.cpp" $(pkg-config --cflags pelk) 2>/dev/null; then
    fail "an internal header is reachable through the installed include path"
fi

cd "$example"
"$prefix/hello-cmake/hello_pelk" >"$prefix/out-cmake" || fail "the CMake-built example failed"
"$prefix/hello-pc" >"$prefix/out-pc" || fail "the pkg-config-built example failed"
cmp -s "$prefix/out-cmake" "$prefix/out-pc" || fail "the two builds printed different poses"

# Seven reports of three solids; at the end the crate stands and the ball
# lies on the ground.
[ "$(wc -l <"$prefix/out-cmake")" = 21 ] || fail "expected 21 lines, got:
$(cat "$prefix/out-cmake")"
awk '$1 == "t=3.0" && $2 == "crate" { ok = ($4 > 0.45 && $4 < 0.55) } END { exit !ok }' \
    "$prefix/out-cmake" || fail "the crate does not stand on the ground:
$(cat "$prefix/out-cmake")"
awk '$1 == "t=3.0" && $2 == "ball" { ok = ($4 > 0.2 && $4 < 0.3) } END { exit !ok }' \
    "$prefix/out-cmake" || fail "the ball does not lie on the ground:
$(cat "$prefix/out-cmake")"
cat "$prefix/out-cmake"
