#!/usr/bin/env bash
# Functions for driving a program in a real window under Xvfb with real X input.
# Source this file, then for example:
#
#   xvfb_start                       # private X server on a free display, exports DISPLAY
#   app_launch build/bin shell_demo  # runs ./shell_demo in build/bin, VOSTREL_USE_OGRE_CFG=1
#   app_wait_window                  # waits for "OGRE Render Window" and its first frame
#   app_key Print                    # taps the key (X keysym names)
#   app_wait_file build/bin/screenshot_1.png
#   app_key Escape
#   app_wait_exit; echo "exit code $APP_EXIT"
#   xvfb_stop                        # also ends a program still running
#
# Every wait has a deadline (seconds, XVFB_WAIT by default 20), so nothing hangs:
# a wait that runs out prints why on standard error and returns 1. The program
# itself runs under `timeout` (APP_TIMEOUT, default 60 s).

XVFB_WAIT=${XVFB_WAIT:-20}
APP_TIMEOUT=${APP_TIMEOUT:-60}
XVFB_PID=
XVFB_DIR=
APP_PID=
APP_WINDOW=
APP_EXIT=
APP_DIR=
APP_DIRS=()
WINDOW_TITLE=${WINDOW_TITLE:-OGRE Render Window}

_xvfb_say() { echo "xvfb-lib: $*" >&2; }

# Seconds since the epoch with fractions, for deadlines.
_xvfb_now() { date +%s.%N; }
_xvfb_before() { awk -v now="$(_xvfb_now)" -v end="$1" 'BEGIN { exit !(now < end) }'; }
_xvfb_deadline() { awk -v now="$(_xvfb_now)" -v t="$1" 'BEGIN { printf "%.3f", now + t }'; }

# xvfb_start [screen geometry, default 1280x1024x24]: starts Xvfb on a display it
# picks itself (no clash with other servers or parallel tests), with Mesa's
# software GL, and exports DISPLAY.
xvfb_start() {
    local geometry=${1:-1280x1024x24}
    XVFB_DIR=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-xvfb.XXXXXX")
    export LIBGL_ALWAYS_SOFTWARE=1
    export GALLIUM_DRIVER=llvmpipe
    Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp -noreset +extension GLX \
        3>"$XVFB_DIR/display" >"$XVFB_DIR/xvfb.log" 2>&1 &
    XVFB_PID=$!
    local end number
    end=$(_xvfb_deadline "$XVFB_WAIT")
    while _xvfb_before "$end"; do
        number=$(tr -dc '0-9' <"$XVFB_DIR/display" 2>/dev/null)
        if [ -n "$number" ] && DISPLAY=":$number" xdpyinfo >/dev/null 2>&1; then
            export DISPLAY=":$number"
            return 0
        fi
        if ! kill -0 "$XVFB_PID" 2>/dev/null; then
            break
        fi
        sleep 0.1
    done
    _xvfb_say "Xvfb did not start: $(tail -3 "$XVFB_DIR/xvfb.log" 2>/dev/null)"
    xvfb_stop
    return 1
}

