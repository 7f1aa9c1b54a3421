#!/usr/bin/env bash
# Runs the tests labelled "filesystem" (tests/CMakeLists.txt) as an ordinary
# user. Root reads every folder, so as root the cases about folders that
# cannot be read only skip; CI runs as root.
#
#   scripts/run_unprivileged.sh [BUILD_DIR]     (default: build)
#
# As root it runs them as the user "ladograf-test", made if missing (no
# password, no login shell, no home). That user gets a scratch folder of its
# own for temporary files, settings and CTest's records, and a copy of the
# test programs there: it never writes into the build or source tree, and
# need not be able to reach them. Not as root, it runs the tests as the
# current user.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(cd "${1:-build}" && pwd)
label=filesystem
user=ladograf-test

if [ "$(id -u)" -ne 0 ]; then
    exec ctest --test-dir "$build" -L "$label" --no-tests=error --output-on-failure
fi

if ! id -u "$user" >/dev/null 2>&1; then
    useradd --system --user-group --no-create-home --home-dir /nonexistent \
        --shell /usr/sbin/nologin "$user"
fi
uid=$(id -u "$user")
gid=$(id -g "$user")

scratch=$(mktemp -d /tmp/ladograf-unprivileged.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/tests" "$scratch/home" "$scratch/tmp" "$scratch/config" \
    "$scratch/data" "$scratch/cache" "$scratch/run"

# The test list with the build's paths turned into the copy's; the test
# programs are self-contained apart from the system's libraries.
from="$build/tests"
to="$scratch/tests"
while IFS= read -r line || [ -n "$line" ]; do
    printf '%s\n' "${line//"$from"/"$to"}"
done <"$from/CTestTestfile.cmake" >"$to/CTestTestfile.cmake"
find "$from" -maxdepth 1 -type f -perm -u+x -exec cp -p {} "$to/" \;

chown -R "$uid:$gid" "$scratch"
chmod 700 "$scratch" "$scratch/run"

echo "Running the tests labelled \"$label\" as user $user (uid $uid)"
cd "$scratch"
status=0
setpriv --reuid="$uid" --regid="$gid" --init-groups -- \
    env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 \
    HOME="$scratch/home" TMPDIR="$scratch/tmp" \
    XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
    XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run" \
    ctest --test-dir "$scratch/tests" -L "$label" --no-tests=error --output-on-failure || status=$?
# Which cases still skipped, as this user, and why.
skipped=$(grep -E '^SKIP ' "$scratch/tests/Testing/Temporary/LastTest.log" 2>/dev/null || true)
if [ -n "$skipped" ]; then
    echo "Skipped as user $user:"
    printf '%s\n' "$skipped"
else
    echo "No test case skipped as user $user."
fi
cd /
exit "$status"
