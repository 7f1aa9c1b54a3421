#!/usr/bin/env python3
"""Reads and drives the running program over AT-SPI, as a screen reader does.

Run by atspi_xcb.sh, which starts the program with three files (one of
100,000 bytes) on a display and accessibility bus of its own. Each check
prints what it found and a FAIL line for every difference; the exit status
is 1 if there was one.
"""

import argparse
import re
import subprocess
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# libatspi 2.46 marks its Action calls deprecated without a replacement in
# these bindings.
warnings.filterwarnings("ignore", category=DeprecationWarning)

LIST_NAME = "Liste der zu prüfenden Dateien (Mit der Maus hier hineinziehen... )"
HEADERS = ["Dateiname", "Größe", "Datum", "Dauer h:mm:ss"]
COUNT_TEXT = re.compile(r"^3 Dateien, davon (\d+) ausgewählt$")
# The banner that shows is named by its tip and opens its site.
BANNERS = {
    "Klicken Sie hier, um noch mehr interessante Fennek-Programme kennenzulernen ...":
        "https://www.fennek-software.example",
    "Klicken Sie hier für die neuesten Infos des Quarkpost-Magazins!":
        "https://www.quarkpost.example",
}
# The keyboard order: role and name of each stop; the banner comes last.
FOCUS_STOPS = [
    ("table", LIST_NAME),
    ("push button", "Alle auswählen"),
    ("push button", "Keine Auswahl"),
    ("push button", "Ausw. umkehren"),
    ("push button", "Ausgew. löschen"),
    ("push button", "Liste löschen"),
    ("check box", "Autom. Tipps"),
    ("slider", "Transferrate"),
    ("slider", "Serververfügbarkeit"),
    ("push button", "Neuberechnung"),
    ("push button", "Hilfe"),
    ("push button", "Info"),
    ("push button", "Ende"),
]

failures = []


class Failure(Exception):
    """A difference after which the check cannot go on."""


def fail(message):
    failures.append(message)
    print("FAIL: " + message, flush=True)


def expect(condition, message):
    if not condition:
        fail(message)
    return condition


def info(message):
    print("  " + message, flush=True)


def pump_events():
    """Hands events that arrived to the listeners (there is no main loop)."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


class Events:
    """The events of the given types, as a screen reader gets them."""

    def __init__(self, *types):
        self.seen = []
        self.listener = Atspi.EventListener.new(self._on_event)
        for event_type in types:
            self.listener.register(event_type)

    def _on_event(self, event):
        self.seen.append((event.type, event.detail1, event.source))

    def wait(self, what, event_type, source=None, timeout=5.0):
        """The first event of the type (from the source) that arrived since
        the last call; those before it are dropped."""
        def probe():
            for index, (seen_type, detail, seen_source) in enumerate(self.seen):
                if seen_type == event_type and source in (None, seen_source):
                    del self.seen[: index + 1]
                    return (detail, seen_source)
            return None
        try:
            return wait_for(what, probe, timeout)
        except Failure as failure:
            raise Failure(f"{failure}; events meanwhile: {[t for t, _, _ in self.seen] or 'none'}") from None


def wait_for(what, probe, timeout=10.0):
    """Polls probe() until it gives something true; objects may be replaced
    while the program works, so errors count as 'not yet'."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        pump_events()
        try:
            value = probe()
            if value:
                return value
        except GLib.Error as error:
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error.message})" if last_error else ""
            raise Failure(f"{what}: not within {timeout:g} s{detail}")
        time.sleep(0.05)


# --- the tree --------------------------------------------------------------


def children(obj):
    # A child that went away meanwhile comes back as None.
    found = (obj.get_child_at_index(i) for i in range(obj.get_child_count()))
    return [child for child in found if child is not None]


def walk(obj, into_tables=True):
    yield obj
    if not into_tables and obj.get_role() == Atspi.Role.TABLE:
        return
    for child in children(obj):
        yield from walk(child, into_tables)


def states(obj):
    state_set = obj.get_state_set()
    return {s.value_nick for s in Atspi.StateType.__enum_values__.values() if state_set.contains(s)}


def describe(obj):
    return f'{obj.get_role_name()} "{obj.get_name()}"'


def find(root, role, name=None, into_tables=False):
    return [o for o in walk(root, into_tables)
            if o.get_role_name() == role and (name is None or o.get_name() == name)]


