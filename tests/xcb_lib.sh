# shellcheck shell=bash
# Shared by the X11 test scripts (sourced): a virtual display of the script's
# own, scratch folders for the settings, and the steps of starting the
# program, dragging onto its list and waiting for its end.

xcb_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Runs the calling script again on a display of its own, at 96 dpi where the
# main window is 625 x 406 pixels. The desktop's display is never used: the
# tests move the pointer.
xcb_own_display() {
    if [ -z "${LADOGRAF_TEST_XVFB:-}" ]; then
        LADOGRAF_TEST_XVFB=1 exec bash "$xcb_here/with_xvfb.sh" --screen 1280x1024x24 --dpi 96 \
            -- bash "$0" "$@"
    fi
}

# Scratch folders for settings and runtime files, never the user's own;
# everything started here is ended on the way out.
xcb_scratch() {
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/ladograf-test.XXXXXX") || exit 1
    trap xcb_cleanup EXIT
    ulimit -c 0 # a crash is what some tests look for: no core files
    # A FIFO nobody writes to, for short waits without starting a process.
    mkfifo "$scratch/nap" && exec {nap_fd}<>"$scratch/nap"
    xcb_fresh_settings
}

# A new, empty settings store; every run starts from it.
xcb_fresh_settings() {
    rm -rf "$scratch/config" "$scratch/run"
    export XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/run"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    settings="$XDG_CONFIG_HOME/Fennek Software/Ladograf.conf"
}

# Only the shell's own jobs not yet waited for: a process id that was
# waited for may already belong to someone else.
xcb_cleanup() {
    local pid
    for pid in $(jobs -p); do
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$scratch"
}

# What runs between the drop and the close uses shell builtins only: on a
# loaded machine starting a process (even sleep) can take tens of
# milliseconds.

# Waits SECONDS (fractions allowed).
nap() {
    read -r -t "$1" -u "$nap_fd" _
    return 0
}

