#!/usr/bin/env bash
# Runs fuzz targets of the fuzzing build (preset "fuzz", build-fuzz/), one
# after the other, each from a copy of its seed corpus in a temporary
# folder, so the repository stays as it is:
#
#   bash fuzz/run.sh [TARGET...]      (default: every fuzz/fuzz_*.cpp)
#
# LADOGRAF_FUZZ_SECONDS sets each target's time (default 45). A crash, a
# sanitizer's finding, a broken property or a slow input fails the run; the
# input is printed, and kept in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${LADOGRAF_FUZZ_SECONDS:-45}
build=$PWD/build-fuzz
findings=$build/findings

targets=("$@")
if ((${#targets[@]} == 0)); then
    for source in fuzz/fuzz_*.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/ladograf-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$findings"

# Undefined behaviour is built to stop the run; the stack says where.
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0

failed=()
for target in "${targets[@]}"; do
    program=$build/fuzz/$target
    if [ ! -x "$program" ]; then
        echo "$target: $program is not built (its line in fuzz/CMakeLists.txt?)" >&2
        failed+=("$target")
        continue
    fi
    corpus=$work/$target
    mkdir -p "$corpus"
    if [ -d "fuzz/corpus/$target" ]; then
        cp -- "fuzz/corpus/$target"/* "$corpus"/ 2>/dev/null || true
    fi
    options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
             -artifact_prefix="$findings/$target-")
    # Words the parsers look for: Qt compares them, and Qt is not
    # instrumented, so libFuzzer would not find them on its own.
    [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
    echo "== $target: ${seconds} s from $(find "$corpus" -type f | wc -l) seeds"
    log=$work/$target.log
    if "$program" "${options[@]}" "$corpus" >"$log" 2>&1; then
        grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^Done' "$log" || true
    else
        tail -n 80 "$log"
        echo "!! $target failed; the input is kept as $findings/$target-*" >&2
        failed+=("$target")
    fi
done

if ((${#failed[@]})); then
    echo "fuzz: failed: ${failed[*]}" >&2
    exit 1
fi
echo "fuzz: ${#targets[@]} targets, ${seconds} s each, nothing found"
