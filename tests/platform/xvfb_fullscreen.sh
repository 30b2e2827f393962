#!/usr/bin/env bash
# The real window under a virtual X server of another shape than the stage (1280x720):
# F11 and --fullscreen fill the screen with the stage letterboxed (bars left and right) and
# clicks still land where they point; F11 again gives the window back. Each launch without
# --seed logs a seed of its own; with --seed it logs that one.
#
# With "nowm" there is no window manager to grant full screen (a bare X server, a kiosk):
# the app fills the screen itself, and gives the window back the same.
# Either way, a window opened without --window fits the screen, in the stage's shape.
#
# usage: xvfb_fullscreen.sh BINARY ROOT_PACKAGE WORK_DIR [nowm]
set -euo pipefail

bin=$1
root=$2
work=$3
wm=${4:-openbox}

for tool in Xvfb xdotool import identify openbox xprop; do
  command -v "$tool" >/dev/null || { echo "xvfb_fullscreen: $tool is missing (deps/test-packages.txt)"; exit 1; }
done

rm -rf "$work"
mkdir -p "$work"
xvfb_pid=""
wm_pid=""
app_pid=""
stop_app() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill -TERM "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  app_pid=""
}
cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill -KILL "$app_pid" 2>/dev/null || true; fi
  if [ -n "$wm_pid" ] && kill -0 "$wm_pid" 2>/dev/null; then
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT
fail() {
  echo "xvfb_fullscreen: $*"
  for f in "$work"/app*.log "$work"/xvfb.log "$work"/wm.log; do
    [ -s "$f" ] && { echo "--- $f"; tail -n 40 "$f"; }
  done
  exit 1
}

source "$(cd "$(dirname "$0")/.." && pwd)/support/xvfb.sh"
start_xvfb "$work" 1280x720 || fail "no virtual X server"
export DISPLAY=$xvfb_display
export SDL_AUDIODRIVER=dummy
export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
export XDG_DATA_HOME="$work/xdg"
# Full screen is the window manager's to grant, as on any desktop.
if [ "$wm" != nowm ]; then
  echo '<openbox_config xmlns="http://openbox.org/3.4/rc"/>' >"$work/openbox.xml"
  openbox --sm-disable --config-file "$work/openbox.xml" >"$work/wm.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm_pid" 2>/dev/null || fail "the window manager did not start"
    sleep 0.1
  done
fi
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")" && pwd)/lsan_window.supp"

win=""
# Starts the app (extra options in "$@"), logging to app-$1.log, and finds its window.
launch() {
  local name=$1
  shift
  "$bin" --root "$root" --data-dir "$work/data-$name" "$@" >"$work/app-$name.log" 2>&1 &
  app_pid=$!
  win=""
  for _ in $(seq 150); do
    win=$(xdotool search --name '^Tamorelo$' 2>/dev/null | head -n 1 || true)
    [ -n "$win" ] && break
    kill -0 "$app_pid" 2>/dev/null || fail "$name: the app ended before it showed a window"
    sleep 0.1
  done
  [ -n "$win" ] || fail "$name: no window appeared"
}

size() { xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p'; }
wait_for_size() {
  local want=$1 got=""
  for _ in $(seq 50); do
    got=$(size)
    [ "$got" = "$want" ] && return 0
    sleep 0.1
  done
  fail "the window is $got, wanted $want"
}
pixel() { identify -format "%[pixel:p{$2,$3}]" "$1" | sed 's/ //g'; }
# Waits until one capture shows every "X Y COLOUR" given (the window may show an old
# layout for a moment after a switch); gives up after ~10 s.
wait_for_pixels() {
  local name=$1 got="" ok x y want have spec
  shift
  for _ in $(seq 50); do
    import -window "$win" "$work/$name.png" 2>>"$work/import.log" || true
    if [ -s "$work/$name.png" ]; then
      ok=1
      for spec in "$@"; do
        read -r x y want <<<"$spec"
        have=$(pixel "$work/$name.png" "$x" "$y")
        got="($x,$y) is $have, wanted $want"
        [ "$have" = "$want" ] || { ok=0; break; }
      done
      [ "$ok" = 1 ] && return 0
    fi
    sleep 0.2
  done
  fail "$name: pixel $got"
}
logged_seed() {
  local log=$1 seed=""
  for _ in $(seq 50); do
    seed=$(sed -n 's/.*random seed \([0-9][0-9]*\).*/\1/p' "$log" | head -n 1)
    [ -n "$seed" ] && { echo "$seed"; return 0; }
    sleep 0.1
  done
  return 1
}

blue="srgb(34,85,170)"     # the test host's background
orange="srgb(221,136,34)"  # its background once the button is tapped
black="srgb(0,0,0)"

# In a 900x600 window, F11: the screen's 1280x720 takes the stage at 960x720 (scale 0.9375)
# from x 160, with black bars on both sides.
launch windowed --window 900x600
wait_for_size 900x600
wait_for_pixels window "81 156 $blue" "10 300 $black"
xdotool key --window "$win" F11
wait_for_size 1280x720
# Stage (40, 200) is screen (197.5, 187.5); the bars are 160 wide.
wait_for_pixels full "198 188 $blue" "80 360 $black" "1200 360 $black" "1110 715 $blue"
# The button at the stage's centre (512, 384) is at screen (640, 360); a click on the bar
# beside it reaches nothing.
xdotool mousemove --window "$win" 60 360 click 1
sleep 0.5
[ ! -f "$work/data-windowed/PlatformTest.store" ] || fail "a click on the bar reached the stage"
xdotool mousemove --window "$win" 640 360 click 1
wait_for_pixels full_tapped "198 188 $orange" "80 360 $black"
[ -f "$work/data-windowed/PlatformTest.store" ] || fail "the click in full screen did not reach the button"
# F11 again: the window as it was, letterboxed as before.
xdotool key --window "$win" F11
wait_for_size 900x600
wait_for_pixels window_again "81 156 $orange" "10 300 $black" "890 300 $black"
seed1=$(logged_seed "$work/app-windowed.log") || fail "the windowed run logged no seed"
stop_app

# Without --window: the design size (1024x768, with a title bar) does not fit a 720-high
# screen; the window takes the stage's shape at a size that does, title bar and all.
launch default
for _ in $(seq 50); do
  geo=$(size)
  [ -n "$geo" ] && [ "${geo%x*}" -gt 100 ] && break
  sleep 0.1
done
w=${geo%x*}
h=${geo#*x}
[ "$h" -le 680 ] || fail "the first window is $geo, too high for a 1280x720 screen with a title bar"
[ $((w * 3 - h * 4)) -le 4 ] && [ $((h * 4 - w * 3)) -le 4 ] || fail "the first window is $geo, not the stage's shape"
stop_app

# --fullscreen starts that way.
launch fullscreen --fullscreen
wait_for_size 1280x720
wait_for_pixels started_full "198 188 $blue" "80 360 $black" "1200 360 $black"
seed2=$(logged_seed "$work/app-fullscreen.log") || fail "the full-screen run logged no seed"
stop_app
[ "$seed1" != "$seed2" ] || fail "two launches without --seed both had seed $seed1"

launch seeded --seed 42
seed3=$(logged_seed "$work/app-seeded.log") || fail "the seeded run logged no seed"
stop_app
[ "$seed3" = 42 ] || fail "--seed 42 ran with seed $seed3"

echo "xvfb_fullscreen ($wm): ok (F11 and --fullscreen letterboxed at 1280x720, clicks mapped; first window $geo; seeds $seed1, $seed2, 42)"
