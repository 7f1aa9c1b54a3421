#!/usr/bin/env python3
"""What a page loads, by the page domain and by headless Chromium.

    page_chromium.py PAGE_REQUESTS [PAGE [ROOT]]...

PAGE_REQUESTS is bench/page_requests as built. Without pages: the test
fixture (tests/fixtures/page/site/index.html), a page of the cases where
browsers differ in what they fetch (tests/fixtures/page/cases/index.html),
and Python's documentation as Debian installs it (python3-doc), its start
page and one library page.

Chromium (Debian's, /usr/bin/chromium) loads each page from disk, headless,
in a network namespace of its own (no traffic leaves the machine; every
host name fails to resolve besides), with a window of 1280 x 800 CSS pixels
at one device pixel each, as the page domain assumes. It is driven over the
DevTools protocol on a pipe, and every Network.requestWillBeSent is
recorded until the page has loaded and no request came for a second. It
runs twice: with JavaScript off (what the page names, without what its
scripts would insert) and on. The two lists are compared with ours; what
only one side has is printed with what the page domain knows of it.

Exit status 0 when Chromium ran (the differences are for reading), 1 when
it could not be run, 2 on wrong use.
"""
import fcntl
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "tests", "fixtures", "page")
PYTHON_DOCS = "/usr/share/doc/python3-doc/html"
QUIET_SECONDS = 1.0
LONGEST_SECONDS = 30.0


class Browser:
    """Chromium with the DevTools protocol on fds 3 (to it) and 4 (from it)."""

    def __init__(self, chromium):
        self.profile = tempfile.mkdtemp(prefix="ladograf-chromium-")
        to_child_r, self.to_child = os.pipe()
        self.from_child, from_child_w = os.pipe()
        # Out of the way of 3 and 4, so that making those cannot close the other.
        high_r = fcntl.fcntl(to_child_r, fcntl.F_DUPFD, 10)
        high_w = fcntl.fcntl(from_child_w, fcntl.F_DUPFD, 10)
        os.close(to_child_r)
        os.close(from_child_w)
        command = [
            chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--disable-default-apps", "--disable-extensions", "--mute-audio",
            "--allow-file-access-from-files", "--host-resolver-rules=MAP * ~NOTFOUND",
            "--window-size=1280,800", "--force-device-scale-factor=1",
            "--remote-debugging-pipe", "--user-data-dir=" + self.profile, "about:blank",
        ]
        # A network namespace of our own: only a loopback that is down.
        if shutil.which("unshare") and os.geteuid() == 0:
            command = ["unshare", "--net", "--"] + command

        def fds():
            os.dup2(high_r, 3)
            os.dup2(high_w, 4)

        # Not close_fds: that would close 3 and 4 after fds() made them.
        self.process = subprocess.Popen(command, close_fds=False, preexec_fn=fds,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The child's ends are the child's now.
        os.close(high_r)
        os.close(high_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_child)
        os.close(self.from_child)
        shutil.rmtree(self.profile, ignore_errors=True)

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_child, json.dumps(message).encode() + b"\0")
        return self.next_id

    def read(self, timeout):
        """The next message, or None when none came within `timeout` seconds."""
        import select
        while b"\0" not in self.buffer:
            ready, _, _ = select.select([self.from_child], [], [], timeout)
            if not ready:
                return None
            chunk = os.read(self.from_child, 1 << 16)
            if not chunk:
                raise RuntimeError("Chromium closed the pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=None):
        wanted = self.send(method, params, session)
        deadline = time.monotonic() + LONGEST_SECONDS
        while time.monotonic() < deadline:
            message = self.read(deadline - time.monotonic())
            if message is None:
                break
            if message.get("id") == wanted:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            self.events.append(message)
        raise RuntimeError(f"{method}: no answer")

    def requests(self, url, scripts):
        """Every URL the page requests while it loads."""
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        self.call("Network.enable", {}, session)
        self.call("Network.setCacheDisabled", {"cacheDisabled": True}, session)
        self.call("Page.enable", {}, session)
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": 1280, "height": 800, "deviceScaleFactor": 1, "mobile": False}, session)
        self.call("Emulation.setScriptExecutionDisabled", {"value": not scripts}, session)
        self.events = []
        self.call("Page.navigate", {"url": url}, session)
        urls = []
        loaded = False
        last = time.monotonic()
        deadline = last + LONGEST_SECONDS
        while time.monotonic() < deadline:
            pending = self.events
            self.events = []
            for message in pending:
                if message.get("sessionId") != session:
                    continue
                method = message.get("method")
                if method == "Network.requestWillBeSent":
                    urls.append(message["params"]["request"]["url"])
                    last = time.monotonic()
                elif method == "Page.loadEventFired":
                    loaded = True
                    last = time.monotonic()
            if loaded and time.monotonic() - last > QUIET_SECONDS:
                break
            message = self.read(0.2)
            if message is not None:
                self.events.append(message)
        self.call("Target.closeTarget", {"targetId": target})
        return urls


def chromium_names(urls, root):
    """Chromium's URLs as the page domain names them: paths below the root,
    addresses of other hosts; data: and the like dropped."""
    names = []
    prefix = "file://" + urllib.parse.quote(os.path.abspath(root)) + "/"
    for url in urls:
        url = url.split("#", 1)[0]
        if url.startswith("file://"):
            path = url.split("?", 1)[0]
            if path.startswith(prefix):
                names.append(urllib.parse.unquote(path[len(prefix):]))
            else:
                names.append(urllib.parse.unquote(path))
        elif url.startswith(("http://", "https://")):
            names.append(url)
    return names


def our_requests(page_requests, page, root):
    command = [page_requests, page] + ([root] if root else [])
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"page_requests {page}: {result.stderr.strip()}")
    requests = {}
    not_loaded = {}
    for line in result.stdout.splitlines():
        fields = line.split("\t")
        if fields[0] == "not-loaded":
            not_loaded[fields[2]] = fields[1]
        elif fields[0].isdigit():
            level, status, kind, role, name = fields
            requests[name] = f"level {level}, {status}, {kind}, {role}"
    return requests, not_loaded


