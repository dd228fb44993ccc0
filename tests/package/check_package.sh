#!/usr/bin/env bash
# The installed tree and the Debian package, as a packager and a user meet them:
# everything in its standard place, the desktop entry and the metainfo valid,
# and the packaged velkora-sim giving what the build tree's gives, its raster
# module found beside the installed program.
#   check_package.sh BUILD-FOLDER OUTPUT-FOLDER [PAGE]
# With PAGE (the build's velkora.html), the page and its desktop entry too.
set -uo pipefail
build="$1"
out="$2"
page="${3:-}"
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli cmp; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
rm -rf "$out" && mkdir -p "$out"
failures=0
check() { # check DESCRIPTION COMMAND...
  local what="$1"; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# --- cmake --install into a DESTDIR.
DESTDIR="$out/destdir" cmake --install "$build" --prefix /usr >"$out/install.log" 2>&1
root="$out/destdir/usr"
expected=(
  bin/velkora bin/velkora-sim lib/velkora/velkora-raster.so
  share/man/man1/velkora.1 share/man/man1/velkora-sim.1 share/doc/velkora/LICENSE
  share/applications/org.velkora.Velkora.desktop share/metainfo/org.velkora.Velkora.metainfo.xml
)
for size in 16 32 48 64 128 256; do expected+=("share/icons/hicolor/${size}x${size}/apps/org.velkora.Velkora.png"); done
missing=()
for file in "${expected[@]}"; do [ -f "$root/$file" ] || missing+=("$file"); done
check "the install holds the programs, the module, the manual pages, the licence and the icons (missing: ${missing[*]:-none})" \
  test "${#missing[@]}" -eq 0
check "the desktop entry is valid" desktop-file-validate "$root/share/applications/org.velkora.Velkora.desktop"
if [ -n "$page" ]; then
  check "the page is installed as built" cmp -s "$page" "$root/share/velkora/velkora.html"
  entry="$root/share/applications/org.velkora.Velkora.Page.desktop"
  check "the page's desktop entry is valid" desktop-file-validate "$entry"
  check "and opens the installed page in the default browser" grep -qx "Exec=xdg-open /usr/share/velkora/velkora.html" "$entry"
fi
check "the metainfo is valid" appstreamcli validate --no-net "$root/share/metainfo/org.velkora.Velkora.metainfo.xml"

# --- The Debian package.
(cd "$build" && cpack -G DEB -B "$out/package") >"$out/cpack.log" 2>&1
deb=$(ls "$out"/package/*.deb 2>/dev/null | head -1)
check "the Debian package builds" test -n "$deb"
if [ -n "$deb" ]; then
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes; Depends: $depends"
  check "it depends on the Qt libraries it needs" grep -q "libqt6gui6" <<<"$depends"
  dpkg-deb -x "$deb" "$out/unpacked"
  packaged="$out/unpacked/usr/bin/velkora-sim"
  built="$build/cli/velkora-sim"
  "$packaged" --json -- 45 180 120 >"$out/packaged.json" 2>&1
  "$built" --json -- 45 180 120 >"$out/built.json" 2>&1
  check "the packaged velkora-sim gives the same JSON" cmp -s "$out/packaged.json" "$out/built.json"
  "$packaged" --png "$out/packaged.png" --halflife-png "$out/packaged-halflife.png" -- 45 180 120 >/dev/null 2>"$out/packaged.err"
  "$built" --png "$out/built.png" --halflife-png "$out/built-halflife.png" -- 45 180 120 >/dev/null 2>&1
  check "and the same PNG, its module found beside it" cmp -s "$out/packaged.png" "$out/built.png"
  check "and the same half-life PNG" cmp -s "$out/packaged-halflife.png" "$out/built-halflife.png"
  check "without a word on standard error" test ! -s "$out/packaged.err"
fi
echo "$((failures == 0 ? 1 : 0)) passed, $((failures == 0 ? 0 : 1)) failed"
[ "$failures" -eq 0 ]
