#!/usr/bin/env bash
# The real Sondrel window on Xvfb under a real window manager (openbox), measured with xdotool
# and xprop: the frame with its title bar lies on the screen, the window resizes, the minimised
# start holds, and a second copy opens beside the first.
#   window_on_screen.sh <Sondrel> <sondrel_sample_data> <width>x<height> <Qt scale factor>
# Exits 77 (skipped) when Xvfb, openbox, xdotool or xprop are missing.
set -euo pipefail
sondrel=$1 samples=$2 screen=$3 scale=$4
source "$(dirname "$0")/x_session.sh" "$screen" xdotool xwininfo

"$samples" "$work/ship/" 1 >"$work/samples.log" 2>&1

start_sondrel() {  # <log name>
    QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale ZYLSHIP=$work/ship/ SONDREL_UNATTENDED=1 \
        SONDREL_LOCK=$work/Sondrel.lock "$sondrel" >"$work/$1.log" 2>&1 &
    pids+=($!)
}
windows() { xdotool search --name '^Sondrel - v' 2>/dev/null || true; }
count_windows() { [ "$(windows | wc -l)" -ge "$1" ]; }
wm_state() { xprop -id "$1" WM_STATE | sed -n 's/.*window state: //p'; }
iconic() { [ "$(wm_state "$1")" = Iconic ]; }
normal() { [ "$(wm_state "$1")" = Normal ]; }
# The frame: left, right, top, bottom extents of the window manager's decoration.
extents() { xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' '; }
has_extents() { [ -n "$(extents "$1")" ]; }
# The window's inside on the root window, as X, Y, WIDTH and HEIGHT (xdotool getwindowgeometry
# adds the frame's offset once more under a reparenting window manager).
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {print "X=" $4} /Absolute upper-left Y/ \
        {print "Y=" $4} /^ +Width:/ {print "WIDTH=" $2} /^ +Height:/ {print "HEIGHT=" $2}'
}

start_sondrel first
wait_for count_windows 1 || fail "no Sondrel window appeared"
window=$(windows | head -n 1)
# The minimised start holds: the window manager shows it iconic and hidden.
wait_for iconic "$window" || fail "the window did not stay minimised (WM_STATE $(wm_state "$window"))"
xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN || fail "not _NET_WM_STATE_HIDDEN"
# Still minimised a while later: nothing maps it again by itself.
sleep_until_later() { ! normal "$window" && [ $SECONDS -ge $((start + 3)) ]; }
start=$SECONDS
wait_for sleep_until_later || fail "the minimised window was restored without the operator"

# Restored as the operator would from the task bar.
xdotool windowactivate "$window" 2>/dev/null || xdotool windowmap "$window"
wait_for normal "$window" || fail "the window could not be restored"
wait_for has_extents "$window" || fail "openbox gave the window no frame"
IFS=, read -r left right top bottom < <(extents "$window")
read -r screen_width screen_height < <(echo "${screen/x/ }")
# Read until the window manager has restored it (openbox animates the restore).
frame_on_screen() {
    eval "$(geometry "$window")"
    frame_left=$((X - left)) frame_top=$((Y - top))
    frame_right=$((X + WIDTH + right)) frame_bottom=$((Y + HEIGHT + bottom))
    [ "$frame_left" -ge 0 ] && [ "$frame_top" -ge 0 ] && [ "$frame_right" -le "$screen_width" ] &&
        [ "$frame_bottom" -le "$screen_height" ]
}
wait_for frame_on_screen ||
    fail "the frame is not wholly on the screen: $frame_left,$frame_top to $frame_right,$frame_bottom"
echo "window ${WIDTH}x${HEIGHT} at $X,$Y; frame $frame_left,$frame_top to $frame_right,$frame_bottom on $screen"
first_x=$X

# The window resizes: larger and smaller, and the size reads back.
resized_to() { eval "$(geometry "$window")"; [ "$WIDTH" -eq "$1" ] && [ "$HEIGHT" -eq "$2" ]; }
smaller_w=$((WIDTH - 40)) smaller_h=$((HEIGHT - 40))
xdotool windowsize "$window" "$smaller_w" "$smaller_h"
wait_for resized_to "$smaller_w" "$smaller_h" || fail "the window did not resize to ${smaller_w}x${smaller_h}"
xdotool windowsize "$window" $((smaller_w + 30)) $((smaller_h + 20))
wait_for resized_to $((smaller_w + 30)) $((smaller_h + 20)) || fail "the window did not grow again"

# A second copy opens beside the first.
start_sondrel second
wait_for count_windows 2 || fail "the second copy's window did not appear"
second=$(windows | grep -vx "$window" | head -n 1)
wait_for iconic "$second" || fail "the second copy did not start minimised"
xdotool windowactivate "$second" 2>/dev/null || xdotool windowmap "$second"
wait_for normal "$second" || fail "the second window could not be restored"
wait_for has_extents "$second" || fail "openbox gave the second window no frame"
# Read until the window manager has placed it (a reading just after the map may see it moving).
second_on_screen() {
    eval "$(geometry "$second")"
    [ $((Y - top)) -ge 0 ] && [ $((Y + HEIGHT + bottom)) -le "$screen_height" ] &&
        [ $((X + WIDTH + right)) -le "$screen_width" ] && [ "$X" -ne "$first_x" ]
}
wait_for second_on_screen ||
    fail "the second window is not beside the first with its frame on the screen ($X,$Y)"
echo "second window ${WIDTH}x${HEIGHT} at $X,$Y"
echo "PASSED"