def find_one(root, role, name):
    found = find(root, role, name)
    if len(found) != 1:
        raise Failure(f'expected one {role} named "{name}", found {len(found)}')
    return found[0]


def action_names(obj):
    if "Action" not in obj.get_interfaces():
        return []
    return [Atspi.Action.get_action_name(obj, i) for i in range(Atspi.Action.get_n_actions(obj))]


def do_action(obj, *names):
    """Runs the first of the named actions the object has (names compared
    without case, as toolkits differ: "Press", "press", "click")."""
    offered = action_names(obj)
    for name in names:
        for index, offered_name in enumerate(offered):
            if offered_name.lower() == name.lower():
                info(f'{describe(obj)}: action "{offered_name}"')
                if not Atspi.Action.do_action(obj, index):
                    raise Failure(f'{describe(obj)}: action "{offered_name}" reported failure')
                return
    raise Failure(f"{describe(obj)} has no action {' or '.join(names)}; it offers {offered}")


# --- the program -----------------------------------------------------------


class Program:
    def __init__(self, pid):
        self.pid = pid
        self.app = wait_for(f"the program (pid {pid}) on the accessibility bus", self._find_app, 20)
        # Every question goes to the program: the answers are what is checked.
        self.app.set_cache_mask(Atspi.Cache.NONE)
        self.frame = wait_for('its main window (role "frame")', lambda: self.top_level("frame"))

    def _find_app(self):
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            if app.get_process_id() == self.pid:
                return app
        return None

    def top_level(self, role, name=None):
        for window in children(self.app):
            if window.get_role_name() == role and (name is None or window.get_name() == name):
                return window
        return None

    def status_label(self):
        bar = find(self.frame, "status bar")
        if len(bar) != 1 or bar[0].get_child_count() < 1:
            raise Failure("the window has no status bar with panels")
        return bar[0].get_child_at_index(0)

    def count_text(self):
        return self.status_label().get_name()

    def wait_count(self, selected=None, after="the start"):
        """Waits until the first status panel shows the fixture's three files
        (and the given number selected); gives the number selected."""
        def probe():
            match = COUNT_TEXT.match(self.count_text())
            if match and (selected is None or int(match.group(1)) == selected):
                return match
            return None
        wanted = "3 Dateien, davon " + ("M" if selected is None else str(selected)) + " ausgewählt"
        try:
            return int(wait_for(f'after {after}, status panel "{wanted}"', probe).group(1))
        except Failure as failure:
            raise Failure(f'{failure}; it shows "{self.count_text()}"') from None

    def table(self):
        return find_one(self.frame, "table", LIST_NAME)

    def x_window(self, title):
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(title)}$"],
                                capture_output=True, text=True, check=False)
        windows = result.stdout.split()
        if not windows:
            raise Failure(f'no visible X window titled "{title}"')
        return windows[0]


def key(*keys):
    """Real key presses through the X server (XTEST), to the focused window."""
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)


def focus_x_window(window):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)


def focused_among(objects):
    return [o for o in objects if "focused" in states(o)]


def wait_focus(objects, what, not_this=None):
    """The one object with the focused state, once it is not `not_this`."""
    def probe():
        focused = focused_among(objects)
        if len(focused) == 1 and (not_this is None or focused[0] != not_this):
            return focused[0]
        return None
    try:
        return wait_for(what, probe, 5)
    except Failure as failure:
        now = ", ".join(describe(o) for o in focused_among(objects)) or "nothing"
        raise Failure(f"{failure}; focused: {now}") from None


def opened(args):
    """What the program asked xdg-open to open so far."""
    try:
        with open(args.opened, encoding="utf-8", errors="replace") as log:
            return [line.rstrip("\n") for line in log]
    except FileNotFoundError:
        return []


def banner_of(program):
    shown = [link for link in find(program.frame, "link") if "showing" in states(link)]
    if len(shown) != 1:
        raise Failure(f"expected one banner (link) showing, found {len(shown)}")
    return shown[0]


# --- the checks ------------------------------------------------------------


