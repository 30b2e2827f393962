#!/usr/bin/env bash
# The promotional picture end to end: the app, headless, against tools/promo-server on a
# free port of 127.0.0.1 (promo.play), then with that server stopped (offline.play).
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
cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

"$server" --folder "$sample" --port 0 >"$work/server.log" 2>&1 &
server_pid=$!
url=""
for _ in $(seq 100); do
  url=$(sed -n 's/^listening on \(http:[^ ]*\)$/\1/p' "$work/server.log")
  [ -n "$url" ] && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.log"; exit 1; }
  sleep 0.1
done
[ -n "$url" ] || { echo "run.sh: the promo server did not start"; cat "$work/server.log"; exit 1; }

"$app" --headless --play "$here/promo.play" --ad-server "$url" --shots "$shots/online"
grep -q '^POST /Adimg.php?code=com.tamorelo.kids826 -> 200' "$work/server.log" ||
  { echo "run.sh: the server saw no picture request"; cat "$work/server.log"; exit 1; }

kill "$server_pid"
wait "$server_pid" 2>/dev/null || true
server_pid=""
"$app" --headless --play "$here/offline.play" --ad-server "$url" --shots "$shots/offline"