# xvfb_stop: ends the program (if still running) and the X server, removes the
# temporary folders (also the programs' output folders: a failing case has
# printed them already). Safe to call more than once (use it in an EXIT trap).
xvfb_stop() {
    if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
        kill "$APP_PID" 2>/dev/null
        wait "$APP_PID" 2>/dev/null
    fi
    APP_PID=
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
    fi
    XVFB_PID=
    if [ -n "$XVFB_DIR" ]; then
        rm -rf "$XVFB_DIR"
    fi
    XVFB_DIR=
    if [ ${#APP_DIRS[@]} -gt 0 ]; then
        rm -rf "${APP_DIRS[@]}"
    fi
    APP_DIRS=()
}

# app_launch <working folder> <program> [more environment assignments...]
#            [-- program arguments...]: starts
# the program in the background in the working folder (normally <build>/bin, or a
# folder beside it holding copies of the engine files) with VOSTREL_USE_OGRE_CFG=1
# (pass VOSTREL_USE_OGRE_CFG=0 to get the dialog). A program name without a slash
# is taken from the working folder. Its standard output and error go to
# $APP_DIR/stdout and $APP_DIR/stderr.
app_launch() {
    local bin=$1 program=$2
    shift 2
    local assignments=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        assignments+=("$1")
        shift
    done
    if [ $# -gt 0 ]; then shift; fi
    case $program in
        */*) ;;
        *) program=./$program ;;
    esac
    APP_DIR=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-app.XXXXXX")
    APP_DIRS+=("$APP_DIR")
    APP_EXIT=
    APP_WINDOW=
    (
        cd "$bin" || exit 127
        exec env VOSTREL_USE_OGRE_CFG=1 "${assignments[@]}" timeout -k 3 "$APP_TIMEOUT" \
            "$program" "$@"
    ) >"$APP_DIR/stdout" 2>"$APP_DIR/stderr" &
    APP_PID=$!
}

# app_find_window [title]: prints the id of a window with exactly the
# title, if there is one.
app_find_window() {
    xdotool search --name "^${1:-$WINDOW_TITLE}\$" 2>/dev/null | head -1
}

# app_wait_window [title]: waits until the program shows its window and has
# drawn a first frame into it (the window is no longer all black), puts the
# pointer in its middle and gives it the keyboard. Sets APP_WINDOW.
app_wait_window() {
    local title=${1:-$WINDOW_TITLE} end id mean
    end=$(_xvfb_deadline "$XVFB_WAIT")
    while _xvfb_before "$end"; do
        if [ -n "$APP_PID" ] && ! kill -0 "$APP_PID" 2>/dev/null; then
            _xvfb_say "the program ended before its window appeared"
            return 1
        fi
        id=$(app_find_window "$title")
        if [ -n "$id" ]; then
            mean=$(import -silent -window "$id" -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null)
            if [ -n "$mean" ] && awk -v m="$mean" 'BEGIN { exit !(m > 0.001) }'; then
                APP_WINDOW=$id
                local x y w h
                eval "$(xdotool getwindowgeometry --shell "$id" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
                x=$X y=$Y w=$WIDTH h=$HEIGHT
                xdotool mousemove $((x + w / 2)) $((y + h / 2))
                xdotool windowfocus "$id" 2>/dev/null
                return 0
            fi
        fi
        sleep 0.2
    done
    _xvfb_say "no window \"$title\" with a drawn frame within ${XVFB_WAIT}s"
    return 1
}

# app_key <keysym> [hold seconds]: without a hold time, a tap (press and release
# at once): the program's input reader counts a tap as down in exactly one
# frame, so a toggle key acts exactly once however slow the frames are. With a
# hold time the key stays down that long and may act in several frames.
app_key() {
    if [ -z "${2:-}" ]; then
        xdotool key "$1"
    else
        xdotool keydown "$1" && sleep "$2" && xdotool keyup "$1"
    fi
}

# app_signal <signal>: sends the signal (INT, TERM, ...) to the program itself,
# as Ctrl+C in its terminal or a service manager's stop would.
app_signal() {
    pkill "-$1" -P "$APP_PID"
}

# app_mouse_move <dx> <dy>: moves the pointer relative to where it is.
app_mouse_move() {
    xdotool mousemove_relative -- "$1" "$2"
}

# app_button_down / app_button_up <button>: X numbering (1 left, 2 middle, 3 right).
app_button_down() { xdotool mousedown "$1"; }
app_button_up() { xdotool mouseup "$1"; }

# app_workdir <bin folder> <name>: makes a fresh working folder beside the bin
# folder (so that the engine files' relative paths still hold) with copies of
# the engine files, and prints its path. Parallel runs then never share files.
app_workdir() {
    local bin=$1 name=$2 dir
    dir=$(cd "$bin/.." && pwd)/$name
    rm -rf "$dir"
    mkdir -p "$dir" && cp "$bin"/plugins.cfg "$bin"/ogre.cfg "$bin"/resources.cfg "$dir"/ && echo "$dir"
}

# app_wait_file <path> [timeout]: waits until the file exists and its size has
# stopped growing.
app_wait_file() {
    local path=$1 end size last=-1
    end=$(_xvfb_deadline "${2:-$XVFB_WAIT}")
    while _xvfb_before "$end"; do
        if [ -s "$path" ]; then
            size=$(stat -c %s "$path")
            if [ "$size" = "$last" ]; then
                return 0
            fi
            last=$size
        fi
        sleep 0.2
    done
    _xvfb_say "file $path did not appear"
    return 1
}

# app_wait_exit [timeout]: waits for the program to end and sets APP_EXIT to its
# exit code. When the deadline passes the program is killed, APP_EXIT is 124
# and the call returns 1.
app_wait_exit() {
    local end
    end=$(_xvfb_deadline "${1:-$XVFB_WAIT}")
    while _xvfb_before "$end"; do
        if ! kill -0 "$APP_PID" 2>/dev/null; then
            wait "$APP_PID" 2>/dev/null
            APP_EXIT=$?
            APP_PID=
            return 0
        fi
        sleep 0.1
    done
    _xvfb_say "the program did not end within ${1:-$XVFB_WAIT}s; killing it"
    kill -9 "$APP_PID" 2>/dev/null
    wait "$APP_PID" 2>/dev/null
    APP_PID=
    APP_EXIT=124
    return 1
}

# app_close_window [window id]: asks the window to close the way a window manager
# does (WM_DELETE_WINDOW), with the helper program x_close_window (XCLOSE_BIN).
app_close_window() {
    "${XCLOSE_BIN:?XCLOSE_BIN must name the x_close_window helper}" "${1:-$APP_WINDOW}"
}

# app_screenshot <window id> <file>: grabs the window's pixels from the X server.
app_screenshot() {
    import -silent -window "$1" "$2"
}

# region_mean <image> <geometry WxH+X+Y>: mean brightness (0..1) of a region.
region_mean() {
    convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info:
}

# region_lit <image> <geometry>: fraction (0..1) of the region's pixels that are
# not black.
region_lit() {
    convert "$1" -crop "$2" +repage -colorspace Gray -threshold 1% -format '%[fx:mean]' info:
}

# dialog_wait / dialog_cancel: the engine's configuration dialog ("Rendering
# Settings"); its Cancel button sits left of Accept in the bottom right.
DIALOG_TITLE="Rendering Settings"
dialog_wait() { app_wait_window "$DIALOG_TITLE"; }
dialog_cancel() {
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$APP_WINDOW" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    xdotool mousemove --window "$APP_WINDOW" $((WIDTH - 125)) $((HEIGHT - 27)) click 1
}

# float comparisons for test scripts: gt <a> <b> is true when a > b.
gt() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# case_fail <message>: ends a test case script with its reason, what the program
# printed and where its files were kept (the caller's $case_name and $work).
case_fail() {
    echo "FAILED (${case_name:-case}): $*"
    if [ -n "${APP_DIR:-}" ]; then
        echo "--- program stdout"; cat "$APP_DIR/stdout"
        echo "--- program stderr"; tail -20 "$APP_DIR/stderr"
    fi
    [ -n "${work:-}" ] && echo "--- files kept in $work"
    exit 1
}
