#!/usr/bin/env bash
# The Debian package on a fresh minimal Debian. Builds the .deb (./package) unless one is
# given, makes a minbase chroot of this machine's Debian release from Debian's packages
# (debootstrap), installs the package with apt (which brings in its libraries), and, as an
# ordinary user with nothing but the package: prints the version, plays every script of
# tests/play headless, validates the AppStream metainfo and finds it in the software
# centres' pool, starts the app in a window under a virtual X server through its
# desktop entry's Exec line and captures it; then removes the package and checks that it
# is gone.
#
# usage (as root, with network access to a Debian mirror):
#   tests/install/deb_check.sh [PACKAGE.deb]
# environment: DEB_CHECK_MIRROR (default http://deb.debian.org/debian),
#   DEB_CHECK_SUITE (default: this machine's release), DEB_CHECK_OUT (where the log and the
#   window capture go; default build-package/deb-check), DEB_CHECK_KEEP=1 keeps the chroot.
set -euo pipefail
cd "$(dirname "$0")/../.."
src=$(pwd)

[ "$(id -u)" -eq 0 ] || { echo "deb_check: run as root (it makes a chroot)"; exit 1; }
for tool in debootstrap chroot mount; do
  command -v "$tool" >/dev/null || { echo "deb_check: $tool is missing (deps/test-packages.txt)"; exit 1; }
done

deb=${1:-}
if [ -z "$deb" ]; then
  ./package
  deb=$(ls -t build-package/tamorelo_*.deb | head -n 1)
