#!/usr/bin/env bash
# Children through the whole app, over several starts of it:
#  1. the upgrade: a data folder as the build before children left it (its progress store,
#     both copies) becomes the first child's, in place, with nothing lost; a parent names
#     her and adds a second child;
#  2. the second child finishes a level, and the app is killed (SIGKILL) while it plays on;
#  3. the next start asks who plays, and each child finds their own levels.
# The kill waits for the script's own mark (a screenshot written after the progress was
# kept), never for a time.
#
# usage: children_test.sh TAMORELO FIXTURE_DIR
set -euo pipefail
app=$1
fixture=$2
work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
data=$work/data
mkdir -p "$data" "$work/shots"
cp "$fixture"/tamoreloT826SC.store "$fixture"/tamoreloT826SC.store.prev "$data"/
before=$(cat "$data"/tamoreloT826SC.store* | sha256sum)
export SDL_AUDIODRIVER=dummy

cat >"$work/upgrade.play" <<'EOF'
wait until host.Cover_mc.visible == false within 8000
frames 3
expect host.childCount == 1
expect host.Picker_mc.exists == false
expect host.NowLevel == 5
press host.Corner_btn
wait 2100
release host.Corner_btn
tap host.Gate_mc.*[Value=host.gateWanted]
tap host.Gate_mc.*[Value=host.gateWanted]
tap host.Gate_mc.*[Value=host.gateWanted]
tap host.ParentCorner_mc.Rename_btn
type "Mia"
tap host.NameEntry_mc.Ok_btn
tap host.ParentCorner_mc.AddChild_btn
type "Leo"
tap host.NameEntry_mc.Picture3_btn
tap host.NameEntry_mc.Ok_btn
expect host.childCount == 2
tap host.ParentCorner_mc.Close_btn
expect store.tamoreloT826SC.TextPass == 5
expect store.tamoreloChildren.nextId == 3
EOF
"$app" --headless --play "$work/upgrade.play" --data-dir "$data"
# The first child's progress stays where it lay, as it was; only the new child has a folder.
[ "$(cat "$data"/tamoreloT826SC.store* | sha256sum)" = "$before" ] || {
  echo "the upgrade changed the first child's progress store"; exit 1; }
[ "$(cd "$data" && ls -d child-* 2>/dev/null)" = "child-2" ] || { echo "child folders: $(ls "$data")"; exit 1; }

# Leo (a fresh child: level 1 open) finishes level 1, then plays on until killed.
cat >"$work/leo.play" <<'EOF'
wait until host.Picker_mc.exists == true within 8000
tap host.Picker_mc.Pick2_btn
frames 3
expect host.childName == "Leo"
expect host.NowLevel == 1
wait 1500
tap host.level1_mc
wait until host.slotInUse == true within 5000
wait until module.Main_mc.currentLabel == "story" within 60000
frames 2
tap module.Main_mc.Movie_mc.barplay2
drag module.Main_mc.Movie_mc.bar.point to 883 690
wait until module.LockLevelChangeNum == 2 within 200000
wait 1500
tap host.Treasure_mc
expect store.child-2/tamoreloT826SC.TextPass == 2
shot written
wait 1000
tap host.level1_mc
wait 86000000
EOF
"$app" --headless --play "$work/leo.play" --data-dir "$data" --shots "$work/shots" &
pid=$!
while [ ! -f "$work/shots/written.png" ]; do
  if ! kill -0 "$pid" 2>/dev/null; then echo "leo.play ended before its mark"; wait "$pid"; exit 1; fi
  sleep 0.2
done
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
pid=""

# Each child, picked from the pictures (or named with --child), finds their own levels.
plays_as() {  # PICK NAME LEVEL [--child NAME]
  local pick=$1 name=$2 level=$3
  shift 3
  {
    if [ "$pick" = 0 ]; then
      echo 'wait until host.Cover_mc.visible == false within 8000'
      echo 'expect host.Picker_mc.exists == false'
    else
      echo 'wait until host.Picker_mc.exists == true within 8000'
      echo 'expect host.childCount == 2'
      echo 'expect store.tamoreloT826SC.TextPass == 5'
      echo 'expect store.child-2/tamoreloT826SC.TextPass == 2'
      echo 'expect store.child-2/tamoreloRecord.level1.plays >= 1'
      echo "tap host.Picker_mc.Pick${pick}_btn"
    fi
    echo 'frames 3'
    echo "expect host.childName == \"$name\""
    echo "expect host.NowLevel == $level"
  } >"$work/as.play"
  "$app" --headless --play "$work/as.play" --data-dir "$data" "$@"
}
plays_as 1 Mia 5
plays_as 2 Leo 2
plays_as 0 Leo 2 --child leo
echo "children: upgrade, a kill and both children's progress held"
