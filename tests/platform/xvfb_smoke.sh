#!/usr/bin/env bash
# The real binary in a real window under a virtual X server: it draws the stage
# letterboxed, a click reaches the package through the window's input path, the window
# then shows exactly what a full redraw of the new scene shows (its redraw is damage-only),
# a drag sends only the changed rectangles to their place in the letterboxed window, and
# SIGTERM ends it cleanly with exit 0. Xvfb is stopped however the test ends.
#
# usage: xvfb_smoke.sh BINARY ROOT_PACKAGE WORK_DIR
set -euo pipefail

bin=$1
root=$2
work=$3

for tool in Xvfb xdotool import identify convert compare; do
  command -v "$tool" >/dev/null || { echo "xvfb_smoke: $tool is missing (deps/test-packages.txt)"; exit 1; }
done

rm -rf "$work"
mkdir -p "$work"
xvfb_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill -KILL "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT
fail() {
  echo "xvfb_smoke: $*"
  for f in "$work"/app.log "$work"/xvfb.log; do
    [ -s "$f" ] && { echo "--- $f"; tail -n 40 "$f"; }
  done
  exit 1
}

source "$(cd "$(dirname "$0")/.." && pwd)/support/xvfb.sh"
start_xvfb "$work" 1024x768 || fail "no virtual X server"
export DISPLAY=$xvfb_display
export SDL_AUDIODRIVER=dummy
# Where SDL's renderer draws (TAMORELO_PRESENT=renderer), its own software one: Mesa's
# software GL keeps allocations until exit that the leak checker cannot trace (they come
# from generated code), and our drawing is the same.
export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
export XDG_DATA_HOME="$work/xdg"
# The session bus library keeps its state until exit; every other leak still fails the test.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")" && pwd)/lsan_window.supp"

# A 900x600 window: the 1024x768 stage is scaled by 600/768 to 800x600 with 50-pixel bars
# on the left and right. The address sanitizer holds freed memory back; the C library hands
# it straight out again, and the redraw must cope with a new scene in the old one's memory,
# so the app runs with freed memory reused at once, as it is outside the sanitizer.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0:thread_local_quarantine_size_kb=0" \
  "$bin" --root "$root" --window 900x600 --data-dir "$work/data" >"$work/app.log" 2>&1 &
app_pid=$!

win=""
for _ in $(seq 150); do
  win=$(xdotool search --name '^Tamorelo$' 2>/dev/null | head -n 1 || true)
  [ -n "$win" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "the app ended before it showed a window"
  sleep 0.1
done
[ -n "$win" ] || fail "no window appeared"

# Colour at window pixel (x, y) of a capture, as "srgb(r,g,b)".
pixel() { identify -format "%[pixel:p{$2,$3}]" "$1" | sed 's/ //g'; }
# Waits until the window shows `want` at (x, y); gives up after ~10 s.
wait_for_pixel() {
  local name=$1 x=$2 y=$3 want=$4 got=""
  for _ in $(seq 50); do
    import -window "$win" "$work/$name.png" 2>>"$work/import.log" || true
    if [ -s "$work/$name.png" ]; then
      got=$(pixel "$work/$name.png" "$x" "$y")
      [ "$got" = "$want" ] && return 0
    fi
    sleep 0.2
  done
  fail "$name: pixel ($x,$y) is $got, wanted $want"
}

# The stage background (#2255AA) at stage (40, 200) = window (81, 156).
wait_for_pixel before 81 156 "srgb(34,85,170)"
colours=$(identify -format '%k' "$work/before.png")
[ "$colours" -gt 1 ] || fail "the window is blank ($colours colour)"
bar=$(pixel "$work/before.png" 10 300)
[ "$bar" = "srgb(0,0,0)" ] || fail "the letterbox bar is $bar, not black"

# Click the centre of Button_mc (stage 512, 384 = window 450, 300): the package goes to its
# "tapped" frame, whose background is #DD8822.
xdotool mousemove --window "$win" 450 300 click 1
wait_for_pixel after 81 156 "srgb(221,136,34)"
[ -f "$work/data/PlatformTest.store" ] || fail "the tap did not reach the package (no store written)"

# The new scene (same-sized backgrounds swapped, a redraw of only what changed) against a
# full redraw of the same state: the package headless, tapped, drawn for the same window.
sleep 0.5  # the chime's end and the frames after the tap have been drawn
import -window "$win" "$work/after_tap.png" 2>>"$work/import.log" || fail "cannot capture the window"
cat >"$work/after_tap.play" <<'PLAY'
tap Button_mc
frames 5
shot tapped
PLAY
"$bin" --headless --play "$work/after_tap.play" --root "$root" --window 900x600 --check-redraw \
  --shots "$work/full" >"$work/full.log" 2>&1 || { cat "$work/full.log"; fail "the headless redraw failed"; }
convert "$work/after_tap.png" -crop 800x600+50+0 +repage "$work/after_tap_stage.png"
differ=$(compare -metric AE "$work/after_tap_stage.png" "$work/full/tapped.png" "$work/after_tap_diff.png" 2>&1 || true)
[ "$differ" = "0" ] || fail "after the scene change the window differs from a full redraw in $differ pixels (see $work/after_tap_stage.png, $work/full/tapped.png, $work/after_tap_diff.png)"

# Only what changed reaches the window: drag the ball (stage 150, 300) to stage (640, 448) =
# window (550, 350), so two small rectangles inside the letterboxed stage are redrawn and
# sent, and the whole window, bars included, must match the full redraw placed in the bars.
xdotool mousemove --window "$win" 167 234 mousedown 1 sleep 0.1 mousemove --window "$win" 400 300 \
  sleep 0.1 mousemove --window "$win" 550 350 sleep 0.1 mouseup 1
sleep 0.5
import -window "$win" "$work/after_drag.png" 2>>"$work/import.log" || fail "cannot capture the window"
cat >"$work/after_drag.play" <<'PLAY'
tap Button_mc
frames 5
drag Drag_mc to 640 448
frames 5
shot dragged
PLAY
"$bin" --headless --play "$work/after_drag.play" --root "$root" --window 900x600 --check-redraw \
  --shots "$work/full" >"$work/full.log" 2>&1 || { cat "$work/full.log"; fail "the headless redraw failed"; }
convert -size 900x600 xc:black "$work/full/dragged.png" -geometry +50+0 -composite "$work/dragged_window.png"
differ=$(compare -metric AE "$work/after_drag.png" "$work/dragged_window.png" "$work/after_drag_diff.png" 2>&1 || true)
[ "$differ" = "0" ] || fail "after the drag the window differs from a full redraw in $differ pixels (see $work/after_drag.png, $work/dragged_window.png, $work/after_drag_diff.png)"

kill -TERM "$app_pid"
code=0
wait "$app_pid" || code=$?
app_pid=""
[ "$code" -eq 0 ] || fail "the app ended with $code on SIGTERM, not 0"
echo "xvfb_smoke: ok ($colours colours, letterboxed, click delivered, new scene and a drag as a full redraw, clean exit)"
