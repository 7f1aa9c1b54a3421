"""The browser bench's driver (started by run.sh, which owns the network
namespaces and cleans up after it).

For each connection profile it starts the delay line between the client
and the server namespace, verifies the link (ping, bulk goodput), then
loads each page set cold over HTTP/2 and HTTP/1.1 from three nginx set-ups
(raw files, precompressed files, gzip on the fly at nginx's default level)
with headless Chromium and with curl, a few runs each, and asks Ladograf's
report what its model says for the same files. It prints and writes the
tables (Markdown) and the raw results (JSON)."""

import argparse
import concurrent.futures
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import pagesets  # noqa: E402
import report  # noqa: E402

SERVER_NAME = "wire.test"
CLIENT_IP = "198.18.0.1"
SERVER_IP = "198.18.0.2"

# Ladograf's names and figures of today's connections (kbit = 1000 bit).
PROFILES = [("Langsames 4G", 1638.4, 150.0), ("4G", 9000.0, 170.0), ("Kabel", 5000.0, 28.0)]
HTTPS = ["2", "1.1"]
# Set-up: what Ladograf's --encoding is held against (what Chromium is sent).
SETUPS = {"raw": "raw", "static": "br", "dynamic": "gzip"}
PORTS = {("2", "raw"): 4430, ("2", "static"): 4431, ("2", "dynamic"): 4432,
         ("1.1", "raw"): 4440, ("1.1", "static"): 4441, ("1.1", "dynamic"): 4442}
BULK_PORT = 8080
# Browser, curl and server ahead of whatever else the machine runs (builds
# beside the bench), so that their own work is not what is measured.
NICE = ["nice", "-n", "-10"]
NGINX_MODULES = "/usr/lib/nginx/modules"


# Runs in the client's namespace: prints the seconds from the byte `mark`
# of the body on to the last, the bytes received meanwhile, and the IP
# bytes the TUN device counted meanwhile.
BULK_CLIENT = r"""
import socket, sys, time
host, port, path, mark, clamp = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
def rx():
    with open("/sys/class/net/wbc0/statistics/rx_bytes") as f:
        return int(f.read())
s = socket.socket()
# A fixed buffer, past the system's cap (SO_RCVBUFFORCE, we are root):
# no window growing by the receiver's autotuning first.
s.setsockopt(socket.SOL_SOCKET, getattr(socket, "SO_RCVBUFFORCE", 33), 4 * clamp)
s.setsockopt(socket.IPPROTO_TCP, socket.TCP_WINDOW_CLAMP, clamp)
s.connect((host, port))
s.sendall(f"GET {path} HTTP/1.1\r\nHost: bulk\r\nConnection: close\r\n\r\n".encode())
got, first, last = 0, None, None
while True:
    data = s.recv(1 << 16)
    if not data:
        break
    got += len(data)
    now = (time.monotonic(), got, rx())
    if first is None and got >= mark:
        first = now
    last = now
print(last[0] - first[0], last[1] - first[1], last[2] - first[2])
"""


# The link's capacity without TCP in the way: the server sends 1500-byte
# IP datagrams at 1.3 times the rate for 3 s (the queue drops the rest);
# the client counts what arrives from 1 s on. UDP_SENDER's arguments: host,
# port, bits per second; UDP_RECEIVER's: port; it prints seconds, UDP
# payload bytes and the TUN device's IP bytes.
UDP_SENDER = r"""
import socket, sys, time
host, port, rate = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]) * 1.3
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
data, t0, n = b"u" * 1472, time.monotonic(), 0
while time.monotonic() - t0 < 3.0:
    s.sendto(data, (host, port))
    n += 1
    due = t0 + n * 1500 * 8 / rate
    while time.monotonic() < due:
        time.sleep(0.0005)
"""
UDP_RECEIVER = r"""
import socket, sys, time
def rx():
    with open("/sys/class/net/wbc0/statistics/rx_bytes") as f:
        return int(f.read())
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("0.0.0.0", int(sys.argv[1])))
print("ready", flush=True)
s.settimeout(10.0)
points, got = [], 0
try:
    while True:
        got += len(s.recv(2048))
        points.append((time.monotonic(), got, rx()))
        s.settimeout(0.5)
except socket.timeout:
    pass
steady = [p for p in points if p[0] - points[0][0] >= 1.0]
a, b = steady[0], steady[-1]
print(b[0] - a[0], b[1] - a[1], b[2] - a[2])
"""


