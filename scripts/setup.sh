#!/usr/bin/env bash
# Sets Ladograf up on a Debian or Ubuntu machine and then starts it ("run"),
# runs the whole test suite ("test"), the benchmark ("bench") or the browser
# bench of the over-the-wire model ("wirebench", root only: it makes network
# namespaces; see bench/browser/run.sh). For
# developers and CI also: the suite in the sanitizer build ("asan"), the
# layout and static checks of the sources ("lint"), and the parsers' fuzz
# targets, each for a bounded time ("fuzz"; LADOGRAF_FUZZ_SECONDS each,
# default 45).
#
#   setup.sh [run|test|bench|wirebench|asan|lint|fuzz]
#   setup.sh bench [--million] [--cold]
#
# The benchmark measures trees of up to 100,000 files; --million adds one of
# 1,000,000 (some 15 minutes more on a two-core machine, and a few hundred
# MB of inodes in the temporary folder while it lasts). --cold (as root)
# adds the report beside du and ncdu over a tree of 1,000,000 files with the
# system's caches emptied before every run (some 15 minutes more).
# LADOGRAF_BENCH_ROUNDS (default 5) sets its rounds, LADOGRAF_BENCH_PAIRS
# (default 20) how often each window is started for the start-up,
# LADOGRAF_BENCH_COLD_ROUNDS (default 3) the rounds with emptied caches.
#
# LADOGRAF_WARNINGS_AS_ERRORS=ON in the environment makes compiler warnings
# fail the build (CI sets it).
#
# Installing packages needs root: run it as root, or as a user who may use
# sudo (the script asks sudo only for apt-get, and only when something is
# missing).
set -euo pipefail

mode=${1:-run}
case "$mode" in
    run|test|bench|wirebench|asan|lint|fuzz) ;;
    *) echo "usage: $0 [run|test|bench|wirebench|asan|lint|fuzz]" >&2; exit 2 ;;
esac
million=()
cold=false
for flag in "${@:2}"; do
    if [ "$mode" = bench ] && [ "$flag" = --million ]; then
        million=(--million)
    elif [ "$mode" = bench ] && [ "$flag" = --cold ]; then
        cold=true
    else
        echo "usage: $0 [run|test|bench|wirebench|asan|lint|fuzz], or $0 bench [--million] [--cold]" >&2
        exit 2
    fi
done
if $cold && [ "$(id -u)" -ne 0 ]; then
    echo "bench --cold empties the system's caches before every run: run it as root" >&2
    exit 2
fi

cd "$(dirname "$0")/.."

packages=(
    cmake ninja-build g++
    qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-svg-dev qt6-qpa-plugins
    # the toolkit's own dialogs in German
    qt6-translations-l10n
    libgl-dev libxkbcommon-x11-0 libxcb-cursor0
    xvfb xauth x11-utils tzdata fonts-dejavu-core dpkg-dev file
    lintian desktop-file-utils appstream groff-base man-db
    # the X11 tests: driving the program from outside, and their drag source
    xdotool libx11-dev libxcb1-dev
    # the AT-SPI tests: session and accessibility buses, the registry, and
    # the checker (Python with the Atspi bindings)
    dbus at-spi2-core python3-gi gir1.2-atspi-2.0
    # the Markdown tests read the tables back with GitHub's own renderer
    cmark-gfm
    # running tests as an ordinary user (scripts/run_unprivileged.sh)
    passwd util-linux
    # the transfer sizes: the compression libraries servers use
    zlib1g-dev libbrotli-dev libzstd-dev pkg-config
    # pages: Gumbo, the HTML5 parser (CSS has a tokeniser of our own)
    libgumbo-dev
    # the report's walk hands the kernel a folder's looks at once (io_uring)
    liburing-dev
)
if [ "$mode" = lint ]; then
    packages+=(git clang-format clang-tidy)
