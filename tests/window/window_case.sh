#!/usr/bin/env bash
# One real-window test of shell_demo under a private Xvfb, driven by real X input.
#   window_case.sh <case> <bin folder> <x_close_window helper>
# Exit code 0 when the case passes; otherwise the reason is printed.
set -u
case_name=$1
bin=$(cd "$2" && pwd)
export XCLOSE_BIN=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../tools/xvfb-lib.sh
source "$here/../../tools/xvfb-lib.sh"

work=
finish() {
    local code=$?
    xvfb_stop
    if [ "$code" -eq 0 ] && [ -n "$work" ]; then
        rm -rf "$work"
    fi
    exit "$code"
}
trap finish EXIT

fail() {
    echo "FAILED ($case_name): $*"
    if [ -n "$APP_DIR" ]; then
        echo "--- program stdout"; cat "$APP_DIR/stdout"
        echo "--- program stderr"; tail -20 "$APP_DIR/stderr"
    fi
    [ -n "$work" ] && echo "--- files kept in $work"
    exit 1
}

# Regions of the 1024x768 window of shell_demo: the lower part of the statistics
# panel (black scene behind it) and the middle of the cube's front face.
PANEL=380x50+12+705
CUBE=200x200+250+300

start() {
    xvfb_start || fail "no X server"
    work=$(app_workdir "$bin" "window-$case_name") || fail "cannot make the working folder"
    app_launch "$work" "$bin/shell_demo" "$@"
}

expect_exit() {
    app_wait_exit || fail "the program did not end"
    [ "$APP_EXIT" = "$1" ] || fail "exit code $APP_EXIT, expected $1"
}

expect_no_stdout() {
    [ ! -s "$APP_DIR/stdout" ] || fail "unexpected standard output"
}

# The toggle keys ignore each other for up to a second after one acted (frame
# time, which is wall time): wait that out before every toggle key.
TOGGLE_WAIT=1.1
toggle() {
    sleep "$TOGGLE_WAIT"
    app_key "$1"
}

# Taps Print Screen and waits for the program's screenshot file.
shoot() {
    toggle Print
    app_wait_file "$work/$1" || fail "$1 was not written"
}

case $case_name in
    escape_ends)
        start
        app_wait_window || fail "no window"
        app_key Escape
        expect_exit 0
        expect_no_stdout
        ;;
    close_window_ends)
        start
        app_wait_window || fail "no window"
        app_close_window || fail "could not send the close request"
        expect_exit 0
        expect_no_stdout
        ;;
    screenshots_numbered_from_one)
        start
        app_wait_window || fail "no window"
        shoot screenshot_1.png
        shoot screenshot_2.png
        [ ! -e "$work/screenshot_0.png" ] || fail "screenshot_0.png written"
        [ ! -e "$work/screenshot_3.png" ] || fail "one press wrote two screenshots"
        identify -format '%wx%h' "$work/screenshot_1.png" | grep -qx 1024x768 ||
            fail "screenshot_1.png is not 1024x768"
        app_key Escape
        expect_exit 0
        ;;
    f_toggles_statistics)
        start
        app_wait_window || fail "no window"
        shoot screenshot_1.png
        toggle f
        shoot screenshot_2.png
        shown=$(region_lit "$work/screenshot_1.png" "$PANEL")
        hidden=$(region_lit "$work/screenshot_2.png" "$PANEL")
        gt "$shown" 0.9 || fail "statistics panel not drawn at first (lit $shown)"
        gt 0.01 "$hidden" || fail "statistics panel still drawn after F (lit $hidden)"
        toggle f
        shoot screenshot_3.png
        again=$(region_lit "$work/screenshot_3.png" "$PANEL")
        gt "$again" 0.9 || fail "statistics panel not back after a second F (lit $again)"
        app_key Escape
        expect_exit 0
        ;;
    r_switches_to_wireframe)
        start
        app_wait_window || fail "no window"
        shoot screenshot_1.png
        toggle r
        shoot screenshot_2.png
        solid=$(region_mean "$work/screenshot_1.png" "$CUBE")
        wire=$(region_mean "$work/screenshot_2.png" "$CUBE")
        gt "$solid" 0.5 || fail "the cube is not drawn solid at first (mean $solid)"
        gt 0.1 "$wire" || fail "the cube is not drawn as wireframe after R (mean $wire)"
        app_key Escape
        expect_exit 0
        ;;
    mouse_turns_camera)
        start
        app_wait_window || fail "no window"
        shoot screenshot_1.png
        # 40 pixels of mouse motion to the right turn the view 5.2 degrees right:
        # the cube moves left in the picture.
        app_mouse_move 20 0
        app_mouse_move 20 0
        shoot screenshot_2.png
        before=$(region_mean "$work/screenshot_1.png" 8x160+500+320)
        after=$(region_mean "$work/screenshot_2.png" 8x160+500+320)
        gt "$before" 0.3 || fail "the cube's right edge is not where expected (mean $before)"
        gt 0.05 "$after" || fail "the view did not turn (mean $after)"
        app_key Escape
        expect_exit 0
        ;;
    dialog_cancel_ends)
        start VOSTREL_USE_OGRE_CFG=0
        dialog_wait || fail "no configuration dialog"
        dialog_cancel
        expect_exit 0
        expect_no_stdout
        [ -z "$(app_find_window)" ] || fail "a render window was opened"
        ;;
    no_display_message)
        work=$(app_workdir "$bin" "window-$case_name") || fail "cannot make the working folder"
        app_launch "$work" "$bin/shell_demo" DISPLAY=
        app_wait_exit || fail "the program did not end"
        [ "$APP_EXIT" != 0 ] || fail "exit code 0 without a display"
        grep -q '^No display: ' "$APP_DIR/stderr" || fail "no 'No display: ' message"
        expect_no_stdout
        ;;
    ogre_cfg_missing)
        xvfb_start || fail "no X server"
        work=$(app_workdir "$bin" "window-$case_name") || fail "cannot make the working folder"
        rm "$work/ogre.cfg"
        app_launch "$work" "$bin/shell_demo"
        expect_exit 1
        grep -qx 'Cannot use "ogre.cfg" (VOSTREL_USE_OGRE_CFG=1): the file is missing or names no available render system.' \
            "$APP_DIR/stderr" || fail "no message about ogre.cfg"
        expect_no_stdout
        ;;
    engine_error_reported)
        # A missing resources.cfg is an engine error: reported, no abort.
        xvfb_start || fail "no X server"
        work=$(app_workdir "$bin" "window-$case_name") || fail "cannot make the working folder"
        rm "$work/resources.cfg"
        app_launch "$work" "$bin/shell_demo"
        expect_exit 1
        grep -q '^Engine error: .*resources.cfg' "$APP_DIR/stderr" || fail "no engine error message"
        expect_no_stdout
        ;;
    *)
        fail "unknown case"
        ;;
esac
echo "passed: $case_name"
