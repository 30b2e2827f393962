#!/usr/bin/env bash
# Makes the screenshots of the README and the AppStream metainfo from headless play: the
# shots that three play scripts of tests/play take, scaled to 640x480 with a 128-colour
# palette (ImageMagick) to stay small.
#   docs/shots/make.sh [BINARY]     (default build/app/tamorelo)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=${1:-build/app/tamorelo}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# name  play script  its shot
while read -r name script shot; do
  SDL_AUDIODRIVER=dummy "$bin" --headless --play "tests/play/$script.play" \
    --shots "$scratch/$script" >"$scratch/$script.log" 2>&1 || { cat "$scratch/$script.log"; exit 1; }
  convert "$scratch/$script/$shot.png" -resize 640x480 -colors 128 -strip "PNG8:docs/shots/$name.png"
  echo "docs/shots/$name.png: $(stat -c %s "docs/shots/$name.png") bytes"
done <<'LIST'
map tour map
match module3 scene1_right
stars module7 dive
LIST
