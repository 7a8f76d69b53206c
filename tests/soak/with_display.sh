#!/usr/bin/env bash
# Runs a soak program in a private Xvfb, in a fresh working folder beside the
# programs' folder holding copies of the engine files, with a small window.
#   with_display.sh <xvfb-lib.sh> <bin folder> <program> [arguments...]
set -u
lib=$1 bin=$2
shift 2
for arg in "$@"; do
    if [ "$arg" = "--gtest_list_tests" ]; then
        exec "$@"
    fi
done
# shellcheck source=/dev/null
. "$lib"
work=$(app_workdir "$bin" "soak-work-$$") || exit 1
trap 'xvfb_stop; rm -rf "$work"' EXIT
# Rendering costs the same for every frame drawn: a small window keeps the
# software renderer quick.
sed -i 's/^Video Mode=.*/Video Mode=320 x 240/' "$work/ogre.cfg"
xvfb_start 640x480x24 || exit 1
cd "$work" || exit 1
VOSTREL_USE_OGRE_CFG=1 "$@"