fi
deb=$(realpath "$deb")
mirror=${DEB_CHECK_MIRROR:-http://deb.debian.org/debian}
suite=${DEB_CHECK_SUITE:-$(. /etc/os-release && echo "$VERSION_CODENAME")}
out=${DEB_CHECK_OUT:-$src/build-package/deb-check}
mkdir -p "$out"
root=$(mktemp -d "${TMPDIR:-/tmp}/tamorelo-deb-check.XXXXXX")
chmod 755 "$root"  # the ordinary user inside must reach its files
xvfb_pid=""
app_pid=""
cleanup() {
  for pid in $app_pid $xvfb_pid; do kill -TERM "$pid" 2>/dev/null || true; done
  for m in dev/shm proc; do mountpoint -q "$root/$m" && umount -l "$root/$m"; done
  if [ "${DEB_CHECK_KEEP:-0}" = 1 ]; then echo "deb_check: the chroot is kept in $root"; else rm -rf "$root"; fi
}
trap cleanup EXIT
step() { printf '\n== %s\n' "$*"; }
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
as_kid() { chroot --userspec=1000:1000 "$root" env -i PATH=/usr/bin:/bin HOME=/home/kid "$@"; }

if command -v lintian >/dev/null; then
  step "lintian $(basename "$deb")"
  lintian "$deb" && echo "no errors or warnings"
fi

step "fresh $suite (minbase) from $mirror"
start=$SECONDS
debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$out/debootstrap.log" 2>&1 ||
  { tail -n 20 "$out/debootstrap.log"; exit 1; }
echo "made in $((SECONDS - start)) s, $(du -sh "$root" | cut -f1)"
mount -t proc proc "$root/proc"
mount -t tmpfs shm "$root/dev/shm"
in_root useradd -m -u 1000 kid
cp "$deb" "$root/tmp/"
mkdir -p "$root/tmp/play"
cp tests/play/*.play "$root/tmp/play/"
name=$(basename "$deb")

step "apt install ./$name"
in_root apt-get update -qq
in_root sh -c "cd /tmp && apt-get install -y -o Acquire::Retries=3 ./$name" >"$out/apt-install.log" 2>&1 ||
  { tail -n 30 "$out/apt-install.log"; exit 1; }
sed -n '/NEW packages will be installed/,/upgraded/p' "$out/apt-install.log"
grep -E '^Setting up tamorelo' "$out/apt-install.log"

step "tamorelo --version"
as_kid tamorelo --version

step "menu entry and icon"
in_root dpkg -L tamorelo | grep -E '/applications/|/hicolor/(48x48|scalable)/|/man6/'
grep -E '^(Name|Exec|Icon|Categories)=' "$root/usr/share/applications/tamorelo.desktop"
icon=$(sed -n 's/^Icon=//p' "$root/usr/share/applications/tamorelo.desktop")
[ -f "$root/usr/share/icons/hicolor/48x48/apps/$icon.png" ] || { echo "no icon named $icon"; exit 1; }

step "every play script, headless, as an ordinary user"
for path in "$root"/tmp/play/*.play; do
  script=$(basename "$path" .play)
  if as_kid tamorelo --headless --play "/tmp/play/$script.play" --shots "/tmp/shots/$script" \
       >"$out/play-$script.log" 2>&1; then
    echo "$script.play: passed ($(ls "$root/tmp/shots/$script" 2>/dev/null | wc -l) screenshots)"
  else
    tail -n 20 "$out/play-$script.log"
    echo "$script.play: FAILED"
    exit 1
  fi
done

step "the software centres' entry (appstream installed only now)"
in_root apt-get install -y -qq -o Acquire::Retries=3 --no-install-recommends appstream \
  >"$out/apt-appstream.log" 2>&1 || { tail -n 20 "$out/apt-appstream.log"; exit 1; }
metainfo=$(in_root dpkg -L tamorelo | grep -E '^/usr/share/metainfo/.*\.metainfo\.xml$')
echo "$metainfo"
in_root appstreamcli validate --no-net "$metainfo"
in_root appstreamcli refresh-cache --force >/dev/null
id=$(basename "$metainfo" .metainfo.xml)
in_root appstreamcli get "$id" | grep -E '^(Identifier|Name|Summary):' ||
  { echo "the software centres' pool does not list $id"; exit 1; }

step "the window under Xvfb (test tools installed only now)"
in_root apt-get install -y -qq -o Acquire::Retries=3 --no-install-recommends xvfb x11-utils x11-apps \
  >"$out/apt-tools.log" 2>&1 || { tail -n 20 "$out/apt-tools.log"; exit 1; }
rm -f "$out/display"
(exec chroot --userspec=1000:1000 "$root" env -i PATH=/usr/bin:/bin HOME=/home/kid \
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp) 3>"$out/display" 2>"$out/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$out/display" ] && break; sleep 0.1; done
display=":$(tr -d '[:space:]' <"$out/display")"
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/tamorelo.desktop")
echo "Exec=$exec_line on $display"
# shellcheck disable=SC2086 # the Exec line is split as a desktop would split it
(exec chroot --userspec=1000:1000 "$root" env -i PATH=/usr/bin:/bin HOME=/home/kid DISPLAY="$display" \
   $exec_line) >"$out/window.log" 2>&1 &
app_pid=$!
win=""
for _ in $(seq 150); do
  win=$(as_kid DISPLAY="$display" xwininfo -root -tree 2>/dev/null | awk '/"Tamorelo"/ {print $1; exit}')
  [ -n "$win" ] && break
  kill -0 "$app_pid" 2>/dev/null || { cat "$out/window.log"; echo "the app ended early"; exit 1; }
  sleep 0.1
done
[ -n "$win" ] || { echo "no window"; exit 1; }
capture() {  # capture NAME: the window as $out/NAME.png (.xwd where no converter is at hand)
  as_kid DISPLAY="$display" xwd -silent -id "$win" -out "/tmp/$1.xwd"
  cp "$root/tmp/$1.xwd" "$out/$1.xwd"
  if [ -x /usr/bin/convert ] && /usr/bin/convert "$out/$1.xwd" "$out/$1.png" 2>/dev/null; then
    echo "window $win captured: $out/$1.png"
  fi
}
sleep 3 && capture opening
sleep 9 && capture map
kill -TERM "$app_pid"
code=0
wait "$app_pid" || code=$?
app_pid=""
echo "the app ended with $code on SIGTERM; its log:"
sed 's/^/  /' "$out/window.log"
[ "$code" -eq 0 ] || exit 1
kill -TERM "$xvfb_pid" 2>/dev/null || true
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""
echo "progress folder: $(cd "$root" && ls -d home/kid/.local/share/tamorelo)"

step "apt remove tamorelo"
in_root apt-get remove -y tamorelo 2>&1 | grep -E '^(Removing|The following packages will be REMOVED)|^  tamorelo'
status=$(in_root dpkg-query -W -f='${Status}' tamorelo 2>/dev/null || true)
echo "dpkg status: ${status:-unknown to dpkg}"
left=$(cd "$root" && ls -d usr/bin/tamorelo usr/lib/tamorelo usr/share/tamorelo \
  usr/share/applications/tamorelo.desktop "${metainfo#/}" usr/share/doc/tamorelo 2>/dev/null || true)
[ -z "$left" ] || { echo "left behind: $left"; exit 1; }
echo "nothing of the package is left; the user's progress folder stays in the home folder"

step "deb_check: ok ($((SECONDS - start)) s)"
