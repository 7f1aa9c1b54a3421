#!/usr/bin/env bash
# Starts the real program on the X11 (xcb) platform and waits for its main
# window to appear, then closes it. Runs under a virtual display when there
# is no desktop.
set -u
program=$1
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Settings go to a scratch folder, never the user's own.
export XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

QT_QPA_PLATFORM=xcb "$program" &
pid=$!
found=""
info=""
for _ in $(seq 1 100); do
    info=$(xwininfo -name Ladograf 2>/dev/null)
    if grep -q "IsViewable" <<<"$info"; then
        found=yes
        break
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

if [ -z "$found" ]; then
    echo "FAIL: no window titled Ladograf was shown"
    exit 1
fi
width=$(awk '/Width:/ {print $2}' <<<"$info")
height=$(awk '/Height:/ {print $2}' <<<"$info")
echo "window: ${width}x${height}"
# Xvfb reports 96 dpi, where the client area is 625 x 406 pixels.
if [ "$width" != 625 ] || [ "$height" != 406 ]; then
    echo "FAIL: the window is not 625x406"
    exit 1
fi
echo "PASS: the main window appeared on xcb"
