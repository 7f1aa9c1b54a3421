#!/usr/bin/env bash
# The report against the floor of learning the same facts with find (walk
# the tree, stat every entry): medians of a few warm runs, their ratio, and
# the report's peak memory a row.
#
#   bench/report_bench.sh [PROGRAM] [N | TREE] [RUNS]
#
# PROGRAM defaults to build/src/ladograf. A number N (default 100000) makes a
# tree of N files in a temporary folder, about 100 a folder under ten top
# folders, removed at the end; a folder TREE is taken as it is. RUNS
# defaults to 5.
set -euo pipefail

program=${1:-build/src/ladograf}
what=${2:-100000}
runs=${3:-5}

if [ ! -x "$program" ]; then
    echo "no program at $program (build first, or name it)" >&2
    exit 2
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if [[ "$what" =~ ^[0-9]+$ ]]; then
    tree=$scratch/baum
    echo "making a tree of $what files ..." >&2
    made=0
    folder=0
    while ((made < what)); do
        dir=$tree/bereich$((folder % 10))/seite$folder
        mkdir -p "$dir"
        for ((i = 0; i < 100 && made < what; i++, made++)); do
            : >"$dir/datei$i.htm" # a redirection, no process a file
        done
        folder=$((folder + 1))
    done
    # Sizes from 0 to about 200 KB, set a class at a time; the files stay
    # sparse, so the tree costs almost no disk.
    for class in 0 1 2 3 4 5 6 7; do
        find "$tree" -type f -name "datei*$class.htm" -print0 | xargs -0 -r truncate -s $((class * 26021))
    done
else
    tree=$what
    if [ ! -d "$tree" ]; then
        echo "no folder $tree" >&2
        exit 2
    fi
fi

# Milliseconds of one run of a command, output thrown away.
millis() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null
    local end=$EPOCHREALTIME
    echo $(((${end/./} - ${start/./}) / 1000))
}
median() {
    printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"
}
# Peak resident memory of one run in KB: from GNU time where it is
# installed, else the kernel's high-water mark read until the process ends.
peak_kb() {
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f '%M' -o "$scratch/peak" "$@" >/dev/null
        tail -n 1 "$scratch/peak"
    else
        "$@" >/dev/null &
        local pid=$! hwm=0 now
        while now=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null) && [ -n "$now" ]; do
            hwm=$now
            sleep 0.005
        done
        wait "$pid"
        echo "$hwm"
    fi
}

find_floor() { find "$tree" -printf '%s %T@\n'; }
report() { "$program" --report --format csv "$tree"; }

# Warm the caches, and count the report's rows (header and total lines aside).
find_floor >/dev/null
rows=$(($(report | wc -l) - 2))

find_times=()
report_times=()
for ((r = 0; r < runs; r++)); do
    find_times+=("$(millis find_floor)")
    report_times+=("$(millis report)")
done
find_ms=$(median "${find_times[@]}")
report_ms=$(median "${report_times[@]}")

# Memory a row: the peak for the tree less the peak for a tree of one file.
mkdir -p "$scratch/klein" && : >"$scratch/klein/eine.htm"
base_kb=$(peak_kb "$program" --report --format csv "$scratch/klein")
tree_kb=$(peak_kb "$program" --report --format csv "$tree")

echo "tree:                      $tree ($rows rows)"
echo "find -printf '%s %T@\\n':   $find_ms ms   (median of $runs: ${find_times[*]})"
echo "ladograf --report csv:     $report_ms ms   (median of $runs: ${report_times[*]})"
awk -v f="$find_ms" -v r="$report_ms" 'BEGIN { printf "ratio report / find:       %.2f\n", (f > 0 ? r / f : 0) }'
awk -v t="$tree_kb" -v b="$base_kb" -v n="$rows" 'BEGIN {
    printf "peak memory:               %.1f MB (one file: %.1f MB), %.0f B a row\n",
        t / 1024, b / 1024, (n > 0 ? (t - b) * 1024 / n : 0) }'