def check_windows(program, args):
    """The main window is a frame with no frame inside; the About window is a
    dialog that neither Escape nor Enter closes."""
    tops = [describe(w) for w in children(program.app)]
    expect(tops == ['frame "Ladograf"'], f'the program\'s windows are {tops}, expected one frame "Ladograf"')
    inner = [describe(o) for o in walk(program.frame) if o != program.frame and o.get_role_name() == "frame"]
    expect(not inner, f"the main window holds frames, which read as windows: {inner}")
    named_containers = [describe(o) for o in walk(program.frame, into_tables=False)
                        if o.get_role_name() in ("panel", "filler") and o.get_name()]
    info(f"named containers: {named_containers}")

    do_action(find_one(program.frame, "push button", "Info"), "Press")
    about = wait_for('the About window (role "dialog", "Ladograf - Info")',
                     lambda: program.top_level("dialog", "Ladograf - Info"))
    wait_for("the About window showing", lambda: "showing" in states(about))
    # Its separator line is a plain QFrame, which Qt gives as a nameless
    # frame; noted, not checked.
    inner = [describe(o) for o in walk(about) if o != about and o.get_role_name() == "frame"]
    if inner:
        info(f"note: the About window holds {inner}")
    stops = [o for o in walk(about) if "focusable" in states(o)]
    info(f"About window: {describe(about)}, focus stops {[describe(o) for o in stops]}")

    window = program.x_window("Ladograf - Info")
    focus_x_window(window)
    focused = wait_focus(stops, "a focused control in the About window")
    info(f"focused in the About window: {describe(focused)}")
    for keys in (["Escape"], ["Return", "KP_Enter"]):
        # Tab last: once its focus change shows, the keys before it were handled.
        key(*keys, "Tab")
        try:
            focused = wait_focus(stops, f"the About window taking Tab after {'+'.join(keys)}", not_this=focused)
        except Failure:
            if program.top_level("dialog", "Ladograf - Info") is None:
                raise Failure(f"{' or '.join(keys)} closed the About window") from None
            raise
        if not expect("showing" in states(about), f"{' or '.join(keys)} hid the About window"):
            return
    started = opened(args)
    expect(not started, f"Escape or Enter in the About window opened {started}")

    # The same look sees a window close.
    do_action(find_one(about, "push button", "Schliessen"), "Press")
    wait_for('the About window gone after "Schliessen"',
             lambda: program.top_level("dialog", "Ladograf - Info") is None)

    # The comparison is a window of its own too, announced as one.
    focus_x_window(program.x_window("Ladograf"))
    key("ctrl+p")
    comparison = wait_for('the comparison window (role "dialog", "Profilvergleich")',
                          lambda: program.top_level("dialog", "Profilvergleich"))
    info(f"comparison window: {describe(comparison)}")
    do_action(find_one(comparison, "push button", "Schliessen"), "Press")
    wait_for("the comparison window gone", lambda: program.top_level("dialog", "Profilvergleich") is None)


def check_focus(program, args):
    """Tab visits the thirteen stops and the banner in order, then the list
    again; Shift+Tab goes back."""
    banner = banner_of(program)
    expected = FOCUS_STOPS + [("link", banner.get_name())]
    candidates = [o for o in walk(program.frame, into_tables=False) if "focusable" in states(o)]
    by_stop = {}
    for role, name in expected:
        matches = [o for o in candidates if o.get_role_name() == role and o.get_name() == name]
        if len(matches) != 1:
            raise Failure(f'expected one focusable {role} "{name}", found {len(matches)}')
        by_stop[(role, name)] = matches[0]

    focus_x_window(program.x_window("Ladograf"))
    current = wait_focus(candidates, "the list focused when the window is")
    expect(current == by_stop[expected[0]], f"the window starts with {describe(current)} focused, not the list")
    info(f"start: {describe(current)}")
    for step in range(1, len(expected) + 1):
        role, name = expected[step % len(expected)]
        before = current
        key("Tab")
        current = wait_focus(candidates, f"a focus change on Tab from {describe(before)}", not_this=before)
        info(f"Tab {step}: {describe(current)}  [{Atspi.Accessible.get_description(current)}]")
        if current != by_stop[(role, name)]:
            raise Failure(f'Tab {step} from {describe(before)} went to {describe(current)}, '
                          f'expected {role} "{name}"')
    key("shift+Tab")
    current = wait_focus(candidates, "a focus change on Shift+Tab from the list", not_this=current)
    expect(current == banner, f"Shift+Tab from the list went to {describe(current)}, not the banner")


