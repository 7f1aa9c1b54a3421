#!/usr/bin/env bash
# Runs a command on a virtual X display of its own and returns its status.
#
#   with_xvfb.sh [--screen WxHxD] [--dpi N] [--] command [args...]
#
# Xvfb picks a free display number itself (-displayfd) and tells it once it
# accepts clients, so runs in parallel never race for one. Only clients that
# hold the run's own cookie may connect, and only over the local socket.
set -u

screen=1280x1024x24
dpi=""
while [ $# -gt 0 ]; do
    case "$1" in
        --screen) screen=$2; shift 2 ;;
        --dpi) dpi=$2; shift 2 ;;
        --) shift; break ;;
        -*) echo "with_xvfb.sh: unknown option $1" >&2; exit 2 ;;
        *) break ;;
    esac
done
if [ $# -eq 0 ]; then
    echo "usage: with_xvfb.sh [--screen WxHxD] [--dpi N] [--] command [args...]" >&2
    exit 2
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/xvfb.XXXXXX") || exit 1
xvfb_pid=""
watchdog_pid=""
cleanup() {
    [ -n "$watchdog_pid" ] && kill "$watchdog_pid" 2>/dev/null
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
# The server reads every entry of its file whatever display it names, so the
# cookie can be written before the number is known.
: >"$scratch/server.auth" && : >"$scratch/client.auth" || exit 1
xauth -q -f "$scratch/server.auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie" || exit 1

mkfifo "$scratch/displayfd" || exit 1
args=(-displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset -auth "$scratch/server.auth")
[ -n "$dpi" ] && args+=(-dpi "$dpi")
Xvfb "${args[@]}" 3>"$scratch/displayfd" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
# Should this shell be killed outright (a test runner giving up on it), the
# server goes too, a second later.
(
    trap - TERM INT HUP EXIT
    while kill -0 $$ 2>/dev/null; do sleep 1; done
    kill "$xvfb_pid" 2>/dev/null
) </dev/null >/dev/null 2>&1 &
watchdog_pid=$!

# The fifo hands over the number once the server listens, or end of file if
# it died first.
number=""
read -r -t 30 number <"$scratch/displayfd"
if ! [[ "$number" =~ ^[0-9]+$ ]]; then
    echo "with_xvfb.sh: Xvfb did not start" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
fi

export DISPLAY=":$number"
export XAUTHORITY="$scratch/client.auth"
xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie" || exit 1

"$@"
status=$?
exit "$status"
