#!/usr/bin/env bash
# A short scripted tour of a demo program in a private Xvfb (no display needed):
# looks around, walks, grabs the crate ahead, blows the flammable objects away
# with key 2, and takes screenshots on the way. Then it opens each example
# world of data/physics/examples and takes one picture of it, a few seconds
# in, for the README's gallery.
#   bash tools/tour.sh [vostrel|vostrel_b]
# BUILD_DIR names the build folder (default build); the screenshots end up in
# out/tour/<program>/ and the gallery in out/tour/<program>/gallery/ under the
# repository (GALLERY=0 skips the gallery), or out/tour/<program>-bullet/ when
# PELK_ENGINE=bullet runs the program on Bullet.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-vostrel}
bin=$root/${BUILD_DIR:-build}/bin
engine=${PELK_ENGINE:-ode}
out=$root/out/tour/$program
[ "$engine" = ode ] || out=$out-$engine
# shellcheck source=xvfb-lib.sh
source "$root/tools/xvfb-lib.sh"
XVFB_WAIT=60
APP_TIMEOUT=300

if [ ! -x "$bin/$program" ]; then
    echo "$bin/$program is not built." >&2
    exit 1
fi

work=
finish() {
    local code=$?
    xvfb_stop
    [ -n "$work" ] && rm -rf "$work"
    exit "$code"
}
trap finish EXIT

say() { echo "tour: $*"; }

shots=0
# Print Screen, then wait for the program's file (it numbers them from 1).
shot() {
    sleep 0.6
    app_key Print 0.3
    shots=$((shots + 1))
    app_wait_file "$work/screenshot_$shots.png" 30 || say "screenshot $shots was not written"
    say "screenshot $shots: $1"
}

# Mouse motion in steps, so that slow frames see all of it.
look() {
    local i
    for ((i = 0; i < $3; ++i)); do
        app_mouse_move "$1" "$2"
        sleep 0.2
    done
    sleep 1
}

xvfb_start 1024x768x24 || exit 1
work=$(app_workdir "$bin" "tour-$program-$engine") || exit 1
say "starting $program under Xvfb (software rendering: a few frames a second)"
app_launch "$work" "$bin/$program"
app_wait_window || { cat "$APP_DIR/stderr" >&2; exit 1; }

# Let the hearth's fire catch the logs lying on it.
sleep 12
shot "the start: the burning hearth, the crate pyramid, the swing"
look 30 0 10
shot "looking right: swing, balls, the table on its rail"
look -30 0 20
shot "looking left: the crate pyramid, the glued tower, the cart"
look 30 0 10
app_key w 1.2
sleep 2
shot "a few steps towards the hearth"
look 0 24 8
app_button_down 1
sleep 3
look 0 -24 8
sleep 2
shot "carrying the crate"
app_button_up 1
sleep 2
app_key 2 0.3
sleep 4
shot "key 2 blew the flammable objects away from the origin"
app_key Escape 0.3
app_wait_exit 60 || say "the program had to be stopped"

rm -rf "$out"
mkdir -p "$out"
cp "$work"/screenshot_*.png "$out"/ 2>/dev/null
count=$(find "$out" -name 'screenshot_*.png' | wc -l)
say "$count screenshots in $out"
[ "$count" -gt 0 ] || exit 1

# The gallery: each example world as it opens from the command line, at its
# own player start, after a few seconds of physics.
[ "${GALLERY:-1}" = 1 ] || exit 0
mkdir -p "$out/gallery"
for world in "$root"/data/physics/examples/*.xml; do
    name=$(basename "$world" .xml)
    rm -f "$work"/screenshot_*.png
    app_launch "$work" "$bin/$program" -- "$world"
    if ! app_wait_window; then
        say "$name: no window"
        continue
    fi
    sleep 3
    app_key f  # the statistics panel off: the world alone
    sleep "${GALLERY_WAIT:-3}"
    shots=0
    shot "gallery: $name"
    cp "$work/screenshot_1.png" "$out/gallery/$name.png" 2>/dev/null
    app_key Escape 0.3
    app_wait_exit 60 || say "$name: the program had to be stopped"
done
count=$(find "$out/gallery" -name '*.png' | wc -l)
say "$count pictures in $out/gallery"
[ "$count" -gt 0 ]
