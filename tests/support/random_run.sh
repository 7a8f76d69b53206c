#!/usr/bin/env bash
# What the long random runs in a real window share (tests/monkey,
# tests/reload_fuzz): the last 50 inputs for a failure to print, the checks
# that the program still answers, prints nothing that is not finite and keeps
# its memory flat. Sourced after tools/xvfb-lib.sh; uses its APP_PID and
# APP_DIR and the caller's working folder in $work.
MEMORY_GROWTH_MB=${MEMORY_GROWTH_MB:-64}
recent=()
baseline=
peak=0
grown=

note() {
    recent+=("$*")
    if [ "${#recent[@]}" -gt 50 ]; then
        recent=("${recent[@]:1}")
    fi
}

# print_recent WHAT: the last inputs, under a heading that names them.
print_recent() {
    echo "--- the last ${#recent[@]} $1"
    printf '  %s\n' "${recent[@]}"
}

# The program itself, not the timeout that runs it.
program_pid() {
    pgrep -P "$APP_PID" | head -1
}

rss_mb() {
    awk '/^VmRSS:/ { printf "%d", $2 / 1024 }' "/proc/$1/status" 2>/dev/null
}

# not_finite_lines [more files]: the first lines of the program's output (and
# of the files given) that print a value that is not finite.
not_finite_lines() {
    grep -niE '(^|[^a-z])(nan|-?inf(inity)?)([^a-z]|$)|not finite' "$APP_DIR/stdout" \
        "$APP_DIR/stderr" "$@" 2>/dev/null | head -5
}

# Asks for a screenshot and waits for it: the program still answers. The
# program's keys share one delay after any of them acts, in frame time, so a
# tap may fall into the delay of the last key: Print is tapped again every
# few seconds until the picture comes.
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

# memory_flat SECONDS_RUN: samples the program's memory once the first minute
# is over; false (with the size in $grown) when it rose more than
# MEMORY_GROWTH_MB above the first sample after that minute.
memory_flat() {
    local rss
    rss=$(rss_mb "$(program_pid)")
    if [ -n "$rss" ] && [ "$1" -ge 60 ]; then
        [ -z "$baseline" ] && baseline=$rss
        [ "$rss" -gt "$peak" ] && peak=$rss
        if [ "$rss" -gt $((baseline + MEMORY_GROWTH_MB)) ]; then
            grown=$rss
            return 1
        fi
    fi
    return 0
}

# On success the working folder goes; after a failure it stays, with the
# pictures, for a look.
work=
finish_run() {
    local code=$?
    xvfb_stop
    if [ "$code" -eq 0 ] && [ -n "$work" ]; then
        rm -rf "$work"
    fi
    exit "$code"
}
trap finish_run EXIT

# run_failed REPLAY WHAT REASON...: says why ($case_name names the run), how to
# replay it, the last inputs (WHAT names them) and the end of the program's
# output, and ends the run.
run_failed() {
    local replay=$1 what=$2
    shift 2
    echo "FAILED ($case_name): $*"
    echo "replay: $replay"
    print_recent "$what"
    if [ -n "${APP_DIR:-}" ]; then
        echo "--- program stdout (end)"; tail -40 "$APP_DIR/stdout"
        echo "--- program stderr (end)"; tail -20 "$APP_DIR/stderr"
    fi
    [ -n "$work" ] && echo "--- pictures and files kept in $work"
    exit 1
}
