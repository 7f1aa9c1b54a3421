#!/usr/bin/env bash
# Installs the build into a scratch prefix and builds the Debian package,
# then checks that both hold the program, its help page, the desktop entry
# and the icons.
set -u
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
expect() { # LISTING PATH...
    local listing=$1; shift
    for p in "$@"; do
        if ! grep -qx -- "$p" "$listing"; then
            echo "FAIL: $p is missing"
            failures=$((failures + 1))
        fi
    done
}

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
(cd "$scratch/prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) > "$scratch/installed"
expect "$scratch/installed" \
    lib/ladograf/ladograf lib/ladograf/hilfe.htm bin/ladograf \
    share/applications/ladograf.desktop \
    share/icons/hicolor/scalable/apps/ladograf.svg \
    share/icons/hicolor/16x16/apps/ladograf.png \
    share/icons/hicolor/32x32/apps/ladograf.png
# The command in bin reaches the program, and the program finds its help.
if [ "$(readlink -f "$scratch/prefix/bin/ladograf")" != "$(readlink -f "$scratch/prefix/lib/ladograf/ladograf")" ]; then
    echo "FAIL: bin/ladograf does not lead to the program"
    failures=$((failures + 1))
fi
file "$scratch/prefix/share/icons/hicolor/32x32/apps/ladograf.png" | grep -q "32 x 32" \
    || { echo "FAIL: the 32 px icon is not 32 x 32"; failures=$((failures + 1)); }
grep -q '^Exec=ladograf %F$' "$scratch/prefix/share/applications/ladograf.desktop" \
    || { echo "FAIL: the desktop entry does not start ladograf with the files"; failures=$((failures + 1)); }

(cd "$build" && cpack -B "$scratch/package" >/dev/null) || { echo "FAIL: cpack"; exit 1; }
deb=$(ls "$scratch"/package/*.deb 2>/dev/null | head -n 1)
if [ -z "$deb" ]; then
    echo "FAIL: no Debian package was made"
    exit 1
fi
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' | sort > "$scratch/packaged"
expect "$scratch/packaged" \
    usr/lib/ladograf/ladograf usr/lib/ladograf/hilfe.htm usr/bin/ladograf \
    usr/share/applications/ladograf.desktop \
    usr/share/icons/hicolor/scalable/apps/ladograf.svg \
    usr/share/icons/hicolor/32x32/apps/ladograf.png
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 \
    || { echo "FAIL: the package does not depend on the Qt widgets library"; failures=$((failures + 1)); }

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "PASS: install and package hold program, help page, desktop entry and icons ($(basename "$deb"))"
