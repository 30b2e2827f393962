#!/usr/bin/env bash
# Starts the app again and again while another process keeps swapping a planted shared object
# (with a constructor that leaves a mark) in and out of the place of a file every start loads
# (host.so; or a library of lib/ under a module started as the root). A start either loads
# the file as the build made it or refuses it; the planted code never runs. Bounded by a
# count of starts and by time; prints the figures.
#
# usage: racing_start_test.sh APP_DIR PLANTED_SO [STARTS] [SECONDS] [FILE] [ROOT]
set -euo pipefail
app=$(cd "$1" && pwd)
planted=$2
starts=${3:-150}
seconds=${4:-90}
file=${5:-host.so}
root=${6:-host.so}

# A copy of the app folder made of hard links, in the build tree (the same file system), so
# that the swaps touch nothing the other tests use.
work=$(mktemp -d "$(dirname "$app")/racing-start.XXXXXX")
swapper=""
cleanup() {
  if [ -n "$swapper" ]; then kill "$swapper" 2>/dev/null || true; wait "$swapper" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cp -al "$app" "$work/app"
cp "$planted" "$work/planted.so"
ln "$work/app/$file" "$work/real.so"
printf 'wait 100\n' >"$work/start.play"

python3 - "$work" "$file" <<'PY' &
import os, sys, time
work = sys.argv[1]
target = os.path.join(work, "app", sys.argv[2])
end = time.monotonic() + 600
while time.monotonic() < end and os.path.exists(os.path.join(work, "start.play")):
    for source, tmp in (("planted.so", "p.tmp"), ("real.so", "r.tmp")):
        tmp = os.path.join(work, tmp)
        try:
            os.link(os.path.join(work, source), tmp)
            os.replace(tmp, target)
        except OSError:
            pass
PY
swapper=$!

ran=0 loaded=0 refused=0 tried=0
until=$((SECONDS + seconds))
while [ "$tried" -lt "$starts" ] && [ "$SECONDS" -lt "$until" ]; do
  tried=$((tried + 1))
  rm -f "$work/mark"
  if TAMORELO_PLANTED_MARK="$work/mark" "$work/app/tamorelo" --headless --play "$work/start.play" \
       --root "$root" --data-dir "$work/data" >"$work/start.log" 2>&1; then
    loaded=$((loaded + 1))
  else
    refused=$((refused + 1))
  fi
  [ -e "$work/mark" ] && ran=$((ran + 1))
done
echo "racing_start_test: $tried racing starts: $file loaded in $loaded, refused in $refused, planted code ran in $ran"
[ "$tried" -ge 20 ] || { echo "FAIL: only $tried starts in ${seconds}s"; exit 1; }
[ "$loaded" -gt 0 ] && [ "$refused" -gt 0 ] || { echo "FAIL: the swaps did not race the starts"; exit 1; }
[ "$ran" -eq 0 ] || { echo "FAIL: the planted constructor ran"; exit 1; }
