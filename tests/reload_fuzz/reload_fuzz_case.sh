#!/usr/bin/env bash
# The file watcher and the reload, fuzzed: vostrel runs in a real window under
# Xvfb on a copy of a world, while a seeded random stream of file operations
# hits that copy the way editors, build tools and accidents do:
#   - written in two pieces, with a pause shorter or longer than the settle time;
#   - cut short at a random byte;
#   - replaced by random bytes, by an empty file, by a directory, by a link to
#     nowhere;
#   - renamed away and back, or replaced by a new file renamed over it;
#   - written many times faster than the settle time;
#   - given a changed digit (a valid file, or one with an error);
# with F5 pressed now and then. The program must keep answering (a screenshot
# on request every CHECK_EVERY seconds), print no value that is not finite,
# keep its memory flat after the first minute, read the intact file once it
# is back (no error left in the panel's log lines) and end with 0 on Escape.
#   reload_fuzz_case.sh <bin folder> <seconds> <seed> [world file]
# A failure prints its reason, the seed and the last 50 operations, so that
# the same command replays it exactly, and keeps the working folder.
set -u
bin=$(cd "$1" && pwd)
seconds=$2
seed=$3
here=$(cd "$(dirname "$0")" && pwd)
source_world=${4:-$here/../../data/physics/examples/dominoes.xml}
# shellcheck source=../../tools/xvfb-lib.sh
source "$here/../../tools/xvfb-lib.sh"
# shellcheck source=../support/random_run.sh
source "$here/../support/random_run.sh"
XVFB_WAIT=90
APP_TIMEOUT=$((seconds + 300))
CHECK_EVERY=${CHECK_EVERY:-15}
case_name="reload fuzz ${PELK_ENGINE:-ode} seed $seed on $(basename "$source_world")"

fuzz_fail() {
    run_failed "bash $0 $bin $seconds $seed $source_world" operations "$@"
}

# Pauses of 0.00-0.49 s: about half of them shorter than the watcher's
# settle time of 0.25 s.
pause() {
    sleep "0.$((RANDOM % 5))$((RANDOM % 10))"
}

# Puts the intact world back, whatever stands at its place now.
restore() {
    rm -rf "$file" "$file.away" "$file.new"
    cp "$intact" "$file"
}

one_operation() {
    local size=$1 cut bytes
    case $((RANDOM % 11)) in
    0)
        cut=$((RANDOM % size))
        note "write $cut of $size bytes, pause, write the rest"
        head -c "$cut" "$intact" >"$file"
        pause
        cat "$intact" >"$file"
        ;;
    1)
        cut=$((RANDOM % size))
        note "cut short at byte $cut"
        head -c "$cut" "$intact" >"$file"
        ;;
    2)
        bytes=$((RANDOM % 4096 + 1))
        note "replace by $bytes random bytes"
        head -c "$bytes" /dev/urandom >"$file"
        ;;
    3)
        note "replace by an empty file"
        : >"$file"
        ;;
    4)
        note "replace by a directory, pause, put the file back"
        rm -rf "$file"
        mkdir "$file"
        pause
        restore
        ;;
    5)
        note "replace by a link to nowhere"
        rm -rf "$file"
        ln -s "$work/nowhere.xml" "$file"
        ;;
    6)
        note "rename away, pause, rename back"
        [ -e "$file" ] || cp "$intact" "$file"
        mv "$file" "$file.away"
        pause
        mv "$file.away" "$file"
        ;;
    7)
        note "write a new file and rename it over the old one"
        cp "$intact" "$file.new"
        mv -f "$file.new" "$file"
        ;;
    8)
        note "ten writes 0.05 s apart"
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            head -c "$((RANDOM % size))" "$intact" >"$file"
            sleep 0.05
        done
        cat "$intact" >"$file"
        ;;
    9)
        # A digit changed somewhere: sizes, positions, names with numbers,
        # and now and then a value the checker refuses.
        cut=$((RANDOM % size))
        note "change the digit at or after byte $cut to $((cut % 10))"
        awk -v at="$cut" -v digit="$((cut % 10))" 'BEGIN { RS = "\0"; ORS = "" }
            { rest = substr($0, at + 1); i = match(rest, /[0-9]/)
              if (i) { $0 = substr($0, 1, at + i - 1) digit substr($0, at + i + 1) }
              print }' "$intact" >"$file"
        ;;
    10)
        note "press F5"
        xdotool key F5
        ;;
    esac
}

xvfb_start 1024x768x24 || fuzz_fail "no X server"
work=$(app_workdir "$bin" "reload-fuzz-${PELK_ENGINE:-ode}-$seed") || fuzz_fail "no working folder"
intact=$work/intact.xml
file=$work/world.xml
cp "$source_world" "$intact" && cp "$source_world" "$file" || fuzz_fail "cannot copy $source_world"
size=$(stat -c %s "$intact")
app_launch "$work" "$bin/vostrel" -- "$file"
app_wait_window || fuzz_fail "no window"

RANDOM=$seed
start=$(date +%s)
next_check=$((start + CHECK_EVERY))
operations=0
while [ $(($(date +%s) - start)) -lt "$seconds" ]; do
    kill -0 "$APP_PID" 2>/dev/null || fuzz_fail "the program ended by itself"
    one_operation "$size"
    operations=$((operations + 1))
    pause

    now=$(date +%s)
    if [ "$now" -ge "$next_check" ]; then
        next_check=$((now + CHECK_EVERY))
        answers || fuzz_fail "no screenshot within 60 s of Print: the program stopped answering"
        bad=$(not_finite_lines)
        [ -z "$bad" ] || fuzz_fail "a value that is not finite was printed:
$bad"
        memory_flat $((now - start)) ||
            fuzz_fail "memory grew from $baseline MB after the first minute to $grown MB"
    fi
done

# The intact file back, written as a new file renamed over whatever is there
# (it may be a directory or a link now): the watcher reads it, and a reading
# of it must report nothing.
note "put the intact file back"
rm -rf "$file"
cp "$intact" "$file.new" && mv -f "$file.new" "$file"
sleep 2
lines_before=$(wc -l <"$APP_DIR/stdout")
note "press F5 on the intact file"
xdotool key F5
sleep 2
answers || fuzz_fail "no screenshot within 60 s of Print at the end"
after_intact=$(tail -n +"$((lines_before + 1))" "$APP_DIR/stdout" | grep -iE 'error|warning' | head -5)
[ -z "$after_intact" ] || fuzz_fail "reading the intact file again reported:
$after_intact"
bad=$(not_finite_lines)
[ -z "$bad" ] || fuzz_fail "a value that is not finite was printed:
$bad"
note "Escape"
xdotool key Escape
app_wait_exit 60 || fuzz_fail "Escape did not end the program within 60 s"
[ "$APP_EXIT" = 0 ] || fuzz_fail "the program ended with $APP_EXIT after Escape"
echo "reload fuzz ($case_name): $operations file operations in $seconds s, memory ${baseline:-?} MB after the first minute, peak ${peak} MB; exit 0"
