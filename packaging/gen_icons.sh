#!/usr/bin/env bash
# Renders packaging/tamorelo.svg into the hicolor PNG sizes under packaging/icons/.
# The PNGs are committed, so the build needs no SVG renderer; run this after changing the SVG.
# Needs rsvg-convert (librsvg2-bin, in deps/generator-packages.txt).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for n in 16 24 32 48 64 128 256; do
  mkdir -p "$here/icons/${n}x${n}"
  rsvg-convert -w "$n" -h "$n" "$here/tamorelo.svg" -o "$here/icons/${n}x${n}/tamorelo.png"
done
