#!/usr/bin/env bash
# The promotional picture end to end: the app, headless, against tools/promo-server on a
# free port of 127.0.0.1 (promo.play), then with that server stopped (offline.play), then
# serving a picture of 2048 x 1536 (large.play).
#
# usage: run.sh TAMORELO PROMO_SERVER SAMPLE_FOLDER SHOTS_DIR
set -euo pipefail
app=$1
server=$2
sample=$3
shots=$4
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
server_pid=""
stop_server() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  server_pid=""
}
cleanup() {
  stop_server
  rm -rf "$work"
}
trap cleanup EXIT

# start_server FOLDER: serves it on a free port; sets server_pid and url.
start_server() {
  "$server" --folder "$1" --port 0 >"$work/server.log" 2>&1 &
  server_pid=$!
  url=""
  for _ in $(seq 100); do
    url=$(sed -n 's/^listening on \(http:[^ ]*\)$/\1/p' "$work/server.log")
    [ -n "$url" ] && return 0
    kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.log"; exit 1; }
    sleep 0.1
  done
  echo "run.sh: the promo server did not start"
  cat "$work/server.log"
  exit 1
}

start_server "$sample"
"$app" --headless --play "$here/promo.play" --ad-server "$url" --shots "$shots/online"
grep -q '^POST /Adimg.php?code=com.tamorelo.kids826 -> 200' "$work/server.log" ||
  { echo "run.sh: the server saw no picture request"; cat "$work/server.log"; exit 1; }

stop_server
"$app" --headless --play "$here/offline.play" --ad-server "$url" --shots "$shots/offline"

# A tablet-sized picture, from a folder of its own.
mkdir "$work/large"
convert -size 2048x1536 gradient:'#ffb347-#7b5ea7' -fill none -stroke white -strokewidth 40 \
  -draw "rectangle 20,20 2027,1515" -draw "line 0,0 2047,1535" -draw "line 2047,0 0,1535" \
  "$work/large/picture.png"
start_server "$work/large"
"$app" --headless --play "$here/large.play" --ad-server "$url" --shots "$shots/large"