def check_table(program, args):
    """The list as a table: four columns with their headers, the rows, and
    the list's own selection, which AddRowSelection/RemoveRowSelection
    change as a click does, the pass included."""
    table = program.table()
    selected = program.wait_count()
    rows = Atspi.Table.get_n_rows(table)
    columns = Atspi.Table.get_n_columns(table)
    info(f"{describe(table)}: {rows} rows, {columns} columns, states {sorted(states(table))}")
    expect(rows == 3, f"nRows is {rows}, the list holds 3 files")
    if not expect(columns == 4, f"nColumns is {columns}, expected the 4 visible columns"):
        return
    headers = [Atspi.Table.get_column_header(table, c) for c in range(columns)]
    header_names = [h.get_name() if h else None for h in headers]
    expect(header_names == HEADERS, f"column headers {header_names}, expected {HEADERS}")
    descriptions = [Atspi.Table.get_column_description(table, c) for c in range(columns)]
    expect(descriptions == HEADERS, f"column descriptions {descriptions}, expected {HEADERS}")

    def row_texts(row):
        return [Atspi.Table.get_accessible_at(table, row, c).get_name() for c in range(columns)]

    # "ladograf ... -- -reverse": a row for the file "-reverse", and the
    # toolkit did not take it for its option to mirror the window.
    names = [row_texts(r)[0] for r in range(rows)]
    expect(any(n.endswith("/-reverse") for n in names), f"no row for the file -reverse after --: {names}")
    expect(not any(n.endswith("/--") for n in names), f"a row for -- itself: {names}")
    sliders = [find_one(program.frame, "slider", n) for n in ("Transferrate", "Serververfügbarkeit")]
    lefts = [Atspi.Component.get_extents(s, Atspi.CoordType.SCREEN).x for s in sliders]
    expect(lefts[0] < lefts[1], f"the window is mirrored: the sliders' left edges are {lefts}")

    page_rows = [r for r in range(rows) if row_texts(r)[0].endswith("/seite.htm")]
    if expect(len(page_rows) == 1, "no row for seite.htm"):
        texts = row_texts(page_rows[0])
        info(f"row {page_rows[0]}: {texts}")
        expect(texts[1] == "97,7 KB" and texts[3] == "0:00:21",
               f"seite.htm (100,000 bytes, 56 kBit) reads {texts}, expected 97,7 KB and 0:00:21")

    def check_selection(what):
        count = COUNT_TEXT.match(program.count_text())
        status_count = int(count.group(1)) if count else None
        n_selected = Atspi.Table.get_n_selected_rows(table)
        selected_rows = list(Atspi.Table.get_selected_rows(table))
        flags = [Atspi.Table.is_row_selected(table, r) for r in range(rows)]
        info(f'{what}: status "{program.count_text()}", nSelectedRows {n_selected}, '
             f"GetSelectedRows {selected_rows}, IsRowSelected {flags}")
        expect(n_selected == status_count,
               f"{what}: nSelectedRows {n_selected} but the status panel says {status_count}")
        expect(selected_rows == [r for r in range(rows) if flags[r]],
               f"{what}: GetSelectedRows {selected_rows} disagrees with IsRowSelected {flags}")
        for r in range(rows):
            for c in range(columns):
                cell = Atspi.Table.get_accessible_at(table, r, c)
                expect(("selected" in states(cell)) == flags[r],
                       f'{what}: cell ({r}, {c}) "{cell.get_name()}" says selected='
                       f'{"selected" in states(cell)}, its row {flags[r]}')
        return flags

    check_selection(f"after the start ({selected} selected)")
    # A row out of the selection and back, as a Ctrl+click would; the
    # status panel shows that the pass ran.
    row = 1
    # A cell as a screen reader holds it (the focused row's): the pass brings
    # new figures, and the cell must still answer afterwards.
    held = Atspi.Table.get_accessible_at(table, row, 0)
    held_name = held.get_name()
    expect(Atspi.Table.remove_row_selection(table, row), f"RemoveRowSelection({row}) returned false")
    program.wait_count(selected - 1, f"RemoveRowSelection({row})")
    flags = check_selection(f"after RemoveRowSelection({row})")
    expect(not flags[row], f"row {row} is still selected after RemoveRowSelection")
    try:
        expect(held.get_name() == held_name and "selected" not in states(held),
               f"the cell ({row}, 0) held from before the pass reads {held.get_name()!r}, "
               f"states {sorted(states(held))}")
    except GLib.Error as error:
        fail(f"the cell ({row}, 0) held from before the pass is gone after it: {error.message}")
    expect(Atspi.Table.add_row_selection(table, row), f"AddRowSelection({row}) returned false")
    program.wait_count(selected, f"AddRowSelection({row})")
    flags = check_selection(f"after AddRowSelection({row})")
    expect(flags[row], f"row {row} is not selected after AddRowSelection")


