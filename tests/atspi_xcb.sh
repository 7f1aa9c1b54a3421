#!/usr/bin/env bash
# What a screen reader gets from the real program: the program runs on the
# X11 platform with the accessibility bus of a desktop whose assistive
# technology is switched on, and atspi_check.py reads and drives it over
# AT-SPI (and with real key presses); then the program must end cleanly on
# SIGTERM. Each run has a display, a session bus and an accessibility bus of
# its own, and ends everything it started.
#
#   atspi_xcb.sh CHECK LADOGRAF      (CHECK: see atspi_check.py --help)
set -u
# shellcheck source=xcb_lib.sh
source "$(dirname "$0")/xcb_lib.sh"
# shellcheck source=atspi_lib.sh
source "$(dirname "$0")/atspi_lib.sh"
atspi_own_display_and_bus "$@"

if [ $# -ne 2 ]; then
    echo "usage: $0 CHECK LADOGRAF" >&2
    exit 2
fi
check=$1
program=$2

xcb_scratch
trap atspi_cleanup EXIT
atspi_fixture || exit 1
atspi_start_buses || exit 1
atspi_start_ladograf "$program"

# Debian's interpreter, where python3-gi and the Atspi bindings are.
/usr/bin/python3 "$xcb_here/atspi_check.py" "$check" --pid "$ladograf_pid" \
    --fixture "$fixture" --opened "$opened"
status=$?

# Then the program ends as at a logout. In the sanitizer build this is where
# a fault or a leak behind the accessible objects shows.
kill -TERM "$ladograf_pid" 2>/dev/null
if ! wait_exit "$ladograf_pid" 20 || [ "$exit_status" -ne 0 ]; then
    echo "FAIL: the program did not end cleanly on SIGTERM: $(describe_status "$exit_status")"
    status=1
elif grep -q 'Sanitizer' "$scratch/ladograf.log"; then
    echo "FAIL: the sanitizer reported"
    status=1
fi
ladograf_pid=""
if [ "$status" -ne 0 ]; then
    show_log
fi
exit "$status"