fi
if [ "$mode" = bench ]; then
    # the command-line compressors the transfer sizes are measured against
    packages+=(gzip brotli zstd)
    # du's package is always there; ncdu is the other walker the report is
    # held against, and the start-up is timed with the X DAMAGE extension.
    packages+=(ncdu libxcb-damage0-dev)
    # what a page loads, held against what Chromium fetches (headless);
    # Python's documentation is the real web build it is tried on
    packages+=(chromium python3 python3-doc)
fi
if [ "$mode" = wirebench ]; then
    # The server (with its Brotli modules), the browser, curl, the
    # certificate, the pictures of the page sets, the precompressed files,
    # the namespaces and the ping (npm, for the page sets' packages, below).
    packages+=(nginx libnginx-mod-http-brotli-static libnginx-mod-http-brotli-filter
        chromium curl openssl ca-certificates imagemagick gzip brotli python3
        iproute2 iputils-ping procps)
    # npm comes with Node.js where that is installed from elsewhere; Debian's
    # own npm only where there is none (the two would clash).
    command -v npm >/dev/null || packages+=(npm)
fi
if [ "$mode" = fuzz ]; then
    # clang 14 with libFuzzer and the sanitizers' runtimes; llvm brings the
    # symbolizer that puts file and line into a finding's stack
    packages+=(clang libclang-rt-14-dev llvm)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -eq 0 ]; then
        as_root=()
    elif command -v sudo >/dev/null; then
        echo "(installing packages needs root: asking sudo)"
        as_root=(sudo)
    else
        echo "Packages are missing and this is not root: run this script as root." >&2
        exit 1
    fi
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

preset=default
[ "$mode" = asan ] && preset=asan
[ "$mode" = fuzz ] && preset=fuzz
cmake --preset "$preset" -DLADOGRAF_WARNINGS_AS_ERRORS="${LADOGRAF_WARNINGS_AS_ERRORS:-OFF}"
cmake --build --preset "$preset"

# A display for the program or the window tests: the desktop's own, else a
# virtual one. (The X11 tests start displays of their own either way.)
with_display() {
    if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
        "$@"
    else
        bash tests/with_xvfb.sh --screen 1280x1024x24 -- "$@"
    fi
}

case "$mode" in
    run) with_display build/src/ladograf ;;
    test) with_display ctest --preset default ;;
    asan) with_display ctest --preset asan ;;
    fuzz) bash fuzz/run.sh ;;
    # Chromium and curl through an emulated link, against the model.
    wirebench) bash bench/browser/run.sh build ;;
    # The window offscreen, the report as a process, then the window on a
    # virtual X server of its own (it never uses the desktop's display).
    bench)
        rounds=${LADOGRAF_BENCH_ROUNDS:-5}
        build/bench/ladograf_bench "${million[@]}" --rounds "$rounds"
        build/bench/process_bench 100000 "${million[@]}" --rounds "$rounds"
        # with the caches emptied before every run: the disk's part of a walk
        if $cold; then
            build/bench/process_bench 1000000 --cold --rounds "${LADOGRAF_BENCH_COLD_ROUNDS:-3}"
        fi
        bash bench/window_bench.sh build "${LADOGRAF_BENCH_PAIRS:-20}" 100000
        # the transfer sizes against gzip, brotli and zstd on installed documentation
        build/bench/transfer_bench
        # reading a page of 10,000 references, and a page's files against Chromium's
        build/bench/page_bench --rounds "$rounds"
        python3 bench/page_chromium.py build/bench/page_requests
        ;;
    lint)
        # Every C++ file keeps the layout of .clang-format ...
        git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
        # ... and the program's sources pass the checks of .clang-tidy.
        run-clang-tidy -quiet -p build -j "$(nproc)" "$PWD/src/" >/tmp/ladograf-tidy.log 2>&1 \
            || { grep -E 'warning:|error:' /tmp/ladograf-tidy.log; exit 1; }
        echo "lint: layout and static checks passed"
        ;;
esac
