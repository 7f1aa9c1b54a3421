"""What the link's packet logs say about a run: connections and their
set-up, the server's handshake bytes, what the responses cost beyond
their bodies, slow start, losses, and the time the server takes.

    python3 analyze.py OUT_DIR      (the bench's output folder)

It reads OUT_DIR/results.json and OUT_DIR/traces/*.log and writes
OUT_DIR/analysis.json and prints a summary per case."""

import json
import os
import statistics
import sys

import report

RATES = {"Langsames 4G": (1638.4, 150.0), "4G": (9000.0, 170.0), "Kabel": (5000.0, 28.0)}
MSS = 1448


def read_segments(path):
    """The packets between one mark and the next, in order."""
    segments, current = [], []
    with open(path) as f:
        for line in f:
            if line.startswith("# mark"):
                segments.append(current)
                current = []
                continue
            t, d, length, proto, sport, dport, seq, ack, flags, payload, dropped, backlog = line.split()
            current.append({"t": float(t), "dir": d, "len": int(length), "proto": int(proto),
                            "sport": int(sport), "dport": int(dport), "seq": int(seq), "flags": int(flags),
                            "payload": int(payload), "dropped": dropped == "1"})
    segments.append(current)
    return segments


def replay(packets, kbit, rtt_ms):
    """Adds each packet's delivery time as the delay line worked it out."""
    ms_per_byte = 8 / kbit
    busy = {"up": 0.0, "down": 0.0}
    for p in packets:
        if p["dropped"]:
            p["delivered"] = None
            continue
        busy[p["dir"]] = max(busy[p["dir"]], p["t"]) + p["len"] * ms_per_byte
        p["delivered"] = busy[p["dir"]] + rtt_ms / 2


def connections(packets):
    """{client port: its TCP packets in order}."""
    conns = {}
    for p in packets:
        if p["proto"] != 6:
            continue
        port = p["sport"] if p["dir"] == "up" else p["dport"]
        conns.setdefault(port, []).append(p)
    return conns


def phases(conn):
    """The connection's exchanges as runs of payload in one direction:
    [(direction, bytes, packets, first packet, last packet)], with
    retransmissions (a sequence number seen before) left out."""
    runs, seen = [], set()
    for p in conn:
        if p["payload"] == 0 or p["dropped"]:
            continue
        key = (p["dir"], p["seq"])
        if key in seen:
            continue
        seen.add(key)
        if runs and runs[-1][0] == p["dir"]:
            d, b, n, first, _ = runs[-1]
            runs[-1] = (d, b + p["payload"], n + 1, first, p)
        else:
            runs.append((p["dir"], p["payload"], 1, p, p))
    return runs


