#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix elsewhere and runs the app
# from there with a bare environment: every play script of tests/play headless, then the
# real window under a virtual X server. Checks that the tree is complete and
# relocatable (every RUNPATH starts at $ORIGIN, nothing is loaded from the build tree),
# that the desktop entry, icons and man page are in place and the man page documents
# exactly the options of --help, that --version gives the descriptor's version, and that
# running the app writes nothing into the prefix (progress goes to $XDG_DATA_HOME/tamorelo).
#
# usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR SUPPRESSIONS
set -euo pipefail

cmake=$1
build=$(cd "$2" && pwd)
src=$(cd "$3" && pwd)
supp=$(realpath "$4")

work=$(mktemp -d "${TMPDIR:-/tmp}/tamorelo-install.XXXXXX")
xvfb_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill -KILL "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "install_test: FAIL: $*"; failures=$((failures + 1)); }
die() {
  echo "install_test: FAIL: $*"
  for f in "$work"/*.log; do
    [ -s "$f" ] && { echo "--- $f"; tail -n 40 "$f"; }
  done
  exit 1
}

"$cmake" --install "$build" --prefix "$work/first" >"$work/install.log" 2>&1 || die "cmake --install failed"
# The installed tree must not depend on where it was installed.
mv "$work/first" "$work/prefix"
p=$work/prefix
app=$p/lib/tamorelo

# --- the layout -----------------------------------------------------------------------------
for f in bin/tamorelo lib/tamorelo/host.so lib/tamorelo/common/Opening_mc.so lib/tamorelo/packages.sha256 \
         lib/tamorelo/lib/libtamorelo_runtime.so lib/tamorelo/tamorelo-app.xml \
         lib/tamorelo/common/BgSound.mp3 lib/tamorelo/common/Title.mp3 \
         share/tamorelo/common/BgSound.mp3 share/applications/tamorelo.desktop \
         share/icons/hicolor/scalable/apps/tamorelo.svg share/man/man6/tamorelo.6.gz; do
  [ -e "$p/$f" ] || fail "$f is not installed (or is a dangling link)"
done
[ -L "$app/common/BgSound.mp3" ] || fail "the music in the app folder is not a link into share/"

# Every shared object built into the app folder is installed at the same place, except the
# test packages.
(cd "$build/app" && find . -name '*.so' | sort) >"$work/built.txt"
while read -r rel; do
  rel=${rel#./}
  if grep -qxF "$build/app/$rel" "$build/install-skipped.txt"; then continue; fi
  [ -f "$app/$rel" ] || fail "$rel is built but not installed"
done <"$work/built.txt"
while read -r f; do
  [ -n "$f" ] || continue
  if [ -e "$app/${f#"$build/app/"}" ]; then fail "the test package ${f#"$build/app/"} is installed"; fi
done <"$build/install-skipped.txt"

# Relocatable: no RUNPATH outside $ORIGIN, no absolute link.
while IFS= read -r -d '' f; do
  if head -c 4 "$f" | grep -q $'\x7fELF'; then
    rp=$(readelf -d "$f" | sed -n 's/.*R\(UN\)\?PATH.*\[\(.*\)\]/\2/p')
    IFS=: read -ra parts <<<"$rp"
    for part in "${parts[@]}"; do
      [[ $part == '$ORIGIN'* ]] || fail "${f#"$p"/} has the search path $part"
    done
  fi
done < <(find "$p" -type f -print0)
while IFS= read -r -d '' l; do
  if [[ $(readlink "$l") == /* ]]; then fail "${l#"$p"/} links to an absolute path"; fi
done < <(find "$p" -type l -print0)

# The icons: one per hicolor size, each of the size its folder names.
for d in "$p"/share/icons/hicolor/*x*/apps; do
  size=$(basename "$(dirname "$d")")
  got=$(identify -format '%wx%h' "$d/tamorelo.png" 2>/dev/null || echo unreadable)
  [ "$got" = "$size" ] || fail "icon $size is $got"
done
[ -f "$p/share/icons/hicolor/48x48/apps/tamorelo.png" ] || fail "no 48x48 icon"
command -v desktop-file-validate >/dev/null || die "desktop-file-validate is missing (deps/test-packages.txt)"
desktop-file-validate --no-hints "$p/share/applications/tamorelo.desktop" >"$work/desktop.log" 2>&1 ||
  fail "the desktop entry is not valid: $(cat "$work/desktop.log")"
grep -qx 'Exec=tamorelo' "$p/share/applications/tamorelo.desktop" || fail "the desktop entry does not start tamorelo"
grep -qx 'Icon=tamorelo' "$p/share/applications/tamorelo.desktop" || fail "the desktop entry has another icon"
command -v appstreamcli >/dev/null || die "appstreamcli is missing (deps/test-packages.txt)"
appstreamcli validate --no-net "$p"/share/metainfo/*.metainfo.xml >"$work/metainfo.log" 2>&1 ||
  fail "the AppStream metainfo is not valid: $(cat "$work/metainfo.log")"

# --- the binary's own words ----------------------------------------------------------------
bare=(env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_DATA_HOME="$work/xdg" SDL_AUDIODRIVER=dummy
      "ASAN_OPTIONS=${ASAN_OPTIONS:-}" "UBSAN_OPTIONS=${UBSAN_OPTIONS:-}")
mkdir -p "$work/home" "$work/run"
find "$p" -printf '%P %y %s %T@ %l\n' | sort >"$work/before.txt"

want="tamorelo $(sed -n 's:.*<versionNumber>\(.*\)</versionNumber>.*:\1:p' "$src/host/tamorelo-app.xml")"
got=$(cd "$work/run" && "${bare[@]}" "$p/bin/tamorelo" --version)
[ "$got" = "$want" ] || fail "--version says \"$got\", wanted \"$want\""

# The man page and --help name the same options.
(cd "$work/run" && "${bare[@]}" "$p/bin/tamorelo" --help) >"$work/help.txt"
grep -oE '(^|[ ,])--[a-z][a-z-]*' "$work/help.txt" | grep -oE -- '--[a-z-]+' | sort -u >"$work/help-opts.txt"
gzip -dc "$p/share/man/man6/tamorelo.6.gz" | sed -n '/^\.TP/{n;p}' | sed 's/\\-/-/g' |
  grep -oE -- '--[a-z][a-z-]*' | sort -u >"$work/man-opts.txt"
diff "$work/help-opts.txt" "$work/man-opts.txt" >"$work/opts.diff" ||
  fail "--help (<) and the man page (>) differ in their options: $(tr '\n' ' ' <"$work/opts.diff")"
grep -q 'XDG_DATA_HOME' "$work/help.txt" || fail "--help does not say where progress lives"

# --- headless play from the installed tree ------------------------------------------------
# Every play script of the app, so that each lesson package and library is run installed.
for path in "$src"/tests/play/*.play; do
  script=$(basename "$path" .play)
  rm -f "$work"/ld.*
  (cd "$work/run" && "${bare[@]}" LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/ld" \
     "$p/bin/tamorelo" --headless --play "$path" --shots "$work/shots/$script") \
     >"$work/$script.log" 2>&1 || die "$script.play failed from the installed binary"
  first_shot=$(sed -n 's/^shot \([^ ]*\).*/\1/p' "$path" | head -n 1)
  if [ -n "$first_shot" ] && [ ! -s "$work/shots/$script/$first_shot.png" ]; then
    fail "$script.play took no screenshot"
  fi
  loaded=$(cat "$work"/ld.* | sed -n 's/.*calling init: //p' | sort -u)
  # Packages load from sealed memory files holding the bytes checked in the app folder.
  grep -q "^/proc/self/fd/" <<<"$loaded" || fail "$script: no package was loaded from its checked bytes"
  grep -q "/lib/tamorelo/lib/libtamorelo_runtime.so$" <<<"$loaded" || fail "$script: the runtime library was not loaded from the prefix"
  if grep -F -e "$build" -e "$src" <<<"$loaded"; then fail "$script: loaded from the build tree (above)"; fi
done

# --- the window ------------------------------------------------------------------------------
source "$(cd "$(dirname "$0")/.." && pwd)/support/xvfb.sh"
start_xvfb "$work" 1024x768 || die "no virtual X server"
display=$xvfb_display
# Started from its own bin folder, so a stray write to the working folder lands in the prefix.
(cd "$p/bin" && exec "${bare[@]}" DISPLAY="$display" SDL_RENDER_DRIVER=software \
   SDL_FRAMEBUFFER_ACCELERATION=0 "LSAN_OPTIONS=suppressions=$supp" ./tamorelo) >"$work/window.log" 2>&1 &
app_pid=$!
win=""
for _ in $(seq 150); do
  win=$(DISPLAY=$display xdotool search --name '^Tamorelo$' 2>/dev/null | head -n 1 || true)
  [ -n "$win" ] && break
  kill -0 "$app_pid" 2>/dev/null || die "the installed app ended before it showed a window"
  sleep 0.1
done
[ -n "$win" ] || die "the installed app showed no window"
colours=1
for _ in $(seq 50); do
  DISPLAY=$display import -window "$win" "$work/window.png" 2>>"$work/import.log" || true
  [ -s "$work/window.png" ] && colours=$(identify -format '%k' "$work/window.png")
  [ "$colours" -gt 16 ] && break
  sleep 0.2
done
[ "$colours" -gt 16 ] || fail "the installed app's window shows $colours colours"
kill -TERM "$app_pid"
code=0
wait "$app_pid" || code=$?
app_pid=""
[ "$code" -eq 0 ] || die "the installed app ended with $code on SIGTERM"
[ -d "$work/xdg/tamorelo" ] || fail "the data folder \$XDG_DATA_HOME/tamorelo was not made"

find "$p" -printf '%P %y %s %T@ %l\n' | sort >"$work/after.txt"
diff "$work/before.txt" "$work/after.txt" >"$work/prefix.diff" ||
  fail "running the app changed the prefix: $(tr '\n' ' ' <"$work/prefix.diff")"

[ "$failures" -eq 0 ] || exit 1
echo "install_test: ok (relocated prefix; every play script passed; window with $colours colours; prefix untouched)"