# True while the process runs; an ended child not yet waited for is not running.
alive() {
    local stat state
    { IFS= read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
    stat=${stat##*) }
    state=${stat%% *}
    [ "$state" != Z ] && [ "$state" != X ]
}

# The process state letter: R running or waiting for a processor, S asleep
# (an idle program waiting for events), D waiting for the disk, ...
proc_state() {
    local stat
    { IFS= read -r stat <"/proc/$1/stat"; } 2>/dev/null || { state=""; return 1; }
    stat=${stat##*) }
    state=${stat%% *}
}

# Processor time the process used so far, in clock ticks.
cpu_ticks() {
    local stat fields
    { IFS= read -r stat <"/proc/$1/stat"; } 2>/dev/null || { echo 0; return; }
    read -r -a fields <<<"${stat##*) }"
    echo $((fields[11] + fields[12]))
}

# Starts the program on xcb with the signals at their defaults (a shell
# starts background jobs with SIGINT ignored). Sets ladograf_pid.
start_ladograf() {
    QT_QPA_PLATFORM=xcb env --default-signal=INT,QUIT,HUP,TERM "$1" \
        >"$scratch/ladograf.log" 2>&1 &
    ladograf_pid=$!
}

# Starts the drag source with the given paths. Sets source_pid; its report
# lines go to $scratch/source.log.
start_source() {
    local tool=$1
    shift
    QT_QPA_PLATFORM=xcb "$tool" "$@" >"$scratch/source.log" 2>&1 &
    source_pid=$!
}

# Waits until PID shows a viewable window titled exactly NAME. Sets
# window, win_x, win_y, win_w and win_h.
wait_window() {
    local name=$1 pid=$2 info=""
    window=""
    for _ in $(seq 1 200); do
        window=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -n1)
        if [ -n "$window" ]; then
            info=$(xwininfo -id "$window" 2>/dev/null)
            grep -q IsViewable <<<"$info" && break
            window=""
        fi
        if ! alive "$pid"; then
            echo "FAIL: $name ended before its window appeared"
            return 1
        fi
        sleep 0.1
    done
    if [ -z "$window" ]; then
        echo "FAIL: no window titled $name was shown within 20 s"
        return 1
    fi
    win_x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
    win_y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
    win_w=$(awk '/Width:/ {print $2}' <<<"$info")
    win_h=$(awk '/Height:/ {print $2}' <<<"$info")
}

# Whether FILE holds the line.
has_line() {
    local line
    [ -f "$1" ] || return 1
    while IFS= read -r line; do
        [ "$line" = "$2" ] && return 0
    done <"$1"
    return 1
}

# Waits up to SECONDS for a line in FILE.
wait_for_line() {
    local tries=$(($3 * 100))
    for _ in $(seq 1 "$tries"); do
        has_line "$1" "$2" && return 0
        nap 0.01
    done
    return 1
}

# Microseconds on the wall clock, and seconds since such a time.
now_us() {
    now=${EPOCHREALTIME/[.,]/}
}
seconds_since() {
    local us=$((${EPOCHREALTIME/[.,]/} - $1))
    printf '%d.%02d' $((us / 1000000)) $((us % 1000000 / 10000))
}

# Inside the program's window at 96 dpi the file list spans about x 8..608,
# y 16..233; its rows start below the header.
list_x=$((8 + 300))
list_y=$((16 + 110))
rows_box="20 45 580 180"

# Drags from the middle of the source window onto the middle of the list the
# way a hand would: press, several moves, a short rest over the target so it
# can answer, release. Needs the geometry of both windows.
drag_onto_list() {
    local sx=$1 sy=$2 tx=$3 ty=$4 step
    xdotool mousemove --sync "$sx" "$sy"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.3
    for step in 1 2 3 4 5 6 7 8; do
        xdotool mousemove $((sx + (tx - sx) * step / 8)) $((sy + (ty - sy) * step / 8))
        sleep 0.08
    done
    xdotool mousemove $((tx + 5)) $((ty + 3))
    sleep 0.15
    xdotool mousemove "$tx" "$ty"
    sleep 0.3
    xdotool mouseup 1
}

# Starts the drag source with PATH..., drags onto the program's list and waits
# until the program has taken the file list from the source, which it does
# only in its drop handling. Needs window/win_x/win_y of the program.
drop_onto_program() {
    local tool=$1
    shift
    local program=("$window" "$win_x" "$win_y" "$win_w" "$win_h")
    start_source "$tool" "$@"
    wait_window Ziehquelle "$source_pid" || return 1
    local sx=$((win_x + win_w / 2)) sy=$((win_y + win_h / 2))
    window=${program[0]} win_x=${program[1]} win_y=${program[2]} win_w=${program[3]} win_h=${program[4]}
    drag_onto_list "$sx" "$sy" $((win_x + list_x)) $((win_y + list_y))
    if ! wait_for_line "$scratch/source.log" "gave text/uri-list" 10; then
        echo "FAIL: the program never fetched the dropped file list"
        sed 's/^/  source: /' "$scratch/source.log"
        return 1
    fi
    if ! has_line "$scratch/source.log" "drag ended: copy"; then
        echo "FAIL: the program did not accept the drop as a copy"
        sed 's/^/  source: /' "$scratch/source.log"
        return 1
    fi
}

# How many pixels of the list's rows area are not background.
rows_ink() {
    # shellcheck disable=SC2086
    QT_QPA_PLATFORM=xcb "$1" --ink "$2" $rows_box
}

# Closes the way a user does: focus the window, then Alt+E for "&Ende" on
# the keyboard (keys sent to a window directly are ignored as synthetic).
press_ende() {
    xdotool windowfocus --sync "$1" key --clearmodifiers alt+e
}

# Waits up to SECONDS for PID to end. Sets exit_status; a process still running
# then is killed and reported.
wait_exit() {
    local pid=$1 seconds=$2
    local tries=$((seconds * 20))
    for _ in $(seq 1 "$tries"); do
        alive "$pid" || break
        sleep 0.05
    done
    if alive "$pid"; then
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        exit_status=timeout
        return 1
    fi
    wait "$pid"
    exit_status=$?
}

describe_status() {
    local status=$1
    if [ "$status" = timeout ]; then
        echo "still running after the timeout (killed)"
    elif [ "$status" -gt 128 ]; then
        echo "killed by signal $((status - 128)) (SIG$(kill -l $((status - 128))))"
    else
        echo "exit status $status"
    fi
}

# The settings file must hold the window position written on the way out,
# in clean lines of an INI file.
check_settings() {
    if [ ! -f "$settings" ]; then
        echo "FAIL: no settings file at $settings"
        return 1
    fi
    local bad
    bad=$(LC_ALL=C grep -nvE '^(\[[A-Za-z]+\]|[A-Za-z0-9_]+=[[:print:]]*)?$' "$settings")
    if [ -n "$bad" ]; then
        echo "FAIL: garbled lines in the settings file:"
        sed 's/^/  /' <<<"$bad" | cat -A
        return 1
    fi
    if [ "$(head -n1 "$settings")" != "[General]" ]; then
        echo "FAIL: the settings file does not start with [General]"
        return 1
    fi
    local key
    for key in _Top _Left; do
        if [ "$(grep -cE "^$key=-?[0-9]+(\.[0-9]+)?\$" "$settings")" != 1 ]; then
            echo "FAIL: $key is not saved once as a number:"
            sed 's/^/  /' "$settings"
            return 1
        fi
    done
}

show_log() {
    if [ -s "$scratch/ladograf.log" ]; then
        echo "program output:"
        sed 's/^/  /' "$scratch/ladograf.log" | tail -n 20
    fi
}
