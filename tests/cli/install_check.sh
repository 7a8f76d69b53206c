#!/bin/sh
# cmake --install puts the pelk program under the prefix's bin folder, and it
# runs from there on its own: it prints its version and checks a file, which
# it finds clean.
#   install_check.sh BUILD_DIR PREFIX BLUEPRINT_FILE
set -eu
build=$1
prefix=$2
blueprint=$3
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/pelk"
cd /
"$prefix/bin/pelk" --version
"$prefix/bin/pelk" check "$blueprint"
rm -rf "$prefix"
