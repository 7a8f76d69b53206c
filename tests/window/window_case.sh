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

# Regions of the 1024x768 window of shell_demo: the lower part of the statistics
# panel (black scene behind it) and the middle of the cube's front face.
PANEL=380x50+12+705
CUBE=200x200+250+300

start() {
    xvfb_start || case_fail "no X server"
    work=$(app_workdir "$bin" "window-$case_name") || case_fail "cannot make the working folder"
    app_launch "$work" "$bin/shell_demo" "$@"
}

expect_exit() {
    app_wait_exit || case_fail "the program did not end"
    [ "$APP_EXIT" = "$1" ] || case_fail "exit code $APP_EXIT, expected $1"
}

expect_no_stdout() {
    [ ! -s "$APP_DIR/stdout" ] || case_fail "unexpected standard output"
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
    app_wait_file "$work/$1" || case_fail "$1 was not written"
}

case $case_name in
    escape_ends)
        start
        app_wait_window || case_fail "no window"
        app_key Escape
        expect_exit 0
        expect_no_stdout
        ;;
    close_window_ends)
        start
        app_wait_window || case_fail "no window"
        app_close_window || case_fail "could not send the close request"
        expect_exit 0
        expect_no_stdout
        ;;
    screenshots_numbered_from_one)
        start
        app_wait_window || case_fail "no window"
        shoot screenshot_1.png
        shoot screenshot_2.png
        [ ! -e "$work/screenshot_0.png" ] || case_fail "screenshot_0.png written"
        [ ! -e "$work/screenshot_3.png" ] || case_fail "one press wrote two screenshots"
        identify -format '%wx%h' "$work/screenshot_1.png" | grep -qx 1024x768 ||
            case_fail "screenshot_1.png is not 1024x768"
        app_key Escape
        expect_exit 0
        ;;
    f_toggles_statistics)
        start
        app_wait_window || case_fail "no window"
        shoot screenshot_1.png
        toggle f
        shoot screenshot_2.png
        shown=$(region_lit "$work/screenshot_1.png" "$PANEL")
        hidden=$(region_lit "$work/screenshot_2.png" "$PANEL")
        gt "$shown" 0.9 || case_fail "statistics panel not drawn at first (lit $shown)"
        gt 0.01 "$hidden" || case_fail "statistics panel still drawn after F (lit $hidden)"
        toggle f
        shoot screenshot_3.png
        again=$(region_lit "$work/screenshot_3.png" "$PANEL")
        gt "$again" 0.9 || case_fail "statistics panel not back after a second F (lit $again)"
        app_key Escape
        expect_exit 0
        ;;
    r_switches_to_wireframe)
        start
        app_wait_window || case_fail "no window"
        shoot screenshot_1.png
        toggle r
        shoot screenshot_2.png
        solid=$(region_mean "$work/screenshot_1.png" "$CUBE")
        wire=$(region_mean "$work/screenshot_2.png" "$CUBE")
        gt "$solid" 0.5 || case_fail "the cube is not drawn solid at first (mean $solid)"
        gt 0.1 "$wire" || case_fail "the cube is not drawn as wireframe after R (mean $wire)"
        app_key Escape
        expect_exit 0
        ;;
    mouse_turns_camera)
        start
        app_wait_window || case_fail "no window"
        shoot screenshot_1.png
        # 40 pixels of mouse motion to the right turn the view 5.2 degrees right:
        # the cube moves left in the picture.
        app_mouse_move 20 0
        app_mouse_move 20 0
        shoot screenshot_2.png
        before=$(region_mean "$work/screenshot_1.png" 8x160+500+320)
        after=$(region_mean "$work/screenshot_2.png" 8x160+500+320)
        gt "$before" 0.3 || case_fail "the cube's right edge is not where expected (mean $before)"
        gt 0.05 "$after" || case_fail "the view did not turn (mean $after)"
        app_key Escape
        expect_exit 0
        ;;
    dialog_cancel_ends)
        start VOSTREL_USE_OGRE_CFG=0
        dialog_wait || case_fail "no configuration dialog"
        dialog_cancel
        expect_exit 0
        expect_no_stdout
        [ -z "$(app_find_window)" ] || case_fail "a render window was opened"
        ;;
    dialog_sigint_ends | dialog_sigterm_ends)
        # While the engine's own dialog shows, a stop signal ends the program
        # at once, with the conventional status.
        start VOSTREL_USE_OGRE_CFG=0
        dialog_wait || case_fail "no configuration dialog"
        if [ "$case_name" = dialog_sigint_ends ]; then
            app_signal INT
            expected=130
        else
            app_signal TERM
            expected=143
        fi
        app_wait_exit 5 || case_fail "the program did not end within 5 s"
        [ "$APP_EXIT" = "$expected" ] || case_fail "exit code $APP_EXIT, expected $expected"
        expect_no_stdout
        [ -z "$(app_find_window)" ] || case_fail "a render window was opened"
        ;;
    running_sigint_ends | running_sigterm_ends)
        # In the render loop the signal ends the loop in order, as Escape does.
        start
        app_wait_window || case_fail "no render window"
        if [ "$case_name" = running_sigint_ends ]; then
            app_signal INT
            expected=130
        else
            app_signal TERM
            expected=143
        fi
        app_wait_exit 5 || case_fail "the program did not end within 5 s"
        [ "$APP_EXIT" = "$expected" ] || case_fail "exit code $APP_EXIT, expected $expected"
        expect_no_stdout
        grep -q 'Unregistering ResourceManager' "$work/Ogre.log" ||
            case_fail "the engine was not shut down in order"
        ;;
    no_display_message)
        work=$(app_workdir "$bin" "window-$case_name") || case_fail "cannot make the working folder"
        app_launch "$work" "$bin/shell_demo" DISPLAY=
        app_wait_exit || case_fail "the program did not end"
        [ "$APP_EXIT" != 0 ] || case_fail "exit code 0 without a display"
        grep -q '^No display: ' "$APP_DIR/stderr" || case_fail "no 'No display: ' message"
        expect_no_stdout
        ;;
    ogre_cfg_missing)
        xvfb_start || case_fail "no X server"
        work=$(app_workdir "$bin" "window-$case_name") || case_fail "cannot make the working folder"
        rm "$work/ogre.cfg"
        app_launch "$work" "$bin/shell_demo"
        expect_exit 1
        grep -qx 'Cannot use "ogre.cfg" (VOSTREL_USE_OGRE_CFG=1): the file is missing or names no available render system.' \
            "$APP_DIR/stderr" || case_fail "no message about ogre.cfg"
        expect_no_stdout
        ;;
    engine_error_reported)
        # A missing resources.cfg is an engine error: reported, no abort.
        xvfb_start || case_fail "no X server"
        work=$(app_workdir "$bin" "window-$case_name") || case_fail "cannot make the working folder"
        rm "$work/resources.cfg"
        app_launch "$work" "$bin/shell_demo"
        expect_exit 1
        grep -q '^Engine error: .*resources.cfg' "$APP_DIR/stderr" || case_fail "no engine error message"
        expect_no_stdout
        ;;
    *)
        case_fail "unknown case"
        ;;
esac
echo "passed: $case_name"
