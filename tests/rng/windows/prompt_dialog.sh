#!/usr/bin/env bash
# prompt_dialog.sh PROBE DLL_DIR OUT_DIR SCRIPTS_DIR PLATFORM_TESTS
# The entropy dialog of quelvorlib.dll under Wine on a virtual X display of
# its own, driven by synthetic input: key presses alone and then mouse moves
# alone fill the bar; OK neither clicks nor answers Enter before the bar is
# full; at full strength OK is enabled and has the focus and one beep sounds;
# a click on OK returns the bytes; a quit message ends the prompt with the
# dialog gone and the message kept. Screenshots of the dialog at its start and
# at full strength stay in OUT_DIR beside the probe's log. First, on the same
# display, the window sweep of the entropy sources runs (PLATFORM_TESTS, the
# test program that skips it where no windows can be made).
# Exits 77 (skipped) when no X server can be started here.
set -uo pipefail
probe=$1
dll_dir=$2
out=$3
scripts=$4
platform_tests=$5
log=$out/probe.log
prefix=$out/wineprefix

skip() {
    echo "SKIPPED: $*"
    exit 77
}
fail() {
    echo "FAILED: $*"
    [ -f "$log" ] && sed 's/^/  probe: /' "$log"
    exit 1
}

for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null ||
        skip "$tool is not installed (scripts/build.sh installs xvfb, xdotool and imagemagick)"
done
rm -rf "$out"
mkdir -p "$out"

