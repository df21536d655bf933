#!/usr/bin/env bash
# Installs the build into a scratch root the way the Debian package does and
# checks what lands there: the exact file list, icons of the sizes their
# folders say, a run path relative to the program, the menu entry and the
# software centres' metadata (validated when desktop-file-utils and appstream
# are installed), and that the installed program runs without the build tree.
#
#   install_test.sh <build dir> <library dir under the prefix> <version>
set -euo pipefail
build="$1" libdir="$2" version="$3"
id=app.tallowmere.TallowMere
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
cd "$root"

sizes=(16 22 24 32 48 64 128 256 512)
expected=(./usr/bin/tallowmere "./usr/$libdir/libApp.so"
  "./usr/share/applications/$id.desktop" "./usr/share/metainfo/$id.metainfo.xml")
for size in "${sizes[@]}"; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
diff -u <(printf '%s\n' "${expected[@]}" | sort) <(find . -type f -o -type l | sort) ||
  fail "the installed files differ from the expected list"

for size in "${sizes[@]}"; do
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  read -r -a b < <(od -An -tu1 -j16 -N8 "usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
  width=$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))
  height=$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "icon ${size}: ${width} x ${height}"
done

runpath="$(readelf -d usr/bin/tallowmere | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')"
relative="$(realpath --relative-to=usr/bin "usr/$libdir")"
[ "$runpath" = "\$ORIGIN/$relative" ] || fail "run path '$runpath', expected '\$ORIGIN/$relative'"
if readelf -d "usr/$libdir/libApp.so" | grep -qE '\((RUNPATH|RPATH)\)'; then
  fail "libApp.so keeps a run path from the build"
fi

got="$(env -u LD_LIBRARY_PATH usr/bin/tallowmere --version)"
[ "$got" = "TallowMere $version" ] || fail "--version printed '$got'"

exec_line="$(sed -n 's/^Exec=//p' "usr/share/applications/$id.desktop")"
[ "$exec_line" = tallowmere ] || fail "the menu entry runs '$exec_line'"
grep -q "^Icon=$id\$" "usr/share/applications/$id.desktop" || fail "the menu entry's icon"
grep -q "^Categories=Office;Utility;\$" "usr/share/applications/$id.desktop" ||
  fail "the menu entry's categories"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "usr/share/applications/$id.desktop"
else
  echo "desktop-file-validate not installed: the menu entry is not validated"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "usr/share/metainfo/$id.metainfo.xml"
else
  echo "appstreamcli not installed: the metadata is not validated"
fi
echo "installed files, run path and metadata as expected"
