# shellcheck shell=bash
# Shared by the AT-SPI scripts (sourced after xcb_lib.sh): a display, a D-Bus
# session bus and an accessibility bus of the run's own, with the registry
# that screen readers talk to, and the program started on them.

# Runs the calling script again on a display and a session bus of its own,
# then makes sure that nothing started for the run is left running. Every
# process of the run inherits the tag LADOGRAF_ATSPI_RUN, including the
# buses' own daemons and whatever they start on request.
atspi_own_display_and_bus() {
    [ -n "${LADOGRAF_ATSPI_RUN:-}" ] && return
    local tag status
    tag=$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')
    LADOGRAF_ATSPI_RUN=$tag LADOGRAF_TEST_XVFB=1 bash "$xcb_here/with_xvfb.sh" \
        --screen "${ATSPI_SCREEN:-1280x1024x24}" --dpi "${ATSPI_DPI:-96}" \
        -- dbus-run-session -- bash "$0" "$@"
    status=$?
    atspi_no_leftovers "$tag" || status=1
    exit "$status"
}

# Processes (not yet ended) that carry the tag; a bus that goes away takes
# its clients with it a moment later, so they get a few seconds.
atspi_no_leftovers() {
    local tag=$1 left=() file pid stat
    for _ in $(seq 1 50); do
        left=()
        for file in $(grep -lzx "LADOGRAF_ATSPI_RUN=$tag" /proc/[0-9]*/environ 2>/dev/null); do
            pid=${file#/proc/}
            pid=${pid%/environ}
            # An ended process whose parent has not collected it runs no more.
            { IFS= read -r stat <"/proc/$pid/stat"; } 2>/dev/null || continue
            stat=${stat##*) }
            [ "${stat%% *}" = Z ] || left+=("$pid")
        done
        [ ${#left[@]} -eq 0 ] && return 0
        sleep 0.1
    done
    echo "FAIL: processes of this run were left running:"
    for pid in "${left[@]}"; do
        echo "  $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    done
    kill -KILL "${left[@]}" 2>/dev/null
    return 1
}

# Waits up to 10 s until NAME is owned on the bus (dbus-send's bus option:
# --session or --bus=ADDRESS).
atspi_wait_name() {
    local bus=$1 name=$2
    for _ in $(seq 1 100); do
        dbus-send "$bus" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner "string:$name" 2>/dev/null | grep -q 'boolean true' && return 0
        sleep 0.1
    done
    echo "FAIL: $name did not appear on the bus within 10 s"
    return 1
}

# The accessibility bus with its switch on, as the desktop's setting or a
# running screen reader turns it on, and the registry. Sets a11y_address,
# bus_launcher_pid and registry_pid.
atspi_start_buses() {
    # The launcher keeps that switch in memory here, not in a settings
    # service of the session.
    export GSETTINGS_BACKEND=memory
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$scratch/bus.log" 2>&1 &
    bus_launcher_pid=$!
    atspi_wait_name --session org.a11y.Bus || return 1
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true \
        >/dev/null || return 1
    a11y_address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress) || return 1
    a11y_address=${a11y_address//[[:space:]]/}
    if [ -z "$a11y_address" ]; then
        echo "FAIL: the accessibility bus has no address"
        return 1
    fi
    # Started here rather than on a client's first call, so it is ours to end.
    /usr/libexec/at-spi2-registryd >"$scratch/registry.log" 2>&1 &
    registry_pid=$!
    atspi_wait_name "--bus=$a11y_address" org.a11y.atspi.Registry
}

# A small tree to start the program with (three files, one of 100,000
# bytes) and, first in the program's PATH, an xdg-open that writes down
# what it was asked to open instead of starting a browser.
atspi_fixture() {
    fixture=$scratch/fixture
    mkdir -p "$fixture" "$scratch/bin" || return 1
    head -c 100000 /dev/zero | tr '\0' x >"$fixture/seite.htm"
    printf 'body{}\n' >"$fixture/stil.css"
    # A name that looks like an option of the toolkit's: after "--" it is a path.
    printf 'PNG\n' >"$fixture/-reverse"
    opened=$scratch/opened.log
    cat >"$scratch/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>'$opened'
EOF
    chmod +x "$scratch/bin/xdg-open"
}

# Starts the program with the fixture's files, as "ladograf PATH..." does,
# from the fixture's folder; the last one after "--". Sets ladograf_pid.
atspi_start_ladograf() {
    (cd "$fixture" && PATH="$scratch/bin:$PATH" QT_QPA_PLATFORM=xcb exec env --default-signal=INT,QUIT,HUP,TERM \
        "$1" "$fixture/seite.htm" stil.css -- -reverse) \
        >"$scratch/ladograf.log" 2>&1 &
    ladograf_pid=$!
}

# Ends what the script started, the clients before the buses they use: the
# launcher ends its bus on the way out, which it cannot do when killed.
atspi_cleanup() {
    local pid
    for pid in ${ladograf_pid:-} ${orca_pid:-} ${registry_pid:-} ${bus_launcher_pid:-}; do
        kill -TERM "$pid" 2>/dev/null || continue
        for _ in $(seq 1 30); do
            alive "$pid" || break
            sleep 0.1
        done
    done
    xcb_cleanup
}
