#!/usr/bin/env bash
# Runs one test program of the demo in a private Xvfb, in a fresh working folder
# beside the programs' folder (so that the engine files and the blueprint path
# "../../data/physics/vostrel.xml" resolve as for the programs themselves).
#   with_display.sh <xvfb-lib.sh> <bin folder> <test program> [arguments...]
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
name=demo-work-$$
for arg in "$@"; do
    case $arg in
        --gtest_filter=*) name=demo-work-$(echo "${arg#--gtest_filter=}" | tr -c 'A-Za-z0-9_\n' '_') ;;
    esac
done
work=$(app_workdir "$bin" "$name") || exit 1
trap 'xvfb_stop; rm -rf "$work"' EXIT
xvfb_start 1024x768x24 || exit 1
cd "$work" || exit 1
VOSTREL_USE_OGRE_CFG=1 "$@"
