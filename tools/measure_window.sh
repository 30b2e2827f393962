#!/usr/bin/env bash
# CPU and memory of the real window under a virtual X server. Each CASE starts the app in a
# window filling a screen of SIZE (1280x800 unless -g; -f: full screen), lets it settle (the
# opening plays and the map comes up), then samples /proc/PID/stat (utime+stime) and
# /proc/PID/status over SECONDS and prints one line: CPU as % of one core (the app's and the
# X server's), VmRSS and VmHWM at the end, VmRSS's shared-memory part (the window surface
# the X server shares) and the thread count. All cases run one after another in the same run on the same server, so
# they compare side by side.
#
# A CASE is NAME=ENV,ENV,... run with those environment settings, e.g.
#   map=                                     the map after the opening, default settings
#   map-renderer=TAMORELO_PRESENT=renderer   the map presented through SDL's renderer
#   still=TAMORELO_ROOT=assets/PlatformTestPkg.so
#                                            a still screen (nothing animating; the stand-in
#                                            host the window tests use, in a build with tests)
#   story=click=220:670                      click there once settled (level 1: the story),
#                                            settle again, then sample
#   l4=reach=4,click=X:Y                     levels 1 to 4 open (written into the fresh data
#                                            folder by a headless run first), then click
#   l4=reach=4,tap=880:470                   the same, clicking at a stage point (1024x768
#                                            units, mapped through the letterbox), so one
#                                            case holds at every screen size
# -t adds the table of the map and each of the seven levels, opened on its button:
#   map= l1=reach=1,tap=110:655 l2=reach=2,tap=330:612 l3=reach=3,tap=612:658
#   l4=reach=4,tap=880:470 l5=reach=5,tap=660:402 l6=reach=6,tap=430:420 l7=reach=7,tap=222:262
# Several -b run each case with each binary in turn (before and after, side by side); the
# case's name then ends in /N, N counting the -b from 1.
#
# usage: tools/measure_window.sh [-s SECONDS=60] [-w SETTLE=14] [-b BINARY=build/app/tamorelo]...
#                                [-o WORK=build/measure_window] [-g SIZE=1280x800] [-f] [-t] [CASE...]
#   e.g. the whole table at 4K: tools/measure_window.sh -s 20 -g 3840x2160 -f -t
set -euo pipefail
secs=60 settle=14 work=build/measure_window size=1280x800 full="" table=""
bins=()
while getopts "s:w:b:o:g:ft" opt; do
  case $opt in
    s) secs=$OPTARG ;; w) settle=$OPTARG ;; b) bins+=("$OPTARG") ;; o) work=$OPTARG ;;
    g) size=$OPTARG ;; f) full=1 ;; t) table=1 ;;
    *) sed -n '2,32p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ -n "$table" ]; then
  set -- "$@" map= l1=reach=1,tap=110:655 l2=reach=2,tap=330:612 l3=reach=3,tap=612:658 \
    l4=reach=4,tap=880:470 l5=reach=5,tap=660:402 l6=reach=6,tap=430:420 l7=reach=7,tap=222:262
fi
[ $# -gt 0 ] || set -- "map="
[ ${#bins[@]} -gt 0 ] || bins=(build/app/tamorelo)
for bin in "${bins[@]}"; do
  [ -x "$bin" ] || { echo "measure_window: no binary at $bin"; exit 1; }
done
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "measure_window: $tool is missing (deps/test-packages.txt)"; exit 1; }
done
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/tests/support/xvfb.sh"

rm -rf "$work"
mkdir -p "$work"
xvfb_pid="" app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
}
trap cleanup EXIT
[[ $size =~ ^[0-9]+x[0-9]+$ ]] || { echo "measure_window: size $size is not WxH"; exit 1; }
start_xvfb "$work" "$size" || exit 1
export DISPLAY=$xvfb_display SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
tick=$(getconf CLK_TCK)

# utime+stime of a process, in clock ticks.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
status() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }
# A stage point (1024x768) in window pixels, placed as the window letterboxes the stage.
stage_to_window() {
  awk -v p="$1" -v s="$size" 'BEGIN {
    split(p, a, ":"); split(s, o, "x")
    k = o[1] / 1024 < o[2] / 768 ? o[1] / 1024 : o[2] / 768
    w = int(1024 * k + 0.5); h = int(768 * k + 0.5)
    printf "%d:%d\n", int((o[1] - w) / 2) + a[1] * k, int((o[2] - h) / 2) + a[2] * k
  }'
}

