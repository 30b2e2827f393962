#!/usr/bin/env bash
# The real window under a virtual X server, on the real clock and mixer, fed random xdotool
# input (clicks, drags, moves, Escape, resizes) with all levels open. Every SAMPLE seconds it
# notes the app's resident memory and open file descriptors; at the end it prints the first
# and last figures and fails when the app died or either kept growing.
#
# usage: tools/window_soak.sh [SECONDS=180] [BINARY=build/app/tamorelo] [WORK=build/window_soak]
set -euo pipefail
secs=${1:-180}
bin=${2:-build/app/tamorelo}
work=${3:-build/window_soak}
sample=10

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "window_soak: $tool is missing (deps/test-packages.txt)"; exit 1; }
done
rm -rf "$work"
mkdir -p "$work/data"
xvfb_pid="" app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
}
trap cleanup EXIT

source "$(cd "$(dirname "$0")/.." && pwd)/tests/support/xvfb.sh"
start_xvfb "$work" 1600x1200 || exit 1
export DISPLAY=$xvfb_display
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} SDL_RENDER_DRIVER=software

# All levels open: preset the progress store through a one-line play script.
printf 'store tamoreloT826SC TextPass 8\n' >"$work/preset.play"
"$bin" --headless --play "$work/preset.play" --data-dir "$work/data" >/dev/null

"$bin" --window 1024x768 --data-dir "$work/data" >"$work/app.log" 2>&1 &
app_pid=$!
win=""
for _ in $(seq 150); do
  win=$(xdotool search --name '^Tamorelo$' 2>/dev/null | head -n 1 || true)
  [ -n "$win" ] && break
  kill -0 "$app_pid" 2>/dev/null || { echo "window_soak: the app ended at start"; tail "$work/app.log"; exit 1; }
  sleep 0.1
done
[ -n "$win" ] || { echo "window_soak: no window"; exit 1; }

rss() { awk '/VmRSS/ {print $2}' "/proc/$app_pid/status"; }
fds() { ls "/proc/$app_pid/fd" | wc -l; }
echo "t_s rss_kb fds" >"$work/figures.txt"
start=$(date +%s) next=0 events=0 w=1024 h=768
RANDOM=${SEED:-1}
while :; do
  now=$(( $(date +%s) - start ))
  [ "$now" -ge "$secs" ] && break
  kill -0 "$app_pid" 2>/dev/null || { echo "window_soak: the app died after ${now}s"; tail -n 40 "$work/app.log"; exit 1; }
  if [ "$now" -ge "$next" ]; then
    echo "$now $(rss) $(fds)" >>"$work/figures.txt"
    next=$(( next + sample ))
  fi
  x=$(( RANDOM % w )) y=$(( RANDOM % h ))
  case $(( RANDOM % 20 )) in
    0) w=$(( 300 + RANDOM % 1200 )) h=$(( 240 + RANDOM % 900 ))
       xdotool windowsize "$win" "$w" "$h" 2>/dev/null || true ;;
    1) xdotool mousemove --window "$win" "$x" "$y" mousedown 1 \
         mousemove --window "$win" $(( RANDOM % w )) $(( RANDOM % h )) mouseup 1 2>/dev/null || true ;;
    2) xdotool mousemove --window "$win" "$x" "$y" 2>/dev/null || true ;;
    *) xdotool mousemove --window "$win" "$x" "$y" click 1 2>/dev/null || true ;;
  esac
  events=$(( events + 1 ))
  sleep 0.05
done
echo "$secs $(rss) $(fds)" >>"$work/figures.txt"
kill -TERM "$app_pid"; wait "$app_pid" || true; app_pid=""

read -r _ rss0 fd0 < <(sed -n 3p "$work/figures.txt")  # after the opening has settled
read -r _ rss1 fd1 < <(tail -n 1 "$work/figures.txt")
echo "window_soak: ${events} input events in ${secs}s; RSS ${rss0} -> ${rss1} kB, fds ${fd0} -> ${fd1}"
cat "$work/figures.txt"
# Flat: fds unchanged, memory within a quarter of where it stood once warm.
[ "$fd1" -le $(( fd0 + 2 )) ] || { echo "window_soak: file descriptors grew"; exit 1; }
[ "$rss1" -le $(( rss0 + rss0 / 4 )) ] || { echo "window_soak: memory grew"; exit 1; }
