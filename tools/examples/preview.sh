#!/usr/bin/env bash
# Pictures of the example worlds as the demo scene shows them, from each
# world's player start, at a few moments, in a private Xvfb:
#   bash tools/examples/preview.sh [world ...]      (default: every example)
# BUILD_DIR names the build folder (default build); the pictures end up in
# out/examples/<world>_<seconds>s.png under the repository.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$root/${BUILD_DIR:-build}/bin
out=$root/out/examples
# shellcheck source=../xvfb-lib.sh
source "$root/tools/xvfb-lib.sh"
XVFB_WAIT=60

if [ ! -x "$bin/examples_preview" ]; then
    echo "$bin/examples_preview is not built (cmake --build build --target examples_preview)." >&2
    exit 1
fi

worlds=("$@")
if [ ${#worlds[@]} -eq 0 ]; then
    for f in "$root"/data/physics/examples/*.xml; do
        worlds+=("$(basename "$f" .xml)")
    done
fi

# Moments worth a look in each world (simulated seconds), and how far the
# view tips down (degrees).
moments() {
    case $1 in
        dominoes) echo "0 4 12" ;;
        cradle) echo "0 0.55 1" ;;
        bridge) echo "0 0.8 4" ;;
        car) echo "0 3 12" ;;
        chain) echo "0 1.5 30" ;;
        demolition) echo "0 0.8 1.6 6" ;;
        *) echo "0 3" ;;
    esac
}
tilt() {
    case $1 in
        demolition | chain) echo -12 ;;
        bridge) echo 8 ;;
        *) echo 5 ;;
    esac
}

work=
finish() {
    local code=$?
    xvfb_stop
    [ -n "$work" ] && rm -rf "$work"
    exit "$code"
}
trap finish EXIT

mkdir -p "$out"
xvfb_start 1024x768x24 || exit 1
work=$(app_workdir "$bin" "examples-preview") || exit 1
status=0
for world in "${worlds[@]}"; do
    file=$root/data/physics/examples/$world.xml
    for t in $(moments "$world"); do
        shot=$out/${world}_${t}s.png
        if ! (cd "$work" && VOSTREL_USE_OGRE_CFG=1 timeout 300 "$bin/examples_preview" \
            "$file" "$world" "$t" "$shot" "$(tilt "$world")" >/dev/null); then
            echo "examples: $world at $t s failed" >&2
            status=1
        else
            echo "examples: $shot"
        fi
    done
done
exit $status
