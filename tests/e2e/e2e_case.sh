#!/usr/bin/env bash
# One end-to-end test of the demo programs under a private Xvfb, driven by real
# X input.
#   e2e_case.sh <case> <bin folder>
# The programs run on the engine PELK_ENGINE names (ode by default).
# Exit code 0 when the case passes; otherwise the reason is printed. The working
# folder (with the screenshots) is kept when a case fails.
set -u
case_name=$1
bin=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../tools/xvfb-lib.sh
source "$here/../../tools/xvfb-lib.sh"
# Software rendering of the whole scene is slow: give the program time.
XVFB_WAIT=60
APP_TIMEOUT=150

work=
tree=
finish() {
    local code=$?
    xvfb_stop
    if [ "$code" -eq 0 ]; then
        [ -n "$work" ] && rm -rf "$work"
        [ -n "$tree" ] && rm -rf "$tree"
    fi
    exit "$code"
}
trap finish EXIT

# Regions of the 1024x768 window, seen from the player's start: the hearth with
# its logs, the smoke above it, the crate just ahead at the bottom, and a strip
# right of the middle (the swing's post and ball; no flames in it).
HEARTH=420x220+300+260
SMOKE=160x180+440+60
AHEAD=400x180+312+560
BESIDE=150x300+700+300
# The ground right of the crate ahead, where the crate's shadow from the scene
# light falls, and the crate's top, which that light reaches in both programs.
CRATE_SHADOW=200x80+800+640
CRATE_TOP=240x40+440+580

# Frames are slow under software rendering, and one frame simulates at most a
# tenth of a second: keys are held for seconds, and pauses follow every action.

start() {
    local program=$1
    shift
    xvfb_start 1024x768x24 || case_fail "no X server"
    # One folder per engine: CTest may run a case on both engines at once.
    work=$(app_workdir "$bin" "e2e-${PELK_ENGINE:-ode}-$case_name") ||
        case_fail "cannot make the working folder"
    app_launch "$work" "$bin/$program" "$@"
    app_wait_window || case_fail "no window"
    # The first frames load the scene's resources; let it settle.
    sleep 3
}

shoot() {
    app_screenshot "$APP_WINDOW" "$work/$1" || case_fail "cannot grab the window"
}

# difference <a> <b> <region>: root mean square difference (0..1) of a region.
difference() {
    compare -metric RMSE "$work/$1[$3]" "$work/$2[$3]" null: 2>&1 |
        sed -n 's/.*(\(.*\)).*/\1/p'
}

# fraction of the window's pixels that look like flames: bright orange to yellow.
flame_fraction() {
    convert "$work/$1" -scale 25% \
        -fx '(r > 0.75 && g > 0.25 && g < 0.95 && b < 0.45) ? 1 : 0' -format '%[fx:mean]' info:
}

# most_flames <name>: flames flicker from frame to frame, so the window is shot
# a few times and the largest flame fraction counts; the last shot is <name>.
most_flames() {
    local i f best=0
    for i in 1 2 3 4; do
        shoot "$1"
        f=$(flame_fraction "$1")
        best=$(awk -v a="$best" -v b="$f" 'BEGIN { print (b > a) ? b : a }')
        sleep 0.7
    done
    echo "$best"
}

# mouse_steps <dx> <dy> <count>: moves the pointer count times, a frame apart, so
# that every step reaches the program.
mouse_steps() {
    local i
    for ((i = 0; i < $3; ++i)); do
        app_mouse_move "$1" "$2"
        sleep 0.1
    done
}

expect_exit() {
    app_wait_exit 60 || case_fail "the program did not end"
    [ "$APP_EXIT" = "$1" ] || case_fail "exit code $APP_EXIT, expected $1"
}

end_with_escape() {
    app_key Escape 0.3
    expect_exit 0
}

expect_no_stdout() {
    [ ! -s "$APP_DIR/stdout" ] || case_fail "unexpected standard output"
}

