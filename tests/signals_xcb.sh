#!/usr/bin/env bash
# Ends the real program (xcb, on a display of its own) with each signal a
# desktop session or a terminal sends to end a program. Each must end it as
# "&Ende" does: window position saved, exit status 0.
#
#   signals_xcb.sh LADOGRAF
set -u
# shellcheck source=xcb_lib.sh
source "$(dirname "$0")/xcb_lib.sh"
xcb_own_display "$@"

if [ $# -ne 1 ]; then
    echo "usage: $0 LADOGRAF" >&2
    exit 2
fi
program=$1

# Who sends it.
signals=(
    "TERM  logout, shutdown, kill"
    "INT   Ctrl+C in the terminal that started it"
    "HUP   that terminal being closed"
)

xcb_scratch
failed=0
for entry in "${signals[@]}"; do
    signal=${entry%% *}
    xcb_fresh_settings
    start_ladograf "$program"
    if ! wait_window Ladograf "$ladograf_pid"; then
        show_log
        failed=$((failed + 1))
        continue
    fi
    sleep 0.3 # past start-up, idle in its event loop
    kill -s "$signal" "$ladograf_pid"
    if ! wait_exit "$ladograf_pid" 10; then
        echo "FAIL: SIG$signal: $(describe_status "$exit_status")"
        failed=$((failed + 1))
        continue
    fi
    if [ "$exit_status" != 0 ]; then
        echo "FAIL: SIG$signal: $(describe_status "$exit_status"), not 0"
        show_log
        failed=$((failed + 1))
        continue
    fi
    if ! check_settings; then
        echo "FAIL: SIG$signal: the window position was not saved"
        failed=$((failed + 1))
        continue
    fi
    echo "PASS: SIG$signal: status 0, position saved"
done

if [ "$failed" -ne 0 ]; then
    echo "$failed of ${#signals[@]} signals did not end the program like \"&Ende\""
    exit 1
fi
