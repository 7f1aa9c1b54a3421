#!/usr/bin/env bash
# Sets Ladograf up on a Debian or Ubuntu machine and then starts it ("run"),
# runs the whole test suite ("test") or the benchmark ("bench").
#
# Installing packages needs root: run it as root, or as a user who may use
# sudo (the script asks sudo only for apt-get, and only when something is
# missing).
set -euo pipefail

mode=${1:-run}
case "$mode" in
    run|test|bench) ;;
    *) echo "usage: $0 [run|test|bench]" >&2; exit 2 ;;
esac

cd "$(dirname "$0")/.."

packages=(
    cmake ninja-build g++
    qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-svg-dev qt6-qpa-plugins
    libgl-dev libxkbcommon-x11-0 libxcb-cursor0
    xvfb xauth x11-utils tzdata fonts-dejavu-core dpkg-dev file
    # the X11 tests: driving the program from outside, and their drag source
    xdotool libx11-dev libxcb1-dev
    # running tests as an ordinary user (scripts/run_unprivileged.sh)
    passwd util-linux
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -eq 0 ]; then
        as_root=()
    elif command -v sudo >/dev/null; then
        echo "(installing packages needs root: asking sudo)"
        as_root=(sudo)
    else
        echo "Packages are missing and this is not root: run this script as root." >&2
        exit 1
    fi
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake --preset default
cmake --build --preset default

# A display for the program or the window tests: the desktop's own, else a
# virtual one. (The X11 tests start displays of their own either way.)
with_display() {
    if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
        "$@"
    else
        bash tests/with_xvfb.sh --screen 1280x1024x24 -- "$@"
    fi
}

case "$mode" in
    run) with_display build/src/ladograf ;;
    test) with_display ctest --preset default ;;
    bench) build/bench/ladograf_bench ;; # draws offscreen, needs no display
esac