xvfb_pid=
probe_pid=
cleanup() {
    [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null
    "$scripts/wine-prefix" "$prefix" stop >/dev/null 2>&1
    WINEPREFIX=$prefix wineserver -w 2>/dev/null  # gone before its prefix goes
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$prefix"
}
trap cleanup EXIT

# A display of its own: Xvfb takes a free number and writes it to file 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$out/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
[ -s "$out/display" ] || skip "no X server could be started: $(tail -n 2 "$out/xvfb.log" | tr '\n' ' ')"
export DISPLAY=:$(tr -d '\n' <"$out/display")

# A Wine prefix of its own, started on this display. There is no window
# manager, so Wine draws the frames of its windows itself.
"$scripts/wine-prefix" "$prefix" create || fail "cannot make a Wine prefix"
"$scripts/wine-run" "$prefix" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
    >"$out/reg.log" 2>&1 || fail "cannot set up the Wine prefix: $(cat "$out/reg.log")"

# The window sweep, where there are windows.
"$scripts/wine-run" "$prefix" "$platform_tests" --gtest_filter='WindowSweep.*' >"$out/window-sweep.log" 2>&1 ||
    fail "the window sweep: $(cat "$out/window-sweep.log")"
grep -q '^\[  PASSED  \] 1 test' "$out/window-sweep.log" && ! grep -q 'SKIPPED' "$out/window-sweep.log" ||
    fail "the window sweep did not run: $(cat "$out/window-sweep.log")"

# A quit message ends the prompt at once: the dialog (with a text of its own
# and the range of strength 128) goes, and the message stays for the program.
WINEPATH="Z:$dll_dir" timeout 90 "$scripts/wine-run" "$prefix" "$probe" quit >"$out/quit.log" 2>&1 ||
    fail "the prompt that was sent a quit message: $(cat "$out/quit.log")"
grep -q '^template as specified$' "$out/quit.log" && grep -Eq '^result 0 [0-9A-F]{32} quit 1 dialog 0$' "$out/quit.log" ||
    fail "the prompt that was sent a quit message: $(cat "$out/quit.log")"

WINEPATH="Z:$dll_dir" "$scripts/wine-run" "$prefix" "$probe" >"$log" 2>&1 &
probe_pid=$!

# wait_for PATTERN SECONDS: until a line of the probe's log matches.
wait_for() {
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        grep -q "$1" "$log" && return 0
        kill -0 "$probe_pid" 2>/dev/null || break
        sleep 0.1
    done
    grep -q "$1" "$log"
}
# The last state: "state POSITION OK_ENABLED OK_FOCUSED BEEPS".
state() { grep '^state ' "$log" | tail -n 1; }
position() { state | cut -d' ' -f2; }
full() { [ "$(state | cut -d' ' -f3)" = 1 ]; }
shot() {
    sleep 0.5  # painted
    import -window root -crop "$((right - left + 16))x$((bottom - top + 16))+$((left - 8))+$((top - 8))" \
        "$out/$1" || fail "no screenshot"
    echo "screenshot: $out/$1"
}

wait_for '^dialog ' 90 || fail "no dialog"
read -r _ left top right bottom < <(grep -m 1 '^dialog ' "$log")
read -r _ ok_left ok_top ok_right ok_bottom < <(grep -m 1 '^ok ' "$log")
ok_x=$(((ok_left + ok_right) / 2))
ok_y=$(((ok_top + ok_bottom) / 2))
wait_for '^template' 10 && grep -q '^template as specified$' "$log" || fail "the dialog differs from its template"
wait_for '^state ' 10 || fail "no state"
shot dialog-start.png

# The pointer waits outside the dialog while only keys are typed.
window=$(xdotool search --onlyvisible --classname "$(basename "$probe")" | head -n 1)
[ -n "$window" ] || fail "the dialog has no X window"
xdotool mousemove 5 5
xdotool windowfocus --sync "$window" || fail "cannot focus the dialog"
sleep 0.3

# Keys: two in turn, each press and release well apart (1.5 bits a pair).
type_pairs() {
    local i
    for ((i = 0; i < $1; i++)); do
        xdotool keydown a sleep 0.15 keyup a sleep 0.15 keydown s sleep 0.15 keyup s sleep 0.15
    done
}
# fill_until TARGET ACTION...: ACTION until the bar reaches TARGET (20 times at most).
fill_until() {
    local target=$1
    shift
    for _ in $(seq 20); do
        [ "$(position)" -ge "$target" ] && return 0
        "$@"
    done
    [ "$(position)" -ge "$target" ]
}
start=$(position)
fill_until $((start + 24)) type_pairs 2 || fail "keys moved the bar from $start to $(position) only"
after_keys=$(position)

# Mouse moves over the dialog, a new point each time.
move_around() {
    local i
    for ((i = 0; i < $1; i++)); do
        xdotool mousemove $((left + 20 + (i * 37) % (right - left - 40))) $((top + 30 + (i * 23) % (bottom - top - 50))) \
            sleep 0.15
    done
}
fill_until $((after_keys + 24)) move_around 8 || fail "mouse moves moved the bar from $after_keys to $(position) only"
after_mouse=$(position)

# Before full strength neither a click on OK nor Enter ends the prompt.
xdotool mousemove "$ok_x" "$ok_y" click 1 sleep 0.2 key Return sleep 0.5
kill -0 "$probe_pid" 2>/dev/null && ! grep -q '^result ' "$log" || fail "the prompt ended before full strength"
full && fail "OK enabled at $(position)"

# Both until full strength.
for _ in $(seq 60); do
    full && break
    xdotool keydown a mousemove $((left + 40)) $((top + 60)) sleep 0.15 keyup a mousemove $((left + 80)) $((top + 70)) \
        sleep 0.15 keydown s mousemove $((left + 120)) $((top + 60)) sleep 0.15 keyup s \
        mousemove $((left + 160)) $((top + 70)) sleep 0.15
done
full || fail "not full after typing and moving the mouse"
sleep 0.3
[ "$(state)" = "state 112 1 1 1" ] || fail "at full strength: $(state), not bar 112, OK enabled with the focus, one beep"
early=$(awk '$1 == "state" && $2 < 112 && ($3 != 0 || $5 != 0)' "$log")
[ -z "$early" ] || fail "OK or the beep before full strength: $early"
shot dialog-full.png

xdotool mousemove "$ok_x" "$ok_y" click 1
wait_for '^result ' 20 || fail "OK did not end the prompt"
wait "$probe_pid"
status=$?
probe_pid=
[ "$status" -eq 0 ] || fail "the probe ended with status $status"
grep -Eq '^result 0 [0-9A-F]{64} beeps 1 type 0$' "$log" || fail "unexpected result: $(grep '^result ' "$log")"
grep -q '^result 0 0\{64\} ' "$log" && fail "the bytes are all zero"
echo "passed: keys $start -> $after_keys, mouse -> $after_mouse, full at 112, OK returned the bytes"
exit 0
