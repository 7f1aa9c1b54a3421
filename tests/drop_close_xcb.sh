#!/usr/bin/env bash
# Drops a folder onto the real program from another program (XDND on an X
# display of its own), then ends the program:
#
#   small     3 files; once their rows show, Alt+E ("&Ende")
#   ende      100,000 files; Alt+E while the drop still runs
#   wm-close  100,000 files; the window manager's close (WM_DELETE_WINDOW)
#             while the drop still runs
#   sigterm   100,000 files; SIGTERM while the drop still runs
#
# Passes when the program ends by itself with status 0 and has saved its
# window position in clean settings.
#
#   drop_close_xcb.sh MODE LADOGRAF DRAGSOURCE
set -u
# shellcheck source=xcb_lib.sh
source "$(dirname "$0")/xcb_lib.sh"
xcb_own_display "$@"

if [ $# -ne 3 ]; then
    echo "usage: $0 small|ende|wm-close|sigterm LADOGRAF DRAGSOURCE" >&2
    exit 2
fi
mode=$1 program=$2 tool=$3
case "$mode" in
    small | ende | wm-close | sigterm) ;;
    *) echo "unknown mode $mode" >&2; exit 2 ;;
esac

xcb_scratch

if [ "$mode" = small ]; then
    top="$scratch/klein"
    mkdir -p "$top"
    for name in eins zwei drei; do
        head -c 1500 /dev/zero >"$top/$name.txt"
    done
else
    top="$scratch/baum"
    if ! "$tool" --make-tree "$top" 100000; then
        echo "FAIL: could not make the tree of 100,000 files"
        exit 1
    fi
fi

start_ladograf "$program"
wait_window Ladograf "$ladograf_pid" || { show_log; exit 1; }
ink_before=$(rows_ink "$tool" "$window")
drop_onto_program "$tool" "$top" || { show_log; exit 1; }
now_us
taken=$now
ticks_taken=$(cpu_ticks "$ladograf_pid")

if [ "$mode" = small ]; then
    # The drop is over once its rows are drawn.
    shown=""
    for _ in $(seq 1 50); do
        ink=$(rows_ink "$tool" "$window")
        if [ "$ink" -gt "$ink_before" ]; then
            shown=yes
            break
        fi
        alive "$ladograf_pid" || break
        sleep 0.1
    done
    if [ -z "$shown" ]; then
        echo "FAIL: no rows appeared in the list after the drop"
        show_log
        exit 1
    fi
    echo "the program took the dropped file list; its rows showed $(seconds_since "$taken") s later"
    sleep 0.5
    press_ende "$window"
else
    # A drop of this size keeps the program busy for well over a second.
    # Close right at its start, while it walks the folders: today's program
    # takes events during a drop only where it shows new rows, and its last
    # part sorts and sums the list without looking at events at all, so a
    # late close would only be seen once the drop is over.
    # First make sure it is at work: it used processor time, or it is
    # runnable (on a loaded machine it may just be waiting for a core).
    runnable=0
    for _ in 1 2 3 4 5; do
        nap 0.01
        proc_state "$ladograf_pid"
        case "$state" in R | D) runnable=$((runnable + 1)) ;; esac
    done
    if ! alive "$ladograf_pid"; then
        echo "FAIL: the program ended during the drop, before it was closed"
        wait "$ladograf_pid"
        echo "  $(describe_status $?)"
        show_log
        exit 1
    fi
    busy=$(($(cpu_ticks "$ladograf_pid") - ticks_taken))
    if [ "$busy" -lt 1 ] && [ "$runnable" -lt 1 ]; then
        echo "FAIL: the program sat idle after the drop, so the close would not come" \
            "during the drop; make the tree bigger"
        exit 1
    fi
    case "$mode" in
        ende) press_ende "$window" ;;
        wm-close) "$tool" --close "$window" || exit 1 ;;
        sigterm) kill -TERM "$ladograf_pid" ;;
    esac
    now_us
    echo "the program took the dropped file list and was still busy with it" \
        "(${busy} ticks of processor time, runnable at ${runnable} of 5 looks);" \
        "closed ($mode) $(seconds_since "$taken") s after it took the list"
fi
now_us
closed=$now

if ! wait_exit "$ladograf_pid" 20; then
    echo "FAIL: the program did not end within 20 s of the close"
    show_log
    exit 1
fi
echo "the program ended $(seconds_since "$closed") s after the close: $(describe_status "$exit_status")"
if [ "$exit_status" != 0 ]; then
    echo "FAIL: the program did not end with status 0"
    show_log
    exit 1
fi
check_settings || exit 1
echo "PASS: $mode: status 0, position saved ($(grep -E '^_(Top|Left)=' "$settings" | tr '\n' ' '))"
