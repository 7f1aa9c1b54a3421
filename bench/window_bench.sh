#!/usr/bin/env bash
# The real program on the X11 platform, measured from outside on a virtual
# X server of its own (Xvfb, 96 dpi): its start-up until the window is
# painted against the minimal window (a tree view and four buttons, built
# the same way), and the memory a row once it has taken in a tree given on
# its command line (as a drop takes it), against a tree of one file.
#
#   bench/window_bench.sh [BUILD] [PAIRS] [FILES]
#
# BUILD is the build folder (default build), PAIRS the rounds of the
# start-up, each starting both programs (default 20), FILES the size of the
# tree for the memory (default 100000).
set -euo pipefail

build=${1:-build}
pairs=${2:-20}
files=${3:-100000}
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${LADOGRAF_BENCH_XVFB:-}" ]; then
    LADOGRAF_BENCH_XVFB=1 exec bash "$here/../tests/with_xvfb.sh" --screen 1280x1024x24 --dpi 96 \
        -- bash "$0" "$@"
fi

for tool in "$build/src/ladograf" "$build/bench/minimal_window" "$build/bench/paint_timer" \
    "$build/bench/process_bench"; do
    if [ ! -x "$tool" ]; then
        echo "no $tool: build first (paint_timer needs libxcb-damage0-dev)" >&2
        exit 2
    fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/ladograf-window-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# Settings and runtime files of their own, never the user's.
export XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb

echo "== start-up on Xvfb: Ladograf against the minimal window (target: ratio <= 1.1)"
"$build/bench/paint_timer" --rounds "$pairs" -- "$build/src/ladograf" -- "$build/bench/minimal_window"

echo
echo "== memory in the real window after taking in $files files (target: <= 200 B a row)"
"$build/bench/process_bench" --make-tree "$files" "$scratch/baum"
"$build/bench/process_bench" --make-tree 1 "$scratch/eine"
rows=$(find "$scratch/baum" -mindepth 1 | wc -l)
# Settled: painted, and no processor time used over the quiet period.
"$build/bench/paint_timer" --rounds 3 --idle --memory --quiet 500 --timeout 900 --per-row "$rows" \
    -- "$build/src/ladograf" "$scratch/baum" -- "$build/src/ladograf" "$scratch/eine"