def compare(browser, page_requests, page, root):
    root = root or os.path.dirname(os.path.abspath(page))
    ours, not_loaded = our_requests(page_requests, page, root)
    page_name = os.path.relpath(os.path.abspath(page), root)
    print(f"\n== {page} (root {root}): {len(ours)} requests by the page domain")
    for scripts in (False, True):
        urls = browser.requests("file://" + urllib.parse.quote(os.path.abspath(page)), scripts)
        theirs = []
        for name in chromium_names(urls, root):
            if name not in theirs:
                theirs.append(name)
        only_ours = [n for n in ours if n not in theirs and n != page_name]
        only_theirs = [n for n in theirs if n not in ours]
        mode = "on" if scripts else "off"
        print(f"-- JavaScript {mode}: Chromium {len(theirs)} requests, "
              f"{len(theirs) - len(only_theirs)} of them ours too")
        for name in only_ours:
            print(f"   only ours:     {name}  ({ours[name]})")
        for name in only_theirs:
            known = f"  (ours: not loaded, {not_loaded[name]})" if name in not_loaded else ""
            print(f"   only Chromium: {name}{known}")


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    page_requests = sys.argv[1]
    pages = []
    rest = sys.argv[2:]
    while rest:
        page = rest.pop(0)
        root = rest.pop(0) if rest and os.path.isdir(rest[0]) else None
        pages.append((page, root))
    if not pages:
        pages = [(os.path.join(FIXTURES, "site", "index.html"), None),
                 (os.path.join(FIXTURES, "cases", "index.html"), None)]
        if os.path.isdir(PYTHON_DOCS):
            pages += [(os.path.join(PYTHON_DOCS, "index.html"), None),
                      (os.path.join(PYTHON_DOCS, "library", "os.html"), PYTHON_DOCS)]
        else:
            print(f"({PYTHON_DOCS} is missing: python3-doc is not installed)")
    chromium = shutil.which("chromium")
    if not chromium:
        print("page_chromium: Debian's chromium is not installed (apt-get install chromium)", file=sys.stderr)
        return 1
    browser = Browser(chromium)
    try:
        for page, root in pages:
            compare(browser, page_requests, page, root)
    finally:
        browser.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
