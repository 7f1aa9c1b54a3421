#!/usr/bin/env bash
# Starts the real program on the X11 (xcb) platform and waits for its main
# window to appear, then ends it. Runs on a virtual display of its own at
# 96 dpi.
set -u
# shellcheck source=xcb_lib.sh
source "$(dirname "$0")/xcb_lib.sh"
xcb_own_display "$@"
program=$1

xcb_scratch
start_ladograf "$program"
# Only the program's viewable window counts: Qt also makes an unmapped
# 1x1 window of the same name.
wait_window Ladograf "$ladograf_pid" || { show_log; exit 1; }
kill "$ladograf_pid" 2>/dev/null
wait "$ladograf_pid" 2>/dev/null

echo "window: ${win_w}x${win_h}"
# At 96 dpi the client area is 625 x 406 pixels.
if [ "$win_w" != 625 ] || [ "$win_h" != 406 ]; then
    echo "FAIL: the window is not 625x406"
    exit 1
fi
echo "PASS: the main window appeared on xcb"