printf '%-16s %8s %8s %9s %9s %9s %8s\n' case "cpu_%" "xvfb_%" "rss_MB" "hwm_MB" "shm_MB" threads
for spec in "$@"; do
  for b in "${!bins[@]}"; do
    bin=${bins[$b]}
    name=${spec%%=*} envs=${spec#*=}
    [ "$name" = "$spec" ] && envs=""
    [ ${#bins[@]} -gt 1 ] && name="$name/$((b + 1))"
    mkdir -p "$work/$name/data"
    # Level 1 open, as on a first start; a fresh data folder so no run depends on another.
    IFS=, read -r -a items <<<"$envs"
    envlist=() clicks=() reach=""
    for item in ${items[@]+"${items[@]}"}; do
      case $item in
        click=*) clicks+=("${item#click=}") ;;
        tap=*) clicks+=("$(stage_to_window "${item#tap=}")") ;;
        reach=*) reach=${item#reach=} ;;
        *) envlist+=("$item") ;;
      esac
    done
    if [ -n "${reach:-}" ]; then
      printf 'store tamoreloT826SC TextPass %s\n' "$reach" >"$work/$name/reach.play"
      "$bin" --headless --play "$work/$name/reach.play" --data-dir "$work/$name/data" \
        >"$work/$name/reach.log" 2>&1 || { echo "measure_window: $name could not open level $reach"; exit 1; }
      reach=""
    fi
    if [ -n "$full" ]; then place=(--fullscreen); else place=(--window "$size"); fi
    env ${envlist[@]+"${envlist[@]}"} "$bin" "${place[@]}" --data-dir "$work/$name/data" \
      --seed 1 >"$work/$name/app.log" 2>&1 &
    app_pid=$!
    sleep "$settle"
    for c in ${clicks[@]+"${clicks[@]}"}; do
      win=$(xdotool search --name '^Tamorelo$' 2>/dev/null | head -n 1 || true)
      [ -n "$win" ] || { echo "measure_window: $name has no window to click"; exit 1; }
      xdotool mousemove --window "$win" "${c%%:*}" "${c#*:}" click 1
      sleep "$settle"
    done
    kill -0 "$app_pid" 2>/dev/null || { echo "measure_window: $name ended early"; tail "$work/$name/app.log"; exit 1; }
    a0=$(cpu_ticks "$app_pid") x0=$(cpu_ticks "$xvfb_pid") t0=$(date +%s.%N)
    sleep "$secs"
    a1=$(cpu_ticks "$app_pid") x1=$(cpu_ticks "$xvfb_pid") t1=$(date +%s.%N)
    rss=$(status "$app_pid" VmRSS) hwm=$(status "$app_pid" VmHWM) thr=$(status "$app_pid" Threads)
    shm=$(status "$app_pid" RssShmem)
    cp "/proc/$app_pid/smaps_rollup" "$work/$name/smaps_rollup" 2>/dev/null || true
    cp "/proc/$app_pid/smaps" "$work/$name/smaps" 2>/dev/null || true
    kill -TERM "$app_pid"; wait "$app_pid" || true; app_pid=""
    awk -v n="$name" -v a=$((a1 - a0)) -v x=$((x1 - x0)) -v t0="$t0" -v t1="$t1" -v hz="$tick" \
        -v r="$rss" -v h="$hwm" -v sh="${shm:-0}" -v th="$thr" 'BEGIN {
      s = t1 - t0
      printf "%-16s %8.1f %8.1f %9.1f %9.1f %9.1f %8d\n", n, 100 * a / hz / s, 100 * x / hz / s, r / 1024, h / 1024, sh / 1024, th
    }'
  done
done
