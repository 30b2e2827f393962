#!/usr/bin/env bash
# Cross-builds the arm64 Debian package and plays every script of tests/play/ on it under
# qemu-user. Everything happens in an amd64 Debian chroot of its own (the machine's dpkg
# never gets a foreign architecture): debootstrap makes it, then it gets arm64 as a dpkg
# architecture, Debian's cross toolchain, qemu-user and deps/run-packages.txt (the
# libraries' -dev packages as :arm64). The source tree is bound into it and built into
# build-arm64/ (./package with cmake/toolchain-arm64.cmake), giving
# build-arm64/tamorelo_<version>_arm64.deb; the package is then unpacked into a scratch
# prefix and each play script run from there with qemu-aarch64, as the play tests run.
#
# usage (as root, with a Debian mirror reachable):
#   tools/cross-arm64.sh CHROOT     CHROOT: a folder for the chroot, made when missing and
#                                   reused afterwards (about 1.5 GB)
# environment: JOBS (default 5), CROSS_MIRROR (default http://deb.debian.org/debian),
#   CROSS_SUITE (default: this machine's release), and ./package's settings.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)
[ "$(id -u)" -eq 0 ] || { echo "cross-arm64: run as root (it makes a chroot)"; exit 1; }
[ $# -eq 1 ] || { sed -n '/^# usage/,/^# environment/p' "$0"; exit 2; }
root=$(realpath -m "$1")
mirror=${CROSS_MIRROR:-http://deb.debian.org/debian}
suite=${CROSS_SUITE:-$(. /etc/os-release && echo "$VERSION_CODENAME")}
jobs=${JOBS:-5}
start=$SECONDS
step() { printf '\n== %s (%d s)\n' "$*" "$((SECONDS - start))"; }
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive "$@"; }
cleanup() {
  for m in src proc; do mountpoint -q "$root/$m" && umount -l "$root/$m"; done
}
trap cleanup EXIT

if [ ! -x "$root/usr/bin/apt-get" ]; then
  step "debootstrap $suite into $root"
  mkdir -p "$root"
  debootstrap --variant=buildd "$suite" "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
    { tail -n 20 "$root.debootstrap.log"; exit 1; }
fi
mountpoint -q "$root/proc" || mount -t proc proc "$root/proc"
mkdir -p "$root/src"
mountpoint -q "$root/src" || mount --bind "$src" "$root/src"

step "arm64 toolchain and libraries"
in_root dpkg --add-architecture arm64
in_root apt-get update -qq
# A -dev package built per architecture is wanted for arm64; tools and headers-only ones
# (Architecture: all) come as they are.
wanted=(crossbuild-essential-arm64 qemu-user file lintian)
for p in $(grep -vE '^\s*(#|$)' deps/run-packages.txt); do
  arch=$(in_root apt-cache show --no-all-versions "$p" | sed -n 's/^Architecture: //p' | head -n 1)
  if [[ $p == *-dev && $arch != all ]]; then wanted+=("$p:arm64"); else wanted+=("$p"); fi
done
in_root apt-get install -y -qq --no-install-recommends "${wanted[@]}" >"$root/apt-cross.log" 2>&1 ||
  { tail -n 30 "$root/apt-cross.log"; exit 1; }

step "cross build: ./package into build-arm64/"
build_start=$SECONDS
settings=()
for s in TAMORELO_MAINTAINER TAMORELO_HOMEPAGE TAMORELO_SCREENSHOTS_URL; do
  [ -z "${!s:-}" ] || settings+=("$s=${!s}")
done
in_root env DEB_HOST_ARCH=arm64 JOBS="$jobs" PACKAGE_DIR=build-arm64 "${settings[@]}" \
  sh -c 'cd /src && ./package -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-arm64.cmake'
deb=$(ls build-arm64/tamorelo_*_arm64.deb)
echo "built in $((SECONDS - build_start)) s: $deb"
file build-arm64/app/tamorelo | sed 's/, BuildID.*//'

step "play scripts on the arm64 package under qemu-aarch64"
scratch=$(in_root mktemp -d)
in_root dpkg -x "/src/$deb" "$scratch/p"
failed=0
for path in tests/play/*.play; do
  name=$(basename "$path" .play)
  t=$SECONDS
  if in_root env SDL_AUDIODRIVER=dummy HOME="$scratch" qemu-aarch64 "$scratch/p/usr/bin/tamorelo" \
       --headless --play "/src/$path" --shots "$scratch/shots/$name" --check-redraw=5 --window 800x500 \
       >"build-arm64/play-$name.log" 2>&1; then
    echo "$name.play: passed ($((SECONDS - t)) s)"
  else
    tail -n 15 "build-arm64/play-$name.log"
    echo "$name.play: FAILED ($((SECONDS - t)) s)"
    failed=$((failed + 1))
  fi
done
in_root rm -rf "$scratch"
step "cross-arm64: $deb, $failed play scripts failed"
[ "$failed" -eq 0 ]
