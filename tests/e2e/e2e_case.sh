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

# The sandbox's panels: the status line at the top centre, the error panel
# below it, the help panel at the top left; and the whole window.
STATUS=420x26+302+6
ERRORS=600x90+212+6
HELP=400x330+8+8
WHOLE=1024x768+0+0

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

# red_fraction <name> <region>: fraction of the region's pixels in the red of
# the panels' error text (smoke and sky are grey, flames orange and lower).
red_fraction() {
    convert "$work/$1" -crop "$2" +repage \
        -fx '(r > 0.8 && g < 0.45 && b < 0.45) ? 1 : 0' -format '%[fx:mean]' info:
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

# still_tree: a tree like the repository's whose blueprint is the still world
# of data/still.xml; the program then runs in its build/bin.
still_tree() {
    tree=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-e2e.XXXXXX")
    mkdir -p "$tree/data/physics" "$tree/build/bin"
    ln -s "$here/../../data/media" "$tree/data/media"
    cp "$here/data/still.xml" "$tree/data/physics/vostrel.xml"
    cp "$bin"/plugins.cfg "$bin"/ogre.cfg "$bin"/resources.cfg "$tree/build/bin/"
    work=$tree/build/bin
}

# Regions of the still world's picture: the bottom of the crates with their
# contacts, the hinge beside the door, the crates and the ground around
# them, the top right corner, the bottom right corner, the middle of the
# view, and sky that no view draws on.
STILL_CONTACTS=200x100+430+600
STILL_HINGE=220x300+700+250
STILL_GROUND=400x300+312+420
STILL_TOP_RIGHT=300x320+712+8
STILL_BOTTOM_RIGHT=420x90+600+670
STILL_MIDDLE=80x80+472+344
STILL_SKY=300x150+0+0

# view_key <key> <region that changes> <region that does not>: the key
# switches its view on, which changes the picture there and not elsewhere,
# and off again, which brings the picture back.
view_key() {
    local key=$1 changes=$2 keeps=$3 on off other
    app_key "$key"
    sleep 1.5
    shoot "$key-on.png"
    app_key "$key"
    sleep 1.5
    shoot "$key-off.png"
    on=$(difference still.png "$key-on.png" "$changes")
    off=$(difference still.png "$key-off.png" "$changes")
    other=$(difference still.png "$key-on.png" "$keeps")
    echo "$key: $changes changed by $on, back to $off; $keeps changed by $other"
    gt "$on" 0.02 || case_fail "$key did not change the picture at $changes (difference $on)"
    gt 0.005 "$off" || case_fail "pressed again, $key left the picture changed at $changes ($off)"
    gt 0.005 "$other" || case_fail "$key changed the picture at $keeps too ($other)"
}

# building_tree: a tree like the repository's with a copy of the shipped
# blueprint to build on and save; the program runs in its build/bin.
building_tree() {
    tree=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-e2e.XXXXXX")
    mkdir -p "$tree/data/physics" "$tree/build/bin"
    ln -s "$here/../../data/media" "$tree/data/media"
    blueprint=$tree/data/physics/vostrel.xml
    cp "$here/../../data/physics/vostrel.xml" "$blueprint"
    cp "$blueprint" "$tree/original.xml"
    cp "$bin"/plugins.cfg "$bin"/ogre.cfg "$bin"/resources.cfg "$tree/build/bin/"
    xvfb_start 1024x768x24 || case_fail "no X server"
    work=$tree/build/bin
    app_launch "$work" "$bin/${1:-vostrel}"
    app_wait_window || case_fail "no window"
    sleep 3
}

# saved_solids <count>: the saved blueprint checks clean with `pelk check` and
# holds that many solids and the shipped world's 13 joints.
saved_solids() {
    "$bin/pelk" check "$blueprint" >"$work/check.txt" 2>&1 ||
        case_fail "pelk check failed on the saved file: $(cat "$work/check.txt")"
    grep -q ": $1 solids, 13 joints, no problems\$" "$work/check.txt" ||
        case_fail "expected $1 solids, clean; pelk check says: $(cat "$work/check.txt")"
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
        unchanged=$(difference level.png back.png "$BESIDE")
        gt 0.06 "$unchanged" || case_fail "looking back up did not restore the view (difference $unchanged)"
        # A frame simulates at most a tenth of a second: on a loaded machine the
        # spring takes many seconds of wall time to lift the crate, so the view
        # is watched until the crate shows, for up to half a minute.
        wanted=$(awk -v s="$unchanged" 'BEGIN { print (3 * s > 0.06) ? 3 * s : 0.06 }')
        for _ in $(seq 1 15); do
            sleep 2
            shoot carrying.png
            carried=$(difference level.png carrying.png "$BESIDE")
            gt "$carried" "$wanted" && break
        done
        app_button_up 1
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
    sandbox_pause_step_help_and_slow_motion)
        start vostrel
        app_key f # the statistics change with every frame: hidden
        sleep 1
        shoot running.png
        app_key h
        sleep 1.5
        shoot help.png
        app_key h
        help=$(difference running.png help.png "$HELP")
        gt "$help" 0.05 || case_fail "H showed no help panel (difference $help)"
        app_key space
        sleep 1.5
        shoot paused_1.png
        sleep 1
        shoot paused_2.png
        still=$(difference paused_1.png paused_2.png "$WHOLE")
        gt 0.0001 "$still" || case_fail "the paused world moved within a second (difference $still)"
        status=$(difference running.png paused_1.png "$STATUS")
        gt "$status" 0.02 || case_fail "no status line while paused (difference $status)"
        app_key n
        sleep 1.5
        shoot stepped.png
        counted=$(difference paused_2.png stepped.png "$STATUS")
        gt "$counted" 0.001 || case_fail "N did not change the step count on the status line"
        app_key bracketleft
        sleep 1.5
        shoot slower.png
        scaled=$(difference stepped.png slower.png "$STATUS")
        gt "$scaled" 0.001 || case_fail "[ did not show the time scale on the status line"
        app_key space
        end_with_escape
        expect_no_stdout
        ;;
    sandbox_backspace_resets_the_scene)
        start vostrel
        app_key f
        sleep 1
        shoot start.png
        app_key w 2.5
        app_key 2
        sleep 2
        shoot played.png
        app_key BackSpace
        # As long as the program ran before the first picture.
        sleep 4
        shoot reset.png
        played=$(difference start.png played.png "$AHEAD")
        back=$(difference start.png reset.png "$AHEAD")
        echo "start view ahead: after play $played, after Backspace $back"
        gt "$played" 0.05 || case_fail "walking and key 2 changed the view too little ($played)"
        gt "$(awk -v p="$played" 'BEGIN { print p / 4 }')" "$back" ||
            case_fail "Backspace did not bring the start view back ($back vs $played)"
        end_with_escape
        expect_no_stdout
        ;;
    sandbox_f5_and_the_watcher_reload_the_blueprint)
        # A tree like the repository's with a copy of the blueprint to edit.
        tree=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-e2e.XXXXXX")
        mkdir -p "$tree/data/physics" "$tree/build/bin"
        ln -s "$here/../../data/media" "$tree/data/media"
        blueprint=$tree/data/physics/vostrel.xml
        cp "$here/../../data/physics/vostrel.xml" "$blueprint"
        cp "$blueprint" "$tree/original.xml"
        cp "$bin"/plugins.cfg "$bin"/ogre.cfg "$bin"/resources.cfg "$tree/build/bin/"
        xvfb_start 1024x768x24 || case_fail "no X server"
        work=$tree/build/bin
        app_launch "$work" "$bin/vostrel"
        app_wait_window || case_fail "no window"
        sleep 3
        app_key f
        sleep 1
        shoot before.png
        # The crate ahead moved two units to the left, read by F5.
        sed -i "s|x='5' y='0.5' z='12.8'|x='3' y='0.5' z='12.8'|" "$blueprint"
        app_key F5
        sleep 2
        shoot moved.png
        moved=$(difference before.png moved.png "$AHEAD")
        gt "$moved" 0.05 || case_fail "F5 did not show the moved crate (difference $moved)"
        # Half the file, as an editor that stopped writing leaves it: the
        # watcher reads it, the scene stays, the error panel tells why.
        head -c 9000 "$tree/original.xml" >"$blueprint"
        sleep 2.5
        shoot broken.png
        kept=$(difference moved.png broken.png "$AHEAD")
        shown=$(red_fraction broken.png "$ERRORS")
        gt 0.05 "$kept" || case_fail "the running scene changed on a broken file ($kept)"
        gt "$shown" 0.002 || case_fail "no error panel for the broken file (red $shown)"
        # The whole file back, saved by rename: read, the panel gone, the
        # crate back at its place.
        cp "$tree/original.xml" "$blueprint.tmp"
        mv "$blueprint.tmp" "$blueprint"
        sleep 2.5
        shoot restored.png
        back=$(difference before.png restored.png "$AHEAD")
        gone=$(red_fraction restored.png "$ERRORS")
        gt "$(awk -v m="$moved" 'BEGIN { print m / 3 }')" "$back" ||
            case_fail "the restored file did not bring the crate back ($back)"
        gt 0.0002 "$gone" || case_fail "the error panel stayed after a good load (red $gone)"
        expected=$'Error in pelk::BlueprintManager::loadFile: Failed to load XML file: ../../data/physics/vostrel.xml\nError in pelk::BlueprintManager::getBlueprint: Invalid blueprint requested'
        diff <(printf '%s\n' "$expected") "$APP_DIR/stdout" >/dev/null ||
            case_fail "unexpected standard output"
        end_with_escape
        ;;
    variant_b_sandbox_keys)
        # The stencil shadows make frames slow under software rendering:
        # every key gets a few seconds.
        start vostrel_b
        app_key f
        sleep 3
        shoot running.png
        app_key h
        sleep 4
        shoot help.png
        help=$(difference running.png help.png "$HELP")
        gt "$help" 0.05 || case_fail "H showed no help panel (difference $help)"
        app_key h
        sleep 2
        app_key space
        sleep 4
        shoot paused_1.png
        sleep 1
        shoot paused_2.png
        still=$(difference paused_1.png paused_2.png "$WHOLE")
        gt 0.0001 "$still" || case_fail "the paused world moved within a second (difference $still)"
        app_key BackSpace
        sleep 3
        app_key space
        sleep 2
        kill -0 "$APP_PID" 2>/dev/null || case_fail "the program ended"
        end_with_escape
        expect_no_stdout
        ;;
    debug_views_change_the_picture)
        # In a world where nothing moves, each view shows where it should.
        still_tree
        xvfb_start 1024x768x24 || case_fail "no X server"
        app_launch "$work" "$bin/vostrel"
        app_wait_window || case_fail "no window"
        sleep 4
        shoot settled.png
        sleep 1
        shoot still.png
        noise=$(difference settled.png still.png 1024x630+0+0)
        gt 0.002 "$noise" || case_fail "the still world moves (difference $noise)"
        view_key c "$STILL_CONTACTS" "$STILL_TOP_RIGHT"
        view_key j "$STILL_HINGE" "$STILL_CONTACTS"
        view_key b "$STILL_GROUND" "$STILL_SKY"
        view_key g "$STILL_TOP_RIGHT" "$STILL_CONTACTS"
        view_key i "$STILL_BOTTOM_RIGHT" "$STILL_TOP_RIGHT"
        view_key i "$STILL_MIDDLE" "$STILL_SKY"
        end_with_escape
        expect_no_stdout
        ;;
    paused_world_shows_its_contacts)
        # C on a paused world draws the contacts of the state on screen at
        # once, without a step; so does a reset (Backspace) while paused.
        still_tree
        xvfb_start 1024x768x24 || case_fail "no X server"
        app_launch "$work" "$bin/vostrel"
        app_wait_window || case_fail "no window"
        sleep 4
        app_key space
        sleep 1.5
        shoot paused.png
        app_key c
        sleep 1.5
        shoot contacts.png
        shown=$(difference paused.png contacts.png "$STILL_CONTACTS")
        echo "C while paused: $STILL_CONTACTS changed by $shown"
        gt "$shown" 0.02 || case_fail "C drew no contacts on the paused world ($shown)"
        app_key BackSpace
        sleep 3
        shoot reset.png
        again=$(difference paused.png reset.png "$STILL_CONTACTS")
        echo "reset while paused: $STILL_CONTACTS changed by $again"
        gt "$again" 0.02 || case_fail "no contacts after a reset while paused ($again)"
        end_with_escape
        expect_no_stdout
        ;;
    v_records_the_scene)
        # V held down starts one recording (a key acts as it goes down); V
        # again ends it. The video has 30 frames per simulated second: as
        # many as the program wrote, which it tells in the engine's log.
        start vostrel
        shoot before.png
        app_key v 3
        sleep 3
        shoot recording.png
        app_key v
        app_wait_file "$work/recording_1.mp4" 30 || case_fail "no recording_1.mp4"
        sleep 1
        [ ! -e "$work/recording_2.mp4" ] || case_fail "holding V started more than one recording"
        written=$(sed -n 's/.*vostrel: Wrote recording_1.mp4 (\([0-9]*\) frames)/\1/p' "$work/Ogre.log")
        [ -n "$written" ] || case_fail "the log does not tell what was written"
        frames=$(ffprobe -v error -count_frames -select_streams v:0 \
            -show_entries stream=nb_read_frames,width,height,r_frame_rate -of csv=p=0 \
            "$work/recording_1.mp4")
        echo "recorded $written frames; ffprobe: $frames"
        [ "$frames" = "1024,768,30/1,$written" ] ||
            case_fail "ffprobe reads $frames, the program wrote $written frames of 1024x768"
        [ "$written" -ge 15 ] || case_fail "only $written frames in six seconds"
        # REC shows at the top right corner on screen, not in the video.
        marked=$(difference before.png recording.png 330x30+686+4)
        gt "$marked" 0.05 || case_fail "no REC mark on screen (difference $marked)"
        ffmpeg -v error -i "$work/recording_1.mp4" -vframes 1 "$work/video.png" ||
            case_fail "cannot read the video"
        unmarked=$(compare -metric RMSE "$work/before.png[330x30+686+4]" \
            "$work/video.png[330x30+686+4]" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
        echo "REC: on screen $marked, in the video $unmarked"
        gt "$(awk -v m="$marked" 'BEGIN { print m / 3 }')" "$unmarked" ||
            case_fail "the video shows the REC mark ($unmarked against $marked on screen)"
        end_with_escape
        expect_no_stdout
        ;;
    v_without_ffmpeg_says_so)
        # Without ffmpeg on PATH, V puts a message at the top right and
        # nothing else changes: no file, the program goes on.
        still_tree
        mkdir -p "$tree/path"
        ln -s "$(command -v timeout)" "$tree/path/timeout"
        xvfb_start 1024x768x24 || case_fail "no X server"
        app_launch "$work" "$bin/vostrel" PATH="$tree/path"
        app_wait_window || case_fail "no window"
        sleep 4
        shoot still.png
        app_key v
        sleep 2
        shoot message.png
        told=$(difference still.png message.png 600x30+416+4)
        echo "message: top right changed by $told"
        gt "$told" 0.03 || case_fail "no message at the top right (difference $told)"
        rest=$(difference still.png message.png 1024x560+0+60)
        gt 0.002 "$rest" || case_fail "the rest of the picture changed ($rest)"
        grep -q "vostrel: Cannot record: ffmpeg was not found on PATH (install the ffmpeg package)" \
            "$work/Ogre.log" || case_fail "the log does not tell why nothing was recorded"
        [ -z "$(ls "$work"/*.mp4 2>/dev/null)" ] || case_fail "a video was written"
        kill -0 "$APP_PID" 2>/dev/null || case_fail "the program ended"
        end_with_escape
        expect_no_stdout
        ;;
    opens_the_world_given_on_the_command_line)
        # The example world's own start: the player looks down the domino
        # run, not at the shipped scene's hearth.
        start vostrel -- ../../data/physics/examples/dominoes.xml
        shoot dominoes.png
        expect_no_stdout
        kill -0 "$APP_PID" 2>/dev/null || case_fail "the program ended"
        flames=$(flame_fraction dominoes.png)
        gt 0.001 "$flames" || case_fail "the shipped scene's fire shows ($flames)"
        end_with_escape
        ;;
    a_missing_world_shows_why_and_keeps_running)
        start vostrel_b -- no-such-world.xml
        sleep 2
        shoot missing.png
        shown=$(red_fraction missing.png "$ERRORS")
        gt "$shown" 0.002 || case_fail "no error panel for the missing file (red $shown)"
        mouse_steps 40 0 10
        sleep 1
        shoot turned.png
        kill -0 "$APP_PID" 2>/dev/null || case_fail "the program ended"
        expected=$'Error in pelk::BlueprintManager::loadFile: Failed to load XML file: no-such-world.xml\nError in DemoApplication::loadWorld: No blueprint in no-such-world.xml'
        diff <(printf '%s\n' "$expected") "$APP_DIR/stdout" || case_fail "unexpected standard output"
        end_with_escape
        ;;
    building_q_places_three_crates_and_ctrl_s_saves_them)
        building_tree
        app_key f
        sleep 1
        shoot before.png
        for _ in 1 2 3; do
            app_key q
            sleep 1.5
        done
        shoot placed.png
        placed=$(difference before.png placed.png "$WHOLE")
        gt "$placed" 0.02 || case_fail "Q placed nothing to see (difference $placed)"
        app_key ctrl+s
        sleep 2
        shoot saved.png
        [ -f "$blueprint.bak" ] || case_fail "no vostrel.xml.bak kept"
        cmp -s "$blueprint.bak" "$tree/original.xml" || case_fail "the .bak is not the file as it was"
        saved_solids 50
        for name in crate1 crate2 crate3; do
            grep -q "<Solid name='$name'>" "$blueprint" || case_fail "no $name in the saved file"
        done
        end_with_escape
        expect_no_stdout
        ;;
    building_a_placed_crate_undone_is_not_saved)
        building_tree
        app_key q
        sleep 1.5
        app_key ctrl+z
        sleep 1
        app_key ctrl+s
        sleep 2
        shoot saved.png
        saved_solids 47
        ! grep -q "<Solid name='crate1'>" "$blueprint" || case_fail "the undone crate was saved"
        end_with_escape
        expect_no_stdout
        ;;
    building_the_crate_ahead_deleted_and_saved)
        building_tree
        # Down to the crate just ahead, under the cross.
        mouse_steps 0 20 8
        sleep 1
        shoot ahead.png
        app_button_down 3
        sleep 0.3
        app_button_up 3
        sleep 1
        shoot selected.png
        app_key Delete
        sleep 1.5
        shoot deleted.png
        gone=$(difference selected.png deleted.png "$AHEAD")
        gt "$gone" 0.03 || case_fail "the crate ahead is still there (difference $gone)"
        app_key ctrl+s
        sleep 2
        saved_solids 46
        ! grep -q "<Solid name='startCrate'>" "$blueprint" || case_fail "startCrate is still in the file"
        end_with_escape
        expect_no_stdout
        ;;
    help_and_bad_arguments)
        # No window for these: the answer comes before the engine starts.
        tree=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-e2e.XXXXXX")
        (cd "$bin" && ./vostrel --help) >"$tree/help" 2>&1 || case_fail "--help failed"
        head -1 "$tree/help" | grep -qx 'Usage: vostrel \[FILE \[BLUEPRINT\]\]' ||
            case_fail "--help does not start with the usage"
        grep -q '^  F5  ' "$tree/help" || case_fail "--help does not list the keys"
        (cd "$bin" && ./vostrel_b --fullscreen) >"$tree/out" 2>"$tree/err"
        code=$?
        [ "$code" = 2 ] || case_fail "an unknown option ended with $code, not 2"
        [ ! -s "$tree/out" ] || case_fail "an unknown option printed on standard output"
        printf '%s\n' "vostrel_b: unknown option --fullscreen" "Usage: vostrel_b [FILE [BLUEPRINT]]" \
            "Try 'vostrel_b --help' for more." | diff - "$tree/err" ||
            case_fail "unexpected message for an unknown option"
        ;;
    *)
        case_fail "unknown case"
        ;;
esac