def log(*args):
    print(*args, flush=True)


class Bench:
    def __init__(self, args):
        self.a = args
        self.work = args.work
        self.ns_c = args.client_ns
        self.ns_s = args.server_ns
        self.ladograf = os.path.join(args.build, "src", "ladograf")
        self.delay_line_bin = os.path.join(args.build, "bench", "delay_line")
        self.only = dict(kv.split("=", 1) for kv in args.only.split(";") if "=" in kv)
        self.delay_line = None
        self.stats_path = os.path.join(self.work, "link.stats")
        self.results = {"profiles": {}, "verification": {}, "runs": [], "ladograf": {}, "files": {}}
        self.run_count = 0
        self.prepared = None

    def wanted(self, key, value):
        return key not in self.only or value in self.only[key].split(",")

    def in_ns(self, ns, argv, **kw):
        return subprocess.run(["ip", "netns", "exec", ns] + argv, **kw)

    # ---- the site and the server ----

    def make_site(self):
        tarballs = pagesets.fetch_packages(self.a.cache)
        self.site = os.path.join(self.work, "site")
        self.sets = pagesets.build(self.site, tarballs)
        for name, files in self.sets.items():
            pagesets.precompress(os.path.join(self.site, name), files)
        # Bulk files for the goodput check: incompressible, served over
        # plain HTTP so that only TCP/IP is between the bytes and the link.
        bulk = os.path.join(self.site, "bulk")
        os.makedirs(bulk)
        for _, kbit, _ in PROFILES:
            with open(os.path.join(bulk, f"{int(kbit)}.bin"), "wb") as f:
                f.write(os.urandom(int(kbit * 1000 / 8 * 4)))
        for root, dirs, files in os.walk(self.work):
            for d in dirs:
                os.chmod(os.path.join(root, d), 0o755)
            for f in files:
                os.chmod(os.path.join(root, f), 0o644)

    def start_nginx(self):
        tls = os.path.join(self.work, "tls")
        os.makedirs(tls)
        key, cert = os.path.join(tls, "key.pem"), os.path.join(tls, "cert.pem")
        # A new self-signed certificate every run (P-256, as many sites use).
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                        "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", f"/CN={SERVER_NAME}",
                        "-addext", f"subjectAltName=DNS:{SERVER_NAME}"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        run = os.path.join(self.work, "nginx")
        os.makedirs(run)
        servers = []
        for (http, setup), port in PORTS.items():
            listen = f"listen {port} ssl{' http2' if http == '2' else ''};"
            extra = {"raw": "",
                     "static": "gzip_static on; brotli_static on;",
                     # gzip_comp_level stays at nginx's default, 1.
                     "dynamic": "gzip on; gzip_types text/css application/javascript image/svg+xml "
                                "application/json;"}[setup]
            servers.append(f"server {{ {listen} server_name {SERVER_NAME}; root {self.site}; {extra} }}")
        servers.append(f"server {{ listen {BULK_PORT}; root {self.site}/bulk; }}")
        conf = f"""
load_module {NGINX_MODULES}/ngx_http_brotli_filter_module.so;
load_module {NGINX_MODULES}/ngx_http_brotli_static_module.so;
worker_processes 1;
pid {run}/nginx.pid;
error_log {run}/error.log warn;
events {{ worker_connections 1024; }}
http {{
    include /etc/nginx/mime.types;
    default_type application/octet-stream;
    sendfile on;
    tcp_nopush on;
    client_body_temp_path {run}/body;
    proxy_temp_path {run}/proxy;
    fastcgi_temp_path {run}/fastcgi;
    uwsgi_temp_path {run}/uwsgi;
    scgi_temp_path {run}/scgi;
    log_format bench '$msec $server_port $connection $connection_requests $request_uri $status '
                     '$bytes_sent $body_bytes_sent $request_time $request_length';
    access_log {run}/access.log bench;
    ssl_protocols TLSv1.3;
    ssl_certificate {cert};
    ssl_certificate_key {key};
    {chr(10).join('    ' + s for s in servers)}
}}
"""
        self.nginx_conf = os.path.join(run, "nginx.conf")
        with open(self.nginx_conf, "w") as f:
            f.write(conf)
        self.access_log = os.path.join(run, "access.log")
        self.in_ns(self.ns_s, NICE + ["nginx", "-c", self.nginx_conf, "-g", "daemon on;"], check=True)

    def nginx_log_lines(self):
        with open(self.access_log) as f:
            return f.read().splitlines()

    # ---- the link ----

    def start_link(self, kbit, rtt_ms, trace):
        self.stop_link()
        if os.path.exists(self.stats_path):
            os.remove(self.stats_path)
        self.delay_line = subprocess.Popen(
            [self.delay_line_bin, "--client-ns", self.ns_c, "--client-dev", "wbc0", "--server-ns", self.ns_s,
             "--server-dev", "wbs0", "--down-kbit", str(kbit), "--delay-ms", str(rtt_ms / 2),
             "--stats", self.stats_path, "--trace", trace])
        for _ in range(100):
            if os.path.exists(self.stats_path):
                return
            time.sleep(0.02)
        raise SystemExit("wirebench: the delay line did not start")

    def stop_link(self):
        if self.delay_line:
            self.delay_line.send_signal(signal.SIGTERM)
            self.delay_line.wait()
            self.delay_line = None

    def link_counters(self):
        """The delay line's counters now; each call also marks its log."""
        before = os.stat(self.stats_path).st_mtime_ns
        self.delay_line.send_signal(signal.SIGUSR1)
        for _ in range(200):
            time.sleep(0.005)
            if os.stat(self.stats_path).st_mtime_ns != before:
                break
        with open(self.stats_path) as f:
            return json.load(f)

    def ping_ms(self):
        # At real-time priority (below the delay line's), so that a busy
        # machine does not delay the echo's reader.
        ping = self.in_ns(self.ns_c, ["chrt", "-f", "10", "ping", "-c", "10", "-i", "0.2", "-q", SERVER_IP],
                          capture_output=True, text=True, check=True).stdout
        return float(ping.split("=")[-1].split("/")[1])

    def measure_base_ping(self):
        """The round trip of the path without the emulation: the delay
        line at no delay and 10 Gbit/s; the TUN devices, the kernel and the
        delay line's own reading and writing."""
        self.start_link(10_000_000, 0.0, os.devnull)
        self.base_ping_ms = self.ping_ms()
        self.stop_link()
        self.results["basePingMs"] = self.base_ping_ms
        log(f"  Umlaufzeit ohne Verzögerung: {self.base_ping_ms:.3f} ms")

    def verify_link(self, name, kbit, rtt_ms):
        avg = self.ping_ms()
        late = self.link_counters()
        # An 84-byte echo and its reply are each serialised once; the
        # machine's own round trip (the delay line at no delay) comes on top.
        expected_ping = rtt_ms + 2 * 84 * 8 / kbit + self.base_ping_ms
        receiver = subprocess.Popen(["ip", "netns", "exec", self.ns_c, "chrt", "-f", "10", sys.executable, "-c",
                                     UDP_RECEIVER, "9001"], stdout=subprocess.PIPE, text=True)
        receiver.stdout.readline()
        self.in_ns(self.ns_s, ["chrt", "-f", "10", sys.executable, "-c", UDP_SENDER, CLIENT_IP, "9001",
                               str(kbit * 1000)], check=True)
        udp_seconds, udp_payload, udp_ip = (float(x) for x in receiver.communicate()[0].split())
        udp_link = udp_ip * 8 / udp_seconds / 1000
        udp_goodput = udp_payload * 8 / udp_seconds / 1000
        # A bulk download over plain HTTP, timed inside the client's
        # namespace from 1.5 s worth of data on (past set-up and slow
        # start) to its last byte: the TCP payload it received and the IP
        # bytes the client's TUN device counted meanwhile.
        url_path = f"/{int(kbit)}.bin"
        mark = int(kbit * 1000 / 8 * 1.5)
        # The receiver's window held at 1.5 bandwidth-delay products: more
        # than the path needs to stay full, less than path and queue hold,
        # so that no loss (and no wait for a resent segment) blurs the rate.
        clamp = int(1.5 * kbit * 1000 / 8 * rtt_ms / 1000)
        out = self.in_ns(self.ns_c, ["chrt", "-f", "10", sys.executable, "-c", BULK_CLIENT, SERVER_IP,
                                     str(BULK_PORT), url_path, str(mark), str(clamp)],
                         capture_output=True, text=True, check=True).stdout.split()
        seconds, payload, ip_bytes = float(out[0]), int(out[1]), int(out[2])
        goodput = payload * 8 / seconds / 1000
        link_rate = ip_bytes * 8 / seconds / 1000
        expected_goodput = kbit * 1448 / 1500
        v = {"pingMs": avg, "expectedPingMs": expected_ping, "goodputKbit": goodput,
             "expectedGoodputKbit": expected_goodput, "tcpLinkKbit": link_rate, "expectedLinkKbit": kbit,
             "basePingMs": self.base_ping_ms,
             "linkKbit": udp_link, "udpGoodputKbit": udp_goodput, "expectedUdpGoodputKbit": kbit * 1472 / 1500,
             "lateMeanUs": [late[d]["lateMeanUs"] for d in ("up", "down")],
             "lateMaxUs": [late[d]["lateMaxUs"] for d in ("up", "down")]}
        self.results["verification"][name] = v
        log(f"  Strecke {name}: Ping {avg:.2f} ms (Soll {expected_ping:.2f} ms, {avg / expected_ping:.4f}), "
            f"UDP: IP {udp_link:.1f} kbit/s (Soll {kbit}, {udp_link / kbit:.4f}), Nutzdaten {udp_goodput:.1f} "
            f"kbit/s (Soll {kbit * 1472 / 1500:.1f}, {udp_goodput / (kbit * 1472 / 1500):.4f}); "
            f"TCP: IP {link_rate:.1f} kbit/s ({link_rate / kbit:.4f}); die Strecke lieferte im Mittel "
            f"{max(v['lateMeanUs']):.0f} µs (höchstens {max(v['lateMaxUs']):.0f} µs) zu spät")
        ok = (abs(avg / expected_ping - 1) <= 0.01 and abs(udp_link / kbit - 1) <= 0.01
              and abs(udp_goodput / (kbit * 1472 / 1500) - 1) <= 0.01)
        v["withinOnePercent"] = ok
        if not ok:
            log("  WARNUNG: die Strecke weicht um mehr als 1 % ab")

    # ---- the loads ----

    def urls(self, page_set, http, setup):
        port = PORTS[(http, setup)]
        return [f"https://{SERVER_NAME}:{port}/{page_set}/{f}" for f in self.sets[page_set]]

    def start_chromium(self):
        """A browser for one case, on a new empty profile folder."""
        self.profile = os.path.join(self.work, f"profile-{self.run_count}")
        os.makedirs(self.profile)
        argv = ["ip", "netns", "exec", self.ns_c] + NICE + ["chromium", "--headless", "--no-sandbox", "--disable-gpu",
                "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-extensions",
                # Lets the page read every file, HTML too, without CORS
                # headers that real sites would not send.
                "--disable-web-security",
                f"--user-data-dir={self.profile}", "--ignore-certificate-errors",
                f"--host-resolver-rules=MAP {SERVER_NAME} {SERVER_IP}", "--remote-debugging-pipe", "about:blank"]
        with open(os.path.join(self.work, "chromium.log"), "a") as err:
            self.browser = cdp.Browser(argv, err)

    def warm_up_chromium(self, urls, http):
        """A load whose figures are dropped: a browser's first connection
        after its start costs it some tens of milliseconds of its own
        (loading and initialising its TLS and network code) that a browser
        already running does not pay."""
        self.chromium_run(urls, http, counters=False)

    def stop_chromium(self):
        if getattr(self, "browser", None):
            self.browser.close()
            self.browser = None
            shutil.rmtree(self.profile, ignore_errors=True)

    def prepare_context(self):
        """A new browser context with an empty tab, listening to the
        network, its cache off. Starting the tab's renderer takes half a
        second; the bench does it while curl loads (see runs())."""
        browser = self.browser
        context = browser.call("Target.createBrowserContext", {"disposeOnDetach": True})["browserContextId"]
        target = browser.call("Target.createTarget", {"url": "about:blank", "browserContextId": context})["targetId"]
        session = browser.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        browser.call("Network.enable", session=session)
        browser.call("Network.setCacheDisabled", {"cacheDisabled": True}, session=session)
        return context, session

    def chromium_run(self, urls, http, counters=True, prepared=None):
        """One cold load in a browser context of its own: a new, empty
        in-memory profile with its own network state (no cache, cookies,
        connections, TLS sessions, nor what it learnt of the server), and
        the cache switched off besides."""
        browser = self.browser
        context, session = prepared or self.prepare_context()
        browser.events = []
        before = self.link_counters() if counters else None

        def fetch(some):
            script = ("for (const u of %s) fetch(u, {mode: 'no-cors', cache: 'no-store'}).catch(() => {}); 0"
                      % json.dumps(some))
            browser.call("Runtime.evaluate", {"expression": script}, session=session)

        if http == "2":
            # The page first, the rest as soon as its request has gone out:
            # a browser that knows nothing of the server yet opens a
            # connection for each request it has waiting (six here), while
            # on a real page the document's connection is there by the time
            # the page names its files.
            fetch(urls[:1])

            def page_sent(events):
                ids = {e["params"]["requestId"] for e in events if e["method"] == "Network.requestWillBeSent"
                       and e["params"]["request"]["url"] == urls[0]}
                return any(e["method"] == "Network.requestWillBeSentExtraInfo"
                           and e["params"]["requestId"] in ids for e in events)

            browser.wait_events(page_sent, timeout=60)
            fetch(urls[1:])
        else:
            # Every file at once: six connections open together.
            fetch(urls)
        wanted = set(urls)

        def finished(events):
            ids = {e["params"]["requestId"] for e in events
                   if e["method"] == "Network.requestWillBeSent" and e["params"]["request"]["url"] in wanted}
            done = {e["params"]["requestId"] for e in events
                    if e["method"] in ("Network.loadingFinished", "Network.loadingFailed")}
            return len(ids) == len(wanted) and ids <= done

        browser.wait_events(finished, timeout=120)
        after = self.link_counters() if counters else None
        events = browser.events
        browser.call("Target.disposeBrowserContext", {"browserContextId": context})
        return self.chromium_result(events, urls), before, after

    @staticmethod
    def chromium_result(events, urls):
        by_id = {}
        for e in events:
            p = e["params"]
            rid = p.get("requestId")
            if e["method"] == "Network.requestWillBeSent" and p["request"]["url"] in urls:
                by_id[rid] = {"url": p["request"]["url"], "start": p["timestamp"], "dataReceived": 0}
            elif rid in by_id:
                r = by_id[rid]
                if e["method"] == "Network.responseReceived":
                    resp = p["response"]
                    r.update(protocol=resp.get("protocol"), status=resp.get("status"),
                             headerBytes=resp.get("encodedDataLength"),
                             headers={k.lower(): v for k, v in resp.get("headers", {}).items()},
                             timing=resp.get("timing"), connectionId=resp.get("connectionId"),
                             connectionReused=resp.get("connectionReused"))
                elif e["method"] == "Network.dataReceived":
                    r["dataReceived"] += p.get("encodedDataLength", 0)
                elif e["method"] == "Network.loadingFinished":
                    r.update(end=p["timestamp"], encodedDataLength=p["encodedDataLength"])
                elif e["method"] == "Network.loadingFailed":
                    r.update(end=p["timestamp"], failed=p.get("errorText"))
        files = sorted(by_id.values(), key=lambda r: urls.index(r["url"]))
        start = min(r["start"] for r in files)
        end = max(r["end"] for r in files)
        for r in files:
            r["body"] = r.get("encodedDataLength", 0) - (r.get("headerBytes") or 0)
        return {"seconds": end - start, "files": files,
                "failed": [r["url"] for r in files if "failed" in r or r.get("status") != 200]}

    def curl_run(self, urls, http, prepare=None):
        port = urls[0].split(":")[2].split("/")[0]
        argv = ["curl", "-s", "--no-progress-meter", "-k", "--compressed", "--resolve", f"{SERVER_NAME}:{port}:{SERVER_IP}",
                "--parallel", "--parallel-max", "100" if http == "2" else "6",
                "--http2" if http == "2" else "--http1.1",
                "-w", "%{url_effective} %{http_code} %{size_download} %{size_header} %{num_connects} "
                      "%{time_connect} %{time_appconnect} %{time_starttransfer} %{time_total}\\n"]
        for u in urls:
            argv += ["-o", "/dev/null", u]
        before = self.link_counters()
        t0 = time.monotonic()
        proc = subprocess.Popen(["ip", "netns", "exec", self.ns_c] + NICE + argv, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True)
        box = {}

        def wait():
            box["out"] = proc.communicate()[0]
            box["end"] = time.monotonic()

        waiter = threading.Thread(target=wait)
        waiter.start()
        # Meanwhile the browser makes the context of its next load (no
        # traffic: its tab stays blank), once curl's own start and its
        # handshakes, where it needs the processor, are behind it.
        if prepare:
            waiter.join(timeout=0.1 + 2 * self.rtt_s)
            self.prepared = prepare()
        waiter.join()
        out, seconds = box["out"], box["end"] - t0
        after = self.link_counters()
        files = []
        for line in out.splitlines():
            url, code, size, header, connects, tc, ta, ts, tt = line.split()
            files.append({"url": url, "status": int(code), "body": int(size), "headerBytes": int(header),
                          "connects": int(connects), "connect": float(tc), "appconnect": float(ta),
                          "starttransfer": float(ts), "total": float(tt)})
        return {"seconds": seconds, "files": files,
                "failed": [f["url"] for f in files if f["status"] != 200] + ([] if len(files) == len(urls)
                                                                            else ["missing transfers"])}, before, after

    # ---- Ladograf ----

    def ladograf_json(self, page_set, extra):
        root = os.path.join(self.site, page_set)
        out = subprocess.run([self.ladograf, "--report", "--format", "json"] + extra + self.sets[page_set],
                             cwd=root, capture_output=True, text=True, check=True).stdout
        return json.loads(out)

    def ask_ladograf(self):
        """The model's figures for every case: one question per set, HTTP
        version, encoding and availability, answered for all of today's
        connections at once (--all-profiles gives each the total that
        --profile NAME gives it alone); two questions at a time, on the
        machine's two cores, before anything is measured."""
        questions = []
        for page_set in self.sets:
            if not self.wanted("sets", page_set):
                continue
            questions.append((("files", page_set), page_set, ["--compressed"]))
            for http in HTTPS:
                for encoding in ("raw", "gzip", "br"):
                    for availability in ("100", "90"):
                        questions.append(((page_set, http, encoding, availability), page_set,
                                          ["--connections", "today", "--all-profiles", "--availability",
                                           availability, "--encoding", encoding, "--rtt", "profile",
                                           "--http", http]))
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            answers = list(pool.map(lambda q: self.ladograf_json(q[1], q[2]), questions))
        for (key, _, _), answer in zip(questions, answers):
            if key[0] == "files":
                self.results["files"][key[1]] = answer
                continue
            page_set, http, encoding, availability = key
            for p in answer["profiles"]:
                self.results["ladograf"][f"{page_set}|{p['name']}|{http}|{encoding}|{availability}"] = {
                    "seconds": p["seconds"], "transfer": answer["transfer"]}

    # ---- the whole bench ----

    def run(self):
        t_start = time.monotonic()
        log("Seitensätze und Server ...")
        self.make_site()
        for name, files in self.sets.items():
            total = sum(os.path.getsize(os.path.join(self.site, name, f)) for f in files)
            log(f"  {name}: {len(files)} Dateien, {total} B")
        self.start_nginx()
        self.measure_base_ping()
        log("Ladograf ...")
        self.ask_ladograf()
        trace_dir = os.path.join(self.a.out, "traces")
        os.makedirs(trace_dir, exist_ok=True)
        for name, kbit, rtt in PROFILES:
            if not self.wanted("profiles", name):
                continue
            log(f"{name}: {kbit} kbit/s, {rtt} ms")
            trace = os.path.join(trace_dir, f"{name.replace(' ', '_')}.log")
            self.rtt_s = rtt / 1000
            self.start_link(kbit, rtt, trace)
            self.verify_link(name, kbit, rtt)
            # One browser per connection profile, on a new empty profile
            # folder; each load then runs in a new browser context.
            self.start_chromium()
            first_set = next(s for s in self.sets if self.wanted("sets", s))
            self.warm_up_chromium(self.urls(first_set, "2", "raw")[:1], "2")
            for page_set in self.sets:
                if not self.wanted("sets", page_set):
                    continue
                for http in HTTPS:
                    if not self.wanted("http", http):
                        continue
                    for setup in SETUPS:
                        if not self.wanted("setups", setup):
                            continue
                        self.run_case(name, rtt, page_set, http, setup)
            self.stop_chromium()
            self.stop_link()
        self.results["nginxLog"] = self.nginx_log_lines()
        self.results["sets"] = self.sets
        self.results["seconds"] = time.monotonic() - t_start
        with open(os.path.join(self.a.out, "results.json"), "w") as f:
            json.dump(self.results, f)
        text = report.tables(self.results, self.sets)
        with open(os.path.join(self.a.out, "results.md"), "w") as f:
            f.write(text)
        log("")
        log(text)
        log(f"Gesamtdauer: {self.results['seconds']:.0f} s; Ergebnisse in {self.a.out}")

    def run_case(self, profile, rtt, page_set, http, setup):
        urls = self.urls(page_set, http, setup)
        line = []
        self.runs(profile, rtt, page_set, http, setup, urls, line)
        log(f"  {page_set} HTTP/{http} {setup}: " + ", ".join(line))

    def runs(self, profile, rtt, page_set, http, setup, urls, line):
        for i in range(self.a.runs):
            # curl first: while it loads, the browser gets its next context
            # ready, which saves half a second a run.
            for client in ("curl", "chromium"):
                self.run_count += 1
                log_lines = len(self.nginx_log_lines())
                if client == "chromium":
                    result, before, after = self.chromium_run(urls, http, prepared=self.prepared)
                else:
                    result, before, after = self.curl_run(urls, http, prepare=self.prepare_context)
                result.update(client=client, profile=profile, set=page_set, http=http, setup=setup, run=i,
                              linkBefore=before, linkAfter=after,
                              nginx=self.nginx_log_lines()[log_lines:])
                self.results["runs"].append(result)
                if result["failed"]:
                    log(f"  FEHLER {client}: {result['failed'][:3]}")
                line.append(f"{client[:2]} {result['seconds']:.3f}")
                # Whatever the last run left on the link (closing
                # connections) drains before the next starts.
                time.sleep(max(0.05, rtt / 1000))


def main():
    p = argparse.ArgumentParser()
    for opt in ("--build", "--work", "--out", "--cache", "--client-ns", "--server-ns", "--only"):
        p.add_argument(opt, default="")
    p.add_argument("--runs", type=int, default=5)
    bench = Bench(p.parse_args())
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        bench.run()
    finally:
        bench.stop_chromium()
        bench.stop_link()


if __name__ == "__main__":
    main()
