#!/usr/bin/env bash
# No library comes from the folder the app is started in. Every binary and package the build
# made has a search path of absolute or $ORIGIN-relative entries only: the dynamic loader
# reads an empty entry (a trailing ':') or a relative one as the current folder. Then the
# binary is started from a folder holding a planted copy of every library it needs.
#
# usage: search_paths_test.sh BUILD_DIR BINARY PLANTED_SO
set -euo pipefail
build=$1
binary=$2
planted=$3

failures=0
checked=0
while IFS= read -r -d '' f; do
  head -c 4 "$f" | grep -q $'\x7fELF' || continue
  checked=$((checked + 1))
  while IFS= read -r rp; do
    # Split keeping empty entries: "a::b:" gives a, "", b, "".
    rest=$rp:
    while [ -n "$rest" ]; do
      entry=${rest%%:*}
      rest=${rest#*:}
      if [ -z "$entry" ]; then
        echo "FAIL: ${f#"$build"/} has an empty search path entry: [$rp]"
        failures=$((failures + 1))
      elif [[ $entry != /* && $entry != '$ORIGIN'* && $entry != '${ORIGIN}'* ]]; then
        echo "FAIL: ${f#"$build"/} has the relative search path entry $entry: [$rp]"
        failures=$((failures + 1))
      fi
    done
  done < <(readelf -d "$f" 2>/dev/null | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p')
done < <(find "$build" -path "$build/CMakeFiles" -prune -o -path '*/CMakeFiles/*' -prune -o -type f \
           \( -name '*.so' -o -name '*.so.*' -o -perm -u+x \) -print0)
[ "$checked" -gt 10 ] || { echo "FAIL: only $checked ELF files found under $build"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tamorelo-cwd.XXXXXX")
trap 'rm -rf "$work"' EXIT
while read -r lib; do
  cp "$planted" "$work/$lib"
done < <(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
out=$(cd "$work" && TAMORELO_PLANTED_MARK="$work/mark" "$binary" --version 2>&1) || {
  echo "FAIL: $binary --version failed from a folder of planted libraries: $out"
  failures=$((failures + 1))
}
[[ $out == "tamorelo "* ]] || { echo "FAIL: --version said: $out"; failures=$((failures + 1)); }
if [ -e "$work/mark" ]; then
  echo "FAIL: a library planted in the current folder ran"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
echo "search_paths_test: ok ($checked ELF files; nothing loaded from the current folder)"