case $case_name in
    fire_and_smoke)
        start vostrel
        flames=$(most_flames scene.png)
        gt "$flames" 0.0005 || case_fail "no flames in the picture (fraction $flames)"
        smoke=$(region_mean "$work/scene.png" "$SMOKE")
        gt "$smoke" 0.12 || case_fail "no smoke above the fire (mean $smoke)"
        app_key Print
        app_wait_file "$work/screenshot_1.png" || case_fail "Print Screen wrote no screenshot_1.png"
        [ ! -e "$work/screenshot_0.png" ] || case_fail "screenshots must be numbered from 1"
        end_with_escape
        expect_no_stdout
        ;;
    w_walks)
        start vostrel
        shoot before.png
        sleep 2
        shoot still.png
        app_key w 3.0
        sleep 1
        shoot after.png
        still=$(difference before.png still.png "$AHEAD")
        walked=$(difference still.png after.png "$AHEAD")
        gt "$walked" 0.05 || case_fail "the view did not change enough (difference $walked)"
        gt "$walked" "$(awk -v s="$still" 'BEGIN { print 3 * s }')" ||
            case_fail "walking changed the view no more than standing still ($walked vs $still)"
        end_with_escape
        ;;
    left_button_carries)
        start vostrel
        shoot level.png
        # Looking down at the crate ahead and up again without the button: the
        # view comes back as it was.
        mouse_steps 0 24 8
        sleep 2
        mouse_steps 0 -24 8
        sleep 2
        shoot back.png
        # Looking down, holding the left button on the crate and looking up
        # again lifts the crate into the view, where it hides what is behind.
        mouse_steps 0 24 8
        sleep 2
        app_button_down 1
        sleep 3
        for step in 1 2 3 4 5 6 7 8; do
            app_mouse_move 0 -24
            sleep 0.5
        done
        sleep 4
        shoot carrying.png
        app_button_up 1
        unchanged=$(difference level.png back.png "$BESIDE")
        carried=$(difference level.png carrying.png "$BESIDE")
        gt 0.06 "$unchanged" || case_fail "looking back up did not restore the view (difference $unchanged)"
        gt "$carried" 0.06 || case_fail "no crate carried into view (difference $carried)"
        gt "$carried" "$(awk -v s="$unchanged" 'BEGIN { print 3 * s }')" ||
            case_fail "carrying changed the view no more than looking about ($carried vs $unchanged)"
        end_with_escape
        ;;
    key_2_blows_flammables_away)
        start vostrel
        shoot before.png
        sleep 1
        shoot still.png
        app_key 2
        sleep 2
        shoot after.png
        still=$(difference before.png still.png "$HEARTH")
        blown=$(difference still.png after.png "$HEARTH")
        gt "$blown" 0.06 || case_fail "the hearth did not change (difference $blown)"
        gt "$blown" "$(awk -v s="$still" 'BEGIN { print 2 * s }')" ||
            case_fail "key 2 changed the hearth no more than the fire itself ($blown vs $still)"
        end_with_escape
        ;;
    variant_b_starts_and_ends)
        start vostrel_b
        flames=$(most_flames scene.png)
        gt "$flames" 0.0005 || case_fail "no flames in the picture (fraction $flames)"
        app_key Print
        app_wait_file "$work/screenshot_1.png" || case_fail "Print Screen wrote no screenshot_1.png"
        end_with_escape
        expect_no_stdout
        ;;
    variant_b_casts_shadows)
        # The same start view in both programs: vostrel_b darkens the crate's
        # shadow on the ground and leaves what the light reaches as it was.
        start vostrel
        shoot vostrel.png
        end_with_escape
        app_launch "$work" "$bin/vostrel_b"
        app_wait_window || case_fail "no window"
        sleep 3
        shoot vostrel_b.png
        end_with_escape
        plain=$(region_mean "$work/vostrel.png" "$CRATE_SHADOW")
        shadowed=$(region_mean "$work/vostrel_b.png" "$CRATE_SHADOW")
        gt "$plain" 0.05 || case_fail "the ground right of the crate is not lit in vostrel (mean $plain)"
        gt "$(awk -v p="$plain" 'BEGIN { print p / 2 }')" "$shadowed" ||
            case_fail "no crate shadow on the ground in vostrel_b (mean $shadowed, vostrel $plain)"
        plain=$(region_mean "$work/vostrel.png" "$CRATE_TOP")
        shadowed=$(region_mean "$work/vostrel_b.png" "$CRATE_TOP")
        gt 0.02 "$(awk -v a="$plain" -v b="$shadowed" 'BEGIN { d = a - b; print d < 0 ? -d : d }')" ||
            case_fail "the crate's lit top differs between the programs ($shadowed, vostrel $plain)"
        ;;
    missing_blueprint_keeps_running)
        # A tree like the repository's, whose data folder has the media but no
        # blueprint: the programs' relative paths find everything else.
        tree=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-e2e.XXXXXX")
        mkdir -p "$tree/data" "$tree/build/bin"
        ln -s "$here/../../data/media" "$tree/data/media"
        cp "$bin"/plugins.cfg "$bin"/ogre.cfg "$bin"/resources.cfg "$tree/build/bin/"
        xvfb_start 1024x768x24 || case_fail "no X server"
        work=$tree/build/bin
        app_launch "$work" "$bin/vostrel"
        app_wait_window || case_fail "no window"
        sleep 2
        kill -0 "$APP_PID" 2>/dev/null || case_fail "the program ended"
        expected=$'Error in pelk::BlueprintManager::loadFile: Failed to load XML file: ../../data/physics/vostrel.xml\nError in pelk::BlueprintManager::getBlueprint: Invalid blueprint requested'
        diff <(printf '%s\n' "$expected") "$APP_DIR/stdout" >/dev/null ||
            case_fail "unexpected standard output"
        shoot scene.png
        stars=$(region_lit "$work/scene.png" 1024x300+0+0)
        gt "$stars" 0.001 || case_fail "no sky to be seen (lit fraction $stars)"
        end_with_escape
        ;;
    *)
        case_fail "unknown case"
        ;;
esac
