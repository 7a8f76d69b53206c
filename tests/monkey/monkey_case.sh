#!/usr/bin/env bash
# The monkey: a seeded random stream of the program's keys (tapped and held)
# and of mouse moves, clicks and drags, into vostrel in a real window under
# Xvfb, for a while.
#   monkey_case.sh <bin folder> <seconds> <seed> [world file]
# The program runs on the engine PELK_ENGINE names. It must keep answering (a
# screenshot taken on request every CHECK_EVERY seconds), print no value that
# is not finite, keep its memory flat after the first minute (no more than
# MEMORY_GROWTH_MB above the first sample after it) and end with 0 on Escape.
# A failure prints its reason, the seed and the last 50 inputs, so that
#   monkey_case.sh <bin> <seconds> <seed> [world]
# replays it exactly, and keeps the working folder with the pictures.
set -u
bin=$(cd "$1" && pwd)
seconds=$2
seed=$3
world=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../tools/xvfb-lib.sh
source "$here/../../tools/xvfb-lib.sh"
XVFB_WAIT=90
APP_TIMEOUT=$((seconds + 300))
CHECK_EVERY=${CHECK_EVERY:-20}
MEMORY_GROWTH_MB=${MEMORY_GROWTH_MB:-64}
case_name="monkey ${PELK_ENGINE:-ode} seed $seed${world:+ on $(basename "$world")}"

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

# Every key of the help panel but Escape, which ends the run.
KEYS=(w a s d 1 2 f Print r p space n bracketleft bracketright Left Right BackSpace F5
      Return h c j b g i v)
recent=()
note() {
    recent+=("$*")
    if [ "${#recent[@]}" -gt 50 ]; then
        recent=("${recent[@]:1}")
    fi
}

monkey_fail() {
    echo "FAILED ($case_name): $*"
    echo "replay: bash $0 $bin $seconds $seed ${world}"
    echo "--- the last ${#recent[@]} inputs"
    printf '  %s\n' "${recent[@]}"
    if [ -n "${APP_DIR:-}" ]; then
        echo "--- program stdout (end)"; tail -40 "$APP_DIR/stdout"
        echo "--- program stderr (end)"; tail -20 "$APP_DIR/stderr"
    fi
    [ -n "$work" ] && echo "--- pictures and files kept in $work"
    exit 1
}

# The program itself, not the timeout that runs it.
program_pid() {
    pgrep -P "$APP_PID" | head -1
}

rss_mb() {
    awk '/^VmRSS:/ { printf "%d", $2 / 1024 }' "/proc/$1/status" 2>/dev/null
}

not_finite_lines() {
    grep -niE '(^|[^a-z])(nan|-?inf(inity)?)([^a-z]|$)|not finite' "$APP_DIR/stdout" \
        "$APP_DIR/stderr" "$work/Ogre.log" 2>/dev/null | head -5
}

# Asks for a screenshot and waits for it: the program still answers. The
# program's keys share one delay after any of them acts, in frame time, so a
# tap may fall into the delay of the stream's last key: Print is tapped again
# every few seconds until the picture comes.
answers() {
    local before after end next=0
    before=$(find "$work" -maxdepth 1 -name 'screenshot_*.png' | wc -l)
    note "check: Print until a screenshot comes"
    end=$(_xvfb_deadline 60)
    while _xvfb_before "$end"; do
        if [ "$next" -le 0 ]; then
            xdotool key Print
            next=15
        fi
        next=$((next - 1))
        after=$(find "$work" -maxdepth 1 -name 'screenshot_*.png' | wc -l)
        [ "$after" -gt "$before" ] && return 0
        kill -0 "$APP_PID" 2>/dev/null || return 1
        sleep 0.2
    done
    return 1
}

xvfb_start 1024x768x24 || monkey_fail "no X server"
work=$(app_workdir "$bin" "monkey-${PELK_ENGINE:-ode}-$seed") || monkey_fail "no working folder"
if [ -n "$world" ]; then
    app_launch "$work" "$bin/vostrel" -- "$world"
else
    app_launch "$work" "$bin/vostrel"
fi
app_wait_window || monkey_fail "no window"

RANDOM=$seed
start=$(date +%s)
next_check=$((start + CHECK_EVERY))
baseline=
peak=0
inputs=0
while [ $(($(date +%s) - start)) -lt "$seconds" ]; do
    kill -0 "$APP_PID" 2>/dev/null || monkey_fail "the program ended by itself"
    choice=$((RANDOM % 100))
    if [ "$choice" -lt 45 ]; then
        key=${KEYS[$((RANDOM % ${#KEYS[@]}))]}
        note "tap $key"
        xdotool key "$key"
    elif [ "$choice" -lt 60 ]; then
        key=${KEYS[$((RANDOM % ${#KEYS[@]}))]}
        hold=$((RANDOM % 15))
        note "hold $key 0.$hold s"
        xdotool keydown "$key"
        sleep "0.$hold"
        xdotool keyup "$key"
    elif [ "$choice" -lt 85 ]; then
        dx=$((RANDOM % 201 - 100))
        dy=$((RANDOM % 121 - 60))
        note "move $dx $dy"
        xdotool mousemove_relative -- "$dx" "$dy"
    elif [ "$choice" -lt 93 ]; then
        button=$((RANDOM % 3 + 1))
        note "click $button"
        xdotool click "$button"
    else
        hold=$((RANDOM % 20))
        note "drag with the left button 0.$hold s"
        xdotool mousedown 1
        xdotool mousemove_relative -- $((RANDOM % 81 - 40)) $((RANDOM % 41 - 20))
        sleep "0.$hold"
        xdotool mouseup 1
    fi
    inputs=$((inputs + 1))
    sleep "0.0$((RANDOM % 10))"

    now=$(date +%s)
    if [ "$now" -ge "$next_check" ]; then
        next_check=$((now + CHECK_EVERY))
        # Keys held down by the stream are all up again before the check.
        answers || monkey_fail "no screenshot within 60 s of Print: the program stopped answering"
        bad=$(not_finite_lines)
        [ -z "$bad" ] || monkey_fail "a value that is not finite was printed:
$bad"
        pid=$(program_pid)
        rss=$(rss_mb "$pid")
        if [ -n "$rss" ] && [ $((now - start)) -ge 60 ]; then
            [ -z "$baseline" ] && baseline=$rss
            [ "$rss" -gt "$peak" ] && peak=$rss
            [ "$rss" -le $((baseline + MEMORY_GROWTH_MB)) ] ||
                monkey_fail "memory grew from $baseline MB after the first minute to $rss MB"
        fi
    fi
done

answers || monkey_fail "no screenshot within 60 s of Print at the end"
bad=$(not_finite_lines)
[ -z "$bad" ] || monkey_fail "a value that is not finite was printed:
$bad"
note "Escape"
xdotool key Escape
app_wait_exit 60 || monkey_fail "Escape did not end the program within 60 s"
[ "$APP_EXIT" = 0 ] || monkey_fail "the program ended with $APP_EXIT after Escape"
echo "monkey ($case_name): $inputs inputs in $seconds s, memory ${baseline:-?} MB after the first minute, peak ${peak} MB; exit 0"
