#!/usr/bin/env bash
# Installs the build into a scratch prefix and builds the Debian package,
# then checks that both hold the program, its window library, its help page, the desktop entry,
# the icons, the AppStream data and the manual page, and that the package is
# one Debian's own tools accept: lintian without errors or warnings, a valid
# desktop entry and AppStream file, a stripped program, a changelog and a
# copyright file, and a manual page that formats without warnings.
set -u
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $1"
    failures=$((failures + 1))
}
expect() { # LISTING PATH...
    local listing=$1; shift
    for p in "$@"; do
        if ! grep -qx -- "$p" "$listing"; then
            echo "FAIL: $p is missing"
            failures=$((failures + 1))
        fi
    done
}

# The window library lies in the architecture's library folder (Debian's multiarch name).
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
window_library=lib/$multiarch/ladograf/ladograf_window.so

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
(cd "$scratch/prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) > "$scratch/installed"
expect "$scratch/installed" \
    lib/ladograf/ladograf "$window_library" lib/ladograf/hilfe.htm bin/ladograf \
    share/applications/ladograf.desktop \
    share/icons/hicolor/scalable/apps/ladograf.svg \
    share/icons/hicolor/16x16/apps/ladograf.png \
    share/icons/hicolor/32x32/apps/ladograf.png \
    share/metainfo/example.fennek_software.ladograf.metainfo.xml \
    share/man/man1/ladograf.1.gz \
    share/doc/ladograf/changelog.gz share/doc/ladograf/copyright
# The command in bin reaches the program, and the program finds its help.
if [ "$(readlink -f "$scratch/prefix/bin/ladograf")" != "$(readlink -f "$scratch/prefix/lib/ladograf/ladograf")" ]; then
    echo "FAIL: bin/ladograf does not lead to the program"
    failures=$((failures + 1))
fi
# Started through that link, the program finds its window library and
# opens the window (it runs until it is ended; a library it
# cannot load ends it at once).
XDG_CONFIG_HOME="$scratch/config" QT_QPA_PLATFORM=offscreen \
    timeout 5 "$scratch/prefix/bin/ladograf" > "$scratch/window" 2>&1
status=$?
if [ "$status" -ne 124 ] || grep -q 'Fenster nicht laden' "$scratch/window"; then
    fail "the installed program does not open its window (status $status):"
    cat "$scratch/window"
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
    usr/lib/ladograf/ladograf "usr/$window_library" usr/lib/ladograf/hilfe.htm usr/bin/ladograf \
    usr/share/applications/ladograf.desktop \
    usr/share/icons/hicolor/scalable/apps/ladograf.svg \
    usr/share/icons/hicolor/32x32/apps/ladograf.png
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 \
    || { echo "FAIL: the package does not depend on the Qt widgets library"; failures=$((failures + 1)); }
dpkg-deb -f "$deb" Depends | grep -q qt6-translations-l10n \
    || { echo "FAIL: the package does not depend on the toolkit's German texts"; failures=$((failures + 1)); }
# The transfer sizes compress with the system's libraries, pages are parsed
# with Gumbo's, and the report's walk talks to the kernel through liburing;
# shlibdeps finds them all.
for lib in zlib1g libbrotli1 libzstd1 libgumbo1 liburing2; do
    dpkg-deb -f "$deb" Depends | grep -q "$lib" \
        || { echo "FAIL: the package does not depend on $lib"; failures=$((failures + 1)); }
done
dpkg-deb -f "$deb" Recommends | grep -q xdg-utils \
    || { echo "FAIL: the package does not recommend xdg-utils (xdg-open)"; failures=$((failures + 1)); }

# What Debian's tools say about the package and its files.
version=$(dpkg-deb -f "$deb" Version)
tree="$scratch/tree"
dpkg-deb -x "$deb" "$tree"
expect "$scratch/packaged" \
    usr/share/metainfo/example.fennek_software.ladograf.metainfo.xml \
    usr/share/man/man1/ladograf.1.gz \
    usr/share/doc/ladograf/changelog.gz usr/share/doc/ladograf/copyright

if ! lintian --fail-on error,warning "$deb" > "$scratch/lintian" 2>&1; then
    fail "lintian reports errors or warnings:"
    grep -v '^running with root privileges' "$scratch/lintian"
fi

desktop="$tree/usr/share/applications/ladograf.desktop"
if ! desktop-file-validate "$desktop" > "$scratch/desktop" 2>&1 || [ -s "$scratch/desktop" ]; then
    fail "desktop-file-validate:"
    cat "$scratch/desktop"
fi
appstream() { # WHAT ARGUMENTS...
    local what=$1; shift
    if ! appstreamcli "$@" > "$scratch/appstream" 2>&1 || grep -Eq '^ *[EW]: ' "$scratch/appstream"; then
        fail "appstreamcli $what:"
        cat "$scratch/appstream"
    fi
}
metainfo="$tree/usr/share/metainfo/example.fennek_software.ladograf.metainfo.xml"
appstream validate validate --no-net "$metainfo"
# The tree check also finds the desktop entry and icon the metadata names.
appstream validate-tree validate-tree --no-net "$tree"
# The newest release named there is the one being packaged.
[ "$(grep -m1 -o '<release version="[^"]*"' "$metainfo")" = "<release version=\"$version\"" ] \
    || fail "the AppStream data does not name release $version first"

for program in "$tree/usr/lib/ladograf/ladograf" "$tree/usr/$window_library"; do
    file "$program" | grep -q ', stripped' || fail "$(basename "$program") is not stripped: $(file -b "$program")"
    if readelf -S -W "$program" | grep -q '\.debug_'; then
        fail "$(basename "$program") has debug sections"
    fi
done
# The program itself needs the toolkit's Core only; its window library
# brings the Gui and the widgets.
if readelf -d "$tree/usr/lib/ladograf/ladograf" | grep -E 'NEEDED.*libQt6(Gui|Widgets|Svg)'; then
    fail "the program itself needs the toolkit's Gui or widgets"
fi
readelf -d "$tree/usr/$window_library" | grep -q 'NEEDED.*libQt6Widgets' \
    || fail "the window library does not name the widgets library"

changelog="$tree/usr/share/doc/ladograf/changelog.gz"
if ! gzip -t "$changelog" 2>/dev/null; then
    fail "changelog.gz is not gzip data"
elif [ "$(zcat "$changelog" | head -n 1 | sed -n 's/^ladograf (\([^)]*\)).*/\1/p')" != "$version" ]; then
    fail "the changelog's newest entry is not $version: $(zcat "$changelog" | head -n 1)"
fi
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$tree/usr/share/doc/ladograf/copyright" || fail "the copyright file is not in the machine-readable format"

manpage="$tree/usr/share/man/man1/ladograf.1.gz"
if ! zcat "$manpage" | LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z > "$scratch/groff" 2>&1 || [ -s "$scratch/groff" ]; then
    fail "the manual page does not format cleanly:"
    cat "$scratch/groff"
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "PASS: install and package hold program, help page, desktop entry, icons, AppStream data and manual page; lintian, desktop-file-validate and appstreamcli accept them ($(basename "$deb"))"