def check_listkeys(program, args):
    """Moving and selecting in the list with real keys: the focused row's
    cell gets the focus event, and Ctrl+Space, which toggles its row, tells
    of its selected state (what a screen reader says "selected" or "not
    selected" on)."""
    table = program.table()
    events = Events("focus:", "object:state-changed:selected")
    focus_x_window(program.x_window("Ladograf"))
    # The list's own focus event comes last when the window gets the focus.
    events.wait("the focus event for the list when the window gets the focus", "focus:", table)
    key("Down")
    _, cell = events.wait("a focus event for a cell after Down", "focus:")
    expect(cell.get_role_name() == "table cell", f"Down moved the focus to {describe(cell)}, not a cell")
    index = cell.get_index_in_parent()
    row, column = Atspi.Table.get_row_at_index(table, index), Atspi.Table.get_column_at_index(table, index)
    info(f"Down: focus on cell ({row}, {column}) {cell.get_name()!r}, states {sorted(states(cell))}")
    expect("focused" in states(cell), f"the cell ({row}, {column}) that got the focus event is not focused")
    # Down selects the row it moves to, as in any list of this kind.
    detail, source = events.wait("a selected-state event after Down", "object:state-changed:selected")
    expect(source == cell and detail == 1 and Atspi.Table.is_row_selected(table, row),
           f"after Down: event selected={detail} from {describe(source)}, "
           f"row {row} selected {Atspi.Table.is_row_selected(table, row)}")
    for press in (1, 2):
        before = Atspi.Table.is_row_selected(table, row)
        key("ctrl+space")
        detail, source = events.wait(f"a selected-state event after Ctrl+Space {press}",
                                     "object:state-changed:selected")
        now = Atspi.Table.is_row_selected(table, row)
        info(f"Ctrl+Space {press}: row {row} selected {before} -> {now}; event detail {detail} "
             f"on {describe(source)}")
        expect(now != before, f"Ctrl+Space {press} did not toggle row {row}")
        expect(source == cell, f"Ctrl+Space {press}: the event came from {describe(source)}, "
                               f"not the focused cell")
        expect(bool(detail) == now, f"Ctrl+Space {press}: the event says selected={bool(detail)}, "
                                    f"the row is {now}")

    # Shift+F10 opens the list's context menu, as the Menu key does: a second
    # window of the program shows (the popup).
    def visible_windows():
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid)],
                                capture_output=True, text=True, check=False)
        return result.stdout.split()
    before = visible_windows()
    key("shift+F10")
    opened_menu = wait_for("the context menu after Shift+F10",
                           lambda: [w for w in visible_windows() if w not in before] or None)
    info(f"Shift+F10: a popup window {opened_menu}")
    key("Escape")
    wait_for("the context menu gone after Escape", lambda: visible_windows() == before or None)


def check_tips(program, args):
    """The "Autom. Tipps" box switched through its accessible action switches
    the tips, which AT-SPI gives as the buttons' descriptions."""
    box = find_one(program.frame, "check box", "Autom. Tipps")
    tips = {"Ende": "Beendet das Programm", "Info": "Gibt Zusatzinfos über das Programm",
            "Liste löschen": "Löscht alle Dateinamen aus der obenstehenden Liste"}
    buttons = {name: find_one(program.frame, "push button", name) for name in tips}

    def descriptions():
        return {name: Atspi.Accessible.get_description(b) for name, b in buttons.items()}

    expect("checked" not in states(box), "the tips are on at the start")
    expect(all(not d for d in descriptions().values()), f"descriptions with tips off: {descriptions()}")
    info(f"box: {describe(box)}, actions {action_names(box)}")
    do_action(box, "Toggle", "click", "press")
    wait_for('"checked" on the box after its action', lambda: "checked" in states(box))
    try:
        wait_for("the buttons' tips as descriptions", lambda: descriptions() == tips)
    except Failure as failure:
        fail(f"{failure}: {descriptions()}")
    info(f"tips on: {descriptions()}")
    do_action(box, "Toggle", "click", "press")
    wait_for('"checked" gone after the action again', lambda: "checked" not in states(box))
    try:
        wait_for("the tips gone", lambda: all(not d for d in descriptions().values()))
    except Failure as failure:
        fail(f"{failure}: {descriptions()}")


