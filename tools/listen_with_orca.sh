#!/usr/bin/env bash
# Listens to the program with the Orca screen reader: the program (with
# three files in its list) and Orca run on a virtual display with buses of
# their own; real key presses walk the keyboard order from the list to the
# banner and back, move and select in the list, and move the sliders. For
# each step it prints what Orca spoke (Orca's "SPEECH OUTPUT" lines; no
# sound is made). Not a test: for listening, and for comparing after a
# change. Needs the orca package besides what the AT-SPI tests need.
#
#   tools/listen_with_orca.sh [LADOGRAF [ORCA_DEBUG_COPY]]
#
# LADOGRAF defaults to build/src/ladograf; ORCA_DEBUG_COPY keeps Orca's
# whole debug log (events and what it asked the program) for a look at why
# it said what it said.
set -u
tools_dir=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../tests/xcb_lib.sh
source "$tools_dir/../tests/xcb_lib.sh"
# shellcheck source=../tests/atspi_lib.sh
source "$tools_dir/../tests/atspi_lib.sh"
atspi_own_display_and_bus "$@"

program=${1:-$tools_dir/../build/src/ladograf}
debug_copy=${2:-}
if ! command -v orca >/dev/null; then
    echo "listen_with_orca.sh: Orca is not installed (apt-get install orca)" >&2
    exit 2
fi

xcb_scratch
trap atspi_cleanup EXIT
atspi_fixture || exit 1
atspi_start_buses || exit 1

# Orca's preferences of this run: its debug log line by line (it would
# otherwise sit in a buffer while a step is read), at the level that holds
# its speech.
speech_log=$scratch/orca.debug
mkdir -p "$scratch/orca"
cat >"$scratch/orca/orca-customizations.py" <<EOF
from orca import debug
debug.debugLevel = debug.LEVEL_INFO
debug.debugFile = open("$speech_log", "w", buffering=1)
EOF
orca -u "$scratch/orca" >"$scratch/orca.out" 2>&1 &
orca_pid=$!

# What Orca spoke after byte OFFSET of its log, one utterance a line; an
# utterance with line breaks goes on over lines indented by 18 spaces.
spoken_since() {
    tail -c +$(($1 + 1)) "$speech_log" 2>/dev/null | awk '
        /^[0-9:.]+ - SPEECH OUTPUT: / { sub(/^[0-9:.]+ - SPEECH OUTPUT: /, ""); speech = 1 }
        speech && /^                  / { sub(/^                  /, "  ") }
        speech {
            done = sub(/ ?\{.established.*\}$/, "")
            print
            if (done) speech = 0
        }'
}

# Waits until Orca has spoken since OFFSET and then been quiet for a second
# (at most 8 s).
wait_quiet() {
    local offset=$1 size last_size=-1 quiet=0
    for _ in $(seq 1 80); do
        sleep 0.1
        size=$(stat -c %s "$speech_log" 2>/dev/null || echo 0)
        if [ "$size" = "$last_size" ]; then
            quiet=$((quiet + 1))
        else
            quiet=0
            last_size=$size
        fi
        if [ $quiet -ge 10 ] && [ -n "$(spoken_since "$offset")" ]; then
            return 0
        fi
    done
}

# One step: a label, then the keys pressed one after the other.
step() {
    local label=$1 offset
    shift
    offset=$(stat -c %s "$speech_log")
    [ $# -gt 0 ] && xdotool key --delay 150 "$@"
    wait_quiet "$offset"
    echo "== $label"
    spoken_since "$offset" | sed 's/^/   /'
}

for _ in $(seq 1 300); do
    grep -q "SPEECH OUTPUT: 'Screen reader on.'" "$speech_log" 2>/dev/null && break
    sleep 0.1
done
if ! grep -q "SPEECH OUTPUT: 'Screen reader on.'" "$speech_log" 2>/dev/null; then
    echo "Orca did not start:"
    sed 's/^/  /' "$scratch/orca.out"
    exit 1
fi

atspi_start_ladograf "$program"
wait_window Ladograf "$ladograf_pid" || exit 1
# The list is filled once the status panel counts the files.
/usr/bin/python3 -c '
import sys
sys.path.insert(0, sys.argv[1])
import atspi_check
atspi_check.Atspi.init()
atspi_check.Program(int(sys.argv[2])).wait_count()
' "$xcb_here" "$ladograf_pid" || exit 1

offset=$(stat -c %s "$speech_log")
xdotool windowfocus --sync "$window"
wait_quiet "$offset"
echo "== window focused (the list has the focus)"
spoken_since "$offset" | sed 's/^/   /'

stops=("Alle auswählen" "Keine Auswahl" "Ausw. umkehren" "Ausgew. löschen" "Liste löschen"
    "Autom. Tipps" "Transferrate" "Serververfügbarkeit" "Neuberechnung" "Hilfe" "Info" "Ende"
    "banner" "the list again")
for stop in "${stops[@]}"; do
    step "Tab -> $stop" Tab
done

step "Down (list)" Down
step "Down (list)" Down
step "Up (list)" Up
step "Shift+Down (list)" shift+Down
step "Space (list: selects the focused row)" space
step "Ctrl+Space (list: toggles the row)" ctrl+space
step "Ctrl+Space (list: toggles it back)" ctrl+space
step "Ctrl+Up (list: moves without selecting)" ctrl+Up
step "Ctrl+Space (list: toggles that row)" ctrl+space

step "Tab x7 -> Transferrate" Tab Tab Tab Tab Tab Tab Tab
step "Right (Transferrate)" Right
step "Right (Transferrate)" Right
step "Left (Transferrate)" Left
step "Orca where-am-I, KP_Enter (Transferrate)" KP_Enter
step "Tab -> Serververfügbarkeit" Tab
step "Left (Serververfügbarkeit)" Left
step "Page_Up (Serververfügbarkeit)" Prior

step "Tab x3 -> Info" Tab Tab Tab
step "Space on Info (the About window opens)" space
# A window manager would give the new window the focus; here xdotool does.
offset=$(stat -c %s "$speech_log")
about=$(xdotool search --sync --onlyvisible --name '^Ladograf - Info$' | head -n1)
xdotool windowfocus --sync "$about"
wait_quiet "$offset"
echo "== the About window gets the focus"
spoken_since "$offset" | sed 's/^/   /'
step "Tab (About window)" Tab
step "Tab (About window)" Tab
step "Alt+S (Schliessen)" alt+s

if [ -n "$debug_copy" ]; then
    cp "$speech_log" "$debug_copy"
fi
# Orca takes a moment to say goodbye.
kill -TERM "$orca_pid" 2>/dev/null
for _ in $(seq 1 100); do
    alive "$orca_pid" || break
    sleep 0.1
done
exit 0