def analyse_run(run, packets, kbit, rtt_ms, bodies):
    replay(packets, kbit, rtt_ms)
    conns = connections(packets)
    tcp = [p for p in packets if p["proto"] == 6]
    down = [p for p in tcp if p["dir"] == "down"]
    up = [p for p in tcp if p["dir"] == "up"]
    delivered = [p for p in down if not p["dropped"]]
    # A segment whose sequence number came before (delivered or dropped) is
    # sent again; what is left is each byte once.
    seen, unique_ip, unique_payload = set(), 0, 0
    for p in delivered:
        key = (p["dport"], p["seq"], p["payload"])
        if p["payload"] == 0 or key not in seen:
            unique_ip += p["len"]
            unique_payload += p["payload"]
        seen.add(key)
    out = {
        "connections": sum(1 for p in up if p["flags"] & 0x02),
        "downPackets": len(delivered), "downIp": sum(p["len"] for p in delivered),
        "downPayload": sum(p["payload"] for p in delivered),
        "uniqueIp": unique_ip, "uniquePayload": unique_payload,
        "upPackets": sum(1 for p in up if not p["dropped"]),
        "upIp": sum(p["len"] for p in up if not p["dropped"]),
        "drops": sum(1 for p in tcp if p["dropped"]),
        "bodies": sum(bodies.values()),
        "requests": len(bodies),
    }
    out["retransmittedBytes"] = out["downIp"] - unique_ip
    hs, client_hello, first_request, server_wait, setup_ms = [], [], [], [], []
    for port, conn in conns.items():
        r = phases(conn)
        syn = next((p for p in conn if p["dir"] == "up" and p["flags"] & 0x02), None)
        if len(r) < 3 or r[0][0] != "up" or r[1][0] != "down" or syn is None:
            continue
        client_hello.append(r[0][1])
        hs.append(r[1][1])
        # From the SYN leaving the client to the client's Finished (with
        # the first request behind it) leaving.
        setup_ms.append(r[2][3]["t"] - syn["t"])
        first_request.append(r[2][1])
        # The server's think time: from the request's delivery to the
        # first byte of the answer leaving the server.
        if len(r) >= 4 and r[2][4]["delivered"] is not None:
            server_wait.append(r[3][3]["t"] - r[2][4]["delivered"])
    out.update(clientHello=client_hello, serverHandshake=hs, firstUp=first_request,
               setupMs=setup_ms, serverWaitMs=server_wait)
    # What the responses cost beyond their bodies and the handshakes.
    out["overheadPerRequest"] = (unique_payload - sum(hs) - out["bodies"]) / max(1, len(bodies))
    out["ipHeaderBytes"] = out["downIp"] - out["downPayload"]
    # How long the link towards the browser stood idle between the first
    # and the last packet it carried: set-up, slow start, loss recovery.
    if delivered:
        busy = sum(p["len"] for p in delivered) * 8 / kbit
        span = delivered[-1]["delivered"] - (delivered[0]["delivered"] - delivered[0]["len"] * 8 / kbit)
        out["idleMs"] = span - busy
        out["firstDownMs"] = delivered[0]["t"] - packets[0]["t"]
    # Slow start: new data packets leaving the server per round trip,
    # counted from the first packet after the handshakes.
    data = [p for p in down if p["payload"] > 200 and not p["dropped"]]
    if data:
        t0 = data[0]["t"]
        rounds = {}
        for p in data:
            k = int((p["t"] - t0) // rtt_ms)
            rounds[k] = rounds.get(k, 0) + 1
        out["packetsPerRound"] = [rounds.get(k, 0) for k in range(min(8, max(rounds) + 1))]
        out["fullRoundPackets"] = rtt_ms / (1500 * 8 / kbit)
    return out


def main(out_dir):
    with open(os.path.join(out_dir, "results.json")) as f:
        results = json.load(f)
    analysis = []
    for profile, (kbit, rtt) in RATES.items():
        trace = os.path.join(out_dir, "traces", profile.replace(" ", "_") + ".log")
        if not os.path.exists(trace):
            continue
        segments = read_segments(trace)
        runs = [r for r in results["runs"] if r["profile"] == profile]
        # Each run is bracketed by two marks, so its packets are segment
        # extra + 2k + 1, where extra counts the marks before the runs
        # (the link's verification reads the counters once).
        extra = len(segments) - 1 - 2 * len(runs)
        for k, run in enumerate(runs):
            if extra < 0:
                break
            bodies = report.served_bytes(results, run["set"], run["setup"])
            a = analyse_run(run, segments[extra + 2 * k + 1], kbit, rtt, bodies)
            a.update(client=run["client"], profile=profile, set=run["set"], http=run["http"],
                     setup=run["setup"], seconds=run["seconds"])
            if run["client"] == "chromium":
                a["headerBytes"] = [f.get("headerBytes") for f in run["files"]]
            else:
                a["headerBytes"] = [f.get("headerBytes") for f in run["files"]]
            analysis.append(a)
    summary(analysis)
    fits = fit_overheads(analysis, results)
    fits["wireCheck"] = wire_check(analysis, results)
    with open(os.path.join(out_dir, "analysis.json"), "w") as f:
        json.dump({"runs": analysis, "fits": fits}, f)


def _med(xs):
    xs = [x for x in xs if x is not None]
    return statistics.median(xs) if xs else float("nan")


def summary(analysis):
    keys = sorted({(a["profile"], a["set"], a["http"], a["setup"], a["client"]) for a in analysis},
                  key=lambda k: (list(RATES).index(k[0]), k[1], k[2], k[3], k[4]))
    print("profile | set | http | setup | client | conns | downIp/bodies | uniqueIp/bodies | ipHdr/pkt | payload/pkt | ovh/req | hs | "
          "CH | setup ms | srv ms | retrans | drops | idle ms | pkts/round | hdr")
    for key in keys:
        rs = [a for a in analysis if (a["profile"], a["set"], a["http"], a["setup"], a["client"]) == key]
        print(" | ".join(str(x) for x in key), "|",
              _med(a["connections"] for a in rs), "|",
              f"{_med(a['downIp'] / a['bodies'] for a in rs):.4f}", "|",
              f"{_med(a['uniqueIp'] / a['bodies'] for a in rs):.4f}", "|",
              f"{_med(a['ipHeaderBytes'] / a['downPackets'] for a in rs):.1f}", "|",
              f"{_med(a['downPayload'] / a['downPackets'] for a in rs):.0f}", "|",
              f"{_med(a['overheadPerRequest'] for a in rs):.0f}", "|",
              _med(_med(a["serverHandshake"]) for a in rs), "|",
              _med(_med(a["clientHello"]) for a in rs), "|",
              f"{_med(_med(a['setupMs']) for a in rs):.1f}", "|",
              f"{_med(_med(a['serverWaitMs']) for a in rs):.2f}", "|",
              _med(a["retransmittedBytes"] for a in rs), "|", _med(a["drops"] for a in rs), "|",
              f"{_med(a.get('idleMs') for a in rs):.0f}", "|",
              rs[0].get("packetsPerRound"), "|", _med(_med(a["headerBytes"]) for a in rs))


def fit_overheads(analysis, results):
    """Per response (h) and per connection (P) bytes beyond the bodies, the
    handshake flights, 22 bytes per TLS record of up to 16 KB and (HTTP/2)
    9 bytes per DATA frame of up to 8 KB: solved from the large and the
    small set together, per client, HTTP version and set-up."""
    import math

    fits = {}
    for client in ("chromium", "curl"):
        for http in ("2", "1.1"):
            for setup in ("raw", "static", "dynamic"):
                rows = []
                for page_set in ("large", "small"):
                    rs = [a for a in analysis if a["client"] == client and a["http"] == http
                          and a["setup"] == setup and a["set"] == page_set]
                    if not rs:
                        break
                    bodies = report.served_bytes(results, page_set, setup)
                    records = sum(math.ceil(b / 16384) for b in bodies.values())
                    frames = sum(math.ceil(b / 8192) for b in bodies.values()) if http == "2" else 0
                    rest = _med(a["uniquePayload"] - sum(a["serverHandshake"]) - a["bodies"] for a in rs)
                    conns = _med(a["connections"] for a in rs)
                    rows.append((len(bodies), conns, rest - 22 * records - 9 * frames))
                if len(rows) != 2:
                    continue
                (n1, c1, y1), (n2, c2, y2) = rows
                det = n1 * c2 - n2 * c1
                if det == 0:
                    continue
                h = (y1 * c2 - y2 * c1) / det
                p = (n1 * y2 - n2 * y1) / det
                fits[f"{client}|{http}|{setup}"] = {"perResponse": h, "perConnection": p}
                print(f"fit {client} HTTP/{http} {setup}: {h:.0f} B per response, {p:.0f} B per connection")
    return fits


def wire_check(analysis, results):
    """The byte formula of FINDINGS.md against the delivered IP bytes."""
    import math

    import refmodel

    c = refmodel.CONSTANTS["chromium"]
    out = {}
    for key in sorted({(a["profile"], a["set"], a["http"], a["setup"], a["client"]) for a in analysis}):
        profile, page_set, http, setup, client = key
        rs = [a for a in analysis if (a["profile"], a["set"], a["http"], a["setup"], a["client"]) == key]
        bodies = report.served_bytes(results, page_set, setup)
        conns = _med(a["connections"] for a in rs)
        tls = [refmodel.response_payload(b, http, c) for b in bodies.values()]
        stream = sum(tls) + conns * (780 + c["perConnection"][http])
        # Each response ends a burst with a short segment; each connection
        # adds its SYN-ACK (60), the flight's segment and one for tickets.
        packets = sum(math.ceil(t / 1448) for t in tls) + conns * 2
        predicted = stream + 52 * packets + conns * 60
        measured = _med(a["downIp"] for a in rs)
        out["|".join(key)] = predicted / measured
    ratios = list(out.values())
    print(f"wire bytes, formula / delivered: {min(ratios):.4f} .. {max(ratios):.4f}")
    return out


if __name__ == "__main__":
    main(sys.argv[1])
