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
# shellcheck source=../support/random_run.sh
source "$here/../support/random_run.sh"
XVFB_WAIT=90
APP_TIMEOUT=$((seconds + 300))
CHECK_EVERY=${CHECK_EVERY:-20}
case_name="monkey ${PELK_ENGINE:-ode} seed $seed${world:+ on $(basename "$world")}"

# Every key of the help panel but Escape, which ends the run.
KEYS=(w a s d 1 2 f Print r p space n bracketleft bracketright Left Right BackSpace F5
      Return h c j b g i v Tab q t k Delete ctrl+z ctrl+y ctrl+s)

monkey_fail() {
    run_failed "bash $0 $bin $seconds $seed ${world}" inputs "$@"
}

xvfb_start 1024x768x24 || monkey_fail "no X server"
work=$(app_workdir "$bin" "monkey-${PELK_ENGINE:-ode}-$seed") || monkey_fail "no working folder"
# Ctrl+S writes the world back into its file: the program gets a copy of
# it (the shipped scene's when no world is named), kept with the pictures.
cp "${world:-$here/../../data/physics/vostrel.xml}" "$work/world.xml" ||
    monkey_fail "cannot copy the world into the working folder"
app_launch "$work" "$bin/vostrel" -- "$work/world.xml"
app_wait_window || monkey_fail "no window"

RANDOM=$seed
start=$(date +%s)
next_check=$((start + CHECK_EVERY))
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
        bad=$(not_finite_lines "$work/Ogre.log")
        [ -z "$bad" ] || monkey_fail "a value that is not finite was printed:
$bad"
        memory_flat $((now - start)) ||
            monkey_fail "memory grew from $baseline MB after the first minute to $grown MB"
    fi
done

answers || monkey_fail "no screenshot within 60 s of Print at the end"
bad=$(not_finite_lines "$work/Ogre.log")
[ -z "$bad" ] || monkey_fail "a value that is not finite was printed:
$bad"
note "Escape"
xdotool key Escape
app_wait_exit 60 || monkey_fail "Escape did not end the program within 60 s"
[ "$APP_EXIT" = 0 ] || monkey_fail "the program ended with $APP_EXIT after Escape"
echo "monkey ($case_name): $inputs inputs in $seconds s, memory ${baseline:-?} MB after the first minute, peak ${peak} MB; exit 0"
