#!/usr/bin/env bash
# The browser bench: loads fixed page sets cold through an emulated link and
# holds the load times and byte counts against Ladograf's over-the-wire
# model. Needs root (network namespaces, TUN devices), nginx with its Brotli
# modules, Chromium, curl, openssl and ImageMagick (scripts/setup.sh
# wirebench installs them), and a build with build/src/ladograf and
# build/bench/delay_line.
#
#   bench/browser/run.sh [BUILD_DIR]
#
# Environment:
#   LADOGRAF_WIREBENCH_RUNS   runs per case (default 5)
#   LADOGRAF_WIREBENCH_OUT    where the table, the raw results and the link's
#                             packet logs go (default BUILD_DIR/wirebench)
#   LADOGRAF_WIREBENCH_CACHE  where the npm packages of the page sets are
#                             kept between runs (default ~/.cache/ladograf-wirebench)
#   LADOGRAF_WIREBENCH_ONLY   a subset for trying things out, e.g.
#                             "profiles=Kabel;sets=small;http=2;setups=raw"
#
# It prints the link's verification and the tables (Markdown, German as
# the program is) and writes them to OUT/results.md, the raw figures to
# OUT/results.json and the link's packet logs to OUT/traces/; afterwards
# `python3 bench/browser/analyze.py OUT` reads the logs (bytes per response
# and connection, handshakes, slow start, losses) and `python3
# bench/browser/report.py OUT` writes the tables again. The delay line runs
# at real-time priority, the browser, curl and nginx at nice -10, so that
# builds beside the bench disturb it little; a quiet machine is still best.
#
# Everything it starts lives in two network namespaces of its own, joined
# only by the delay line: no packet leaves them. On exit, also on Ctrl-C or
# SIGTERM, every process in them, the namespaces (and with them the TUN
# devices) and the temporary folder are removed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)

if [ "$(id -u)" -ne 0 ]; then
    echo "wirebench: needs root for network namespaces and TUN devices" >&2
    exit 1
fi
for tool in nginx chromium curl openssl convert gzip brotli ip ping; do
    command -v "$tool" >/dev/null || { echo "wirebench: $tool is missing (scripts/setup.sh wirebench)" >&2; exit 1; }
done
for binary in "$build/src/ladograf" "$build/bench/delay_line"; do
    [ -x "$binary" ] || { echo "wirebench: $binary is missing: build first" >&2; exit 1; }
done

# Names unique to this run, so that two runs or a stale one never collide.
tag=$$
client_ns=lgwb-client-$tag
server_ns=lgwb-server-$tag
work=$(mktemp -d /tmp/ladograf-wirebench.XXXXXX)
# nginx's workers run as www-data and read the sites from here.
chmod 755 "$work"
driver_pid=

cleanup() {
    local status=$?
    trap - EXIT INT TERM
    if [ -n "$driver_pid" ]; then
        kill -TERM "$driver_pid" 2>/dev/null || true
        wait "$driver_pid" 2>/dev/null || true
    fi
    # Whatever still runs inside the namespaces is ours: nginx, Chromium,
    # curl, the delay line (it attaches to both namespaces).
    local ns pid
    for ns in "$client_ns" "$server_ns"; do
        if ip netns list | grep -qw "$ns"; then
            for pid in $(ip netns pids "$ns" 2>/dev/null); do
                kill -TERM "$pid" 2>/dev/null || true
            done
        fi
    done
    sleep 0.5
    for ns in "$client_ns" "$server_ns"; do
        if ip netns list | grep -qw "$ns"; then
            for pid in $(ip netns pids "$ns" 2>/dev/null); do
                kill -KILL "$pid" 2>/dev/null || true
            done
            ip netns del "$ns" 2>/dev/null || true
        fi
    done
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Two namespaces, each with loopback and one TUN device; the only route
# between them is the delay line. 198.18.0.0/15 is the range set aside for
# benchmarking network devices (RFC 2544).
ip netns add "$client_ns"
ip netns add "$server_ns"
for pair in "$client_ns wbc0 198.18.0.1 198.18.0.2" "$server_ns wbs0 198.18.0.2 198.18.0.1"; do
    read -r ns dev address peer <<<"$pair"
    ip -n "$ns" link set lo up
    # IPv6 would add router solicitations to the link's counts.
    ip netns exec "$ns" sysctl -q -w net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1
    # Every connection starts cold: no slow-start threshold or round trip
    # remembered from the run before.
    ip netns exec "$ns" sysctl -q -w net.ipv4.tcp_no_metrics_save=1
    ip -n "$ns" tuntap add dev "$dev" mode tun
    ip -n "$ns" addr add "$address" peer "$peer" dev "$dev"
    ip -n "$ns" link set "$dev" up
done

out=${LADOGRAF_WIREBENCH_OUT:-$build/wirebench}
mkdir -p "$out"
# The driver runs in the background so that the traps fire at once.
python3 -u "$here/wirebench.py" \
    --build "$build" --work "$work" --out "$out" \
    --cache "${LADOGRAF_WIREBENCH_CACHE:-$HOME/.cache/ladograf-wirebench}" \
    --client-ns "$client_ns" --server-ns "$server_ns" \
    --runs "${LADOGRAF_WIREBENCH_RUNS:-5}" --only "${LADOGRAF_WIREBENCH_ONLY:-}" &
driver_pid=$!
wait "$driver_pid"