def check_banner(program, args):
    """The banner that shows is a link named by its tip; its action opens its
    site (through xdg-open)."""
    banner = banner_of(program)
    name = banner.get_name()
    if name not in BANNERS:
        raise Failure(f"the banner is named {name!r}, not by one of the banners' tips")
    hidden = [link for link in find(program.frame, "link") if link != banner]
    for link in hidden:
        expect(not {"showing", "visible"} & states(link), f"the hidden banner {describe(link)} says it shows")
    info(f"{describe(banner)}: description {Atspi.Accessible.get_description(banner)!r}, "
         f"actions {action_names(banner)}, states {sorted(states(banner))}")
    do_action(banner, "press", "click", "jump")
    url = BANNERS[name]
    lines = wait_for(f"xdg-open asked for {url}", lambda: opened(args))
    expect(lines in ([url], [url + "/"]), f"xdg-open was asked for {lines}, expected {url}")


def check_slider(program, args):
    """The sliders: names, values and value texts; set through the Value
    interface, the label under the slider and the value text follow."""
    cases = [
        # name, value at start, its text, value to set, its text
        ("Transferrate", 4, "Modem 56 kBit", 11, "DSL 768 kBit"),
        ("Serververfügbarkeit", 90, "90 %", 75, "75 %"),
    ]
    program.wait_count()
    for name, start, start_text, new, new_text in cases:
        slider = find_one(program.frame, "slider", name)
        labels = [o for o in children(slider.get_parent()) if o.get_role_name() == "label"]
        if len(labels) != 1:
            raise Failure(f"expected one label beside the slider {name}, found {len(labels)}")
        label = labels[0]

        def exposed():
            return (Atspi.Value.get_current_value(slider), Atspi.Accessible.get_description(slider),
                    Atspi.Value.get_text(slider), label.get_name())
        value, description, value_text, shown = exposed()
        info(f"{describe(slider)}: value {value:g} of {Atspi.Value.get_minimum_value(slider):g}.."
             f"{Atspi.Value.get_maximum_value(slider):g} step {Atspi.Value.get_minimum_increment(slider):g}, "
             f"description {description!r}, Value.Text {value_text!r}, label under it {shown!r}")
        expect(value == start and description == start_text and shown == start_text,
               f"{name} starts at {value:g} / {description!r} / label {shown!r}, "
               f"expected {start} / {start_text!r}")
        # Where the toolkit passes the value text on, it must be the same.
        expect(not value_text or value_text == start_text, f"{name}: Value.Text {value_text!r}")

        expect(Atspi.Value.set_current_value(slider, float(new)), f"{name}: SetCurrentValue({new}) failed")
        try:
            wait_for(f"{name} at {new} with {new_text!r} as description and label",
                     lambda: exposed()[0] == new and exposed()[1] == new_text and exposed()[3] == new_text)
        except Failure as failure:
            fail(f"{failure}; now {exposed()}")
        value, description, value_text, shown = exposed()
        info(f"after SetCurrentValue({new}): value {value:g}, description {description!r}, "
             f"Value.Text {value_text!r}, label {shown!r}")
        expect(not value_text or value_text == new_text, f"{name}: Value.Text {value_text!r}")


CHECKS = {
    "windows": check_windows,
    "focus": check_focus,
    "table": check_table,
    "listkeys": check_listkeys,
    "tips": check_tips,
    "banner": check_banner,
    "slider": check_slider,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("check", choices=sorted(CHECKS))
    parser.add_argument("--pid", type=int, required=True, help="the program's process id")
    parser.add_argument("--fixture", required=True, help="the folder of the files it was started with")
    parser.add_argument("--opened", required=True, help="the log the fake xdg-open writes")
    args = parser.parse_args()

    Atspi.init()
    try:
        program = Program(args.pid)
        program.wait_count()
        CHECKS[args.check](program, args)
    except Failure as failure:
        fail(str(failure))
    except GLib.Error as error:
        fail(f"AT-SPI error: {error.message}")
    if failures:
        print(f"{args.check}: {len(failures)} difference(s)")
        return 1
    print(f"PASS: {args.check}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
