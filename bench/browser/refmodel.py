"""A reference for the over-the-wire model: a small packet-level
simulation of what the bench measures, with constants the bench measured
(see FINDINGS.md). It is the yardstick for the model's port into the
program, not part of it.

One link, both directions a FIFO at the profile's rate with half the round
trip of delay each way and a queue of one bandwidth-delay product (tail
drop). Each connection: SYN and SYN-ACK; the ClientHello; the server's
handshake flight; after a little client work the Finished with the first
request(s); then the server answers each request after a fixed think time.
The server sends segments of 1448 bytes (52 bytes of IP and TCP headers
each) within a congestion window that starts at 10 segments and grows by
one segment per acknowledged segment (slow start). A segment the queue
drops is found when three segments sent after it are acknowledged (or by
a probe two round trips later when none follow), sent again, and the
window is cut to 0.7 (CUBIC's factor) once per window; from then on it
grows by one segment per round trip. HTTP/2: one connection, every request
in the first flight. HTTP/1.1: six connections opened together, one
request each at a time; a connection whose answer has arrived takes the
next request waiting.

Not in it (where it is known to differ): CUBIC's own growth curve and
HyStart, delayed acknowledgements, the recovery's pacing (PRR), timeouts
after a lost retransmission, the receiver's window.
"""

import heapq
import math

MSS = 1448
IP_TCP = 52  # IPv4 20 + TCP 20 + timestamps 12
SYN_BYTES = 60  # SYN and SYN-ACK with their options
INITIAL_WINDOW = 10

# What the bench measured (FINDINGS.md), in bytes of TCP payload unless
# said otherwise.
CONSTANTS = {
    "chromium": {
        "clientHello": 1965,  # Chromium's ClientHello, two segments (hybrid key share)
        "serverFlight": 780,  # ServerHello .. Finished with the bench's P-256 certificate
        "perConnection": {"2": 680, "1.1": 545},  # session tickets, HTTP/2 settings
        "perResponse": {"2": 106, "1.1": 243},  # response header bytes as sent
        "firstUp": {"2": 350, "1.1": 520},  # Finished + (preface, settings) + first request
        "requestUp": {"2": 45, "1.1": 480},  # each further request
        "serverMs": 0.5,
        "tlsClientMs": 12.0,  # the browser's own work between the server's flight and its Finished
        "clientMs": 1.0,  # from the first fetch to its SYN
        "turnaroundMs": 7.0,  # HTTP/1.1: from an answer's last byte to the next request
    },
}
CONSTANTS["curl"] = dict(CONSTANTS["chromium"], clientHello=517, tlsClientMs=2.0, turnaroundMs=0.8)


def response_payload(body, http, c):
    """TCP payload of one response: its body, its header bytes, 22 bytes
    per TLS record of up to 16 KB and, over HTTP/2, 9 per DATA frame of up
    to 8 KB (nginx's defaults)."""
    records = math.ceil(body / 16384)
    frames = math.ceil(body / 8192) if http == "2" else 0
    return body + c["perResponse"][http] + 22 * records + 9 * frames


class Link:
    """One direction: a FIFO serialiser, a queue of `queue_bytes` (tail
    drop) and a fixed delay."""

    def __init__(self, bits_per_second, delay_s, queue_bytes=float("inf")):
        self.s_per_byte = 8.0 / bits_per_second
        self.delay = delay_s
        self.queue = queue_bytes
        self.free = 0.0

    def send(self, t, nbytes):
        """When a packet handed over at t arrives; None if the queue is full."""
        backlog = max(0.0, self.free - t) / self.s_per_byte
        if backlog > 0 and backlog + nbytes > self.queue:
            return None
        self.free = max(self.free, t) + nbytes * self.s_per_byte
        return self.free + self.delay


def _packets(payload):
    full, rest = divmod(payload, MSS)
    return [MSS] * full + ([rest] if rest else [])


def simulate(bodies, http, kbit, rtt_ms, client="chromium", setup="raw", c=None):
    """Seconds from the first request to the last byte of the last answer
    for files of `bodies` bytes (as the server sends them, in request
    order)."""
    c = c or CONSTANTS[client]
    rate = kbit * 1000.0
    half = rtt_ms / 2000.0
    bdp = rate / 8 * rtt_ms / 1000
    up, down = Link(rate, half, bdp), Link(rate, half, bdp)
    n_conns = 1 if http == "2" else 6
    n_conns = min(n_conns, len(bodies))
    pending = list(range(len(bodies)))
    events = []  # (time, seq, kind, conn, data)
    seq = [0]

    def push(t, kind, conn, data=None):
        seq[0] += 1
        heapq.heappush(events, (t, seq[0], kind, conn, data))

    conns = []
    for i in range(n_conns):
        conns.append({"cwnd": float(INITIAL_WINDOW), "ssthresh": float("inf"), "inflight": 0, "queue": [],
                      "left": {}, "next_id": 0, "lost": [], "recover_until": -1})
        t_syn = c["clientMs"] / 1000
        push(up.send(t_syn, SYN_BYTES), "syn", i)

    done = {}

    def send_data(t, i):
        conn = conns[i]
        while conn["queue"] and conn["inflight"] < int(conn["cwnd"]):
            size, owner = conn["queue"].pop(0)
            conn["inflight"] += 1
            pid = conn["next_id"]
            conn["next_id"] += 1
            arrive = down.send(t, size + IP_TCP)
            if arrive is None:
                # Dropped at the queue: the sender learns it from the
                # acknowledgements of the segments behind it.
                conn["lost"].append((pid, size, owner))
                # With nothing behind it to tell, a probe after two round
                # trips finds it (tail loss probe).
                push(t + 2 * rtt_ms / 1000 + 0.01, "probe", i, pid)
                continue
            push(arrive, "data", i, owner)
            # The acknowledgement returns half a round trip later.
            push(arrive + half, "ack", i, pid)

    def answer(t, i, requests):
        """The server queues its answers to `requests` on connection i."""
        conn = conns[i]
        for r in requests:
            payload = response_payload(bodies[r], http, c)
            if not conn.get("answered"):
                # Once per connection: the session tickets, HTTP/2's settings.
                conn["answered"] = True
                payload += c["perConnection"][http]
            sizes = _packets(payload)
            conn["left"][r] = len(sizes)
            conn["queue"].extend((s, r) for s in sizes)
        send_data(t + c["serverMs"] / 1000, i)

    def next_request():
        return pending.pop(0) if pending else None

    while events:
        t, _, kind, i, data = heapq.heappop(events)
        conn = conns[i]
        if kind == "syn":
            push(down.send(t, SYN_BYTES), "synack", i)
        elif kind == "synack":
            arrive = t
            for s in _packets(c["clientHello"]):
                arrive = up.send(t, s + IP_TCP)
            push(arrive, "hello", i)
        elif kind == "hello":
            # The handshake flight takes the first segments of the window.
            conn["queue"].extend((s, "hs") for s in _packets(c["serverFlight"]))
            conn["left"]["hs"] = len(_packets(c["serverFlight"]))
            send_data(t, i)
        elif kind == "ack":
            conn["inflight"] -= 1
            # Three segments sent after a lost one have arrived: fast
            # retransmit, the window cut as CUBIC cuts it (x 0.7), once per
            # window of data.
            found = [lost for lost in conn["lost"] if lost[0] + 3 <= data]
            if found:
                conn["lost"] = [lost for lost in conn["lost"] if lost[0] + 3 > data]
                conn["inflight"] -= len(found)
                if data > conn["recover_until"]:
                    conn["ssthresh"] = max(2.0, conn["cwnd"] * 0.7)
                    conn["cwnd"] = conn["ssthresh"]
                    conn["recover_until"] = conn["next_id"]
                conn["queue"][:0] = [(size, owner) for _, size, owner in found]
            elif conn["cwnd"] < conn["ssthresh"]:
                conn["cwnd"] += 1  # slow start
            else:
                conn["cwnd"] += 1 / conn["cwnd"]  # congestion avoidance
            send_data(t, i)
        elif kind == "probe":
            found = [lost for lost in conn["lost"] if lost[0] == data]
            if found:
                conn["lost"].remove(found[0])
                conn["inflight"] -= 1
                conn["queue"].insert(0, found[0][1:])
                send_data(t, i)
        elif kind == "data":
            conn["left"][data] -= 1
            if conn["left"][data]:
                continue
            if data == "hs":
                # The client's Finished with its request(s).
                if http == "2":
                    requests = pending[:]
                    pending.clear()
                    upbytes = c["firstUp"]["2"] + c["requestUp"]["2"] * (len(requests) - 1)
                else:
                    requests = [r for r in [next_request()] if r is not None]
                    upbytes = c["firstUp"]["1.1"]
                arrive = t
                for s in _packets(upbytes):
                    arrive = up.send(t + c["tlsClientMs"] / 1000, s + IP_TCP) or arrive
                push(arrive, "request", i, requests)
            else:
                done[data] = t
                if http == "1.1":
                    r = next_request()
                    if r is not None:
                        arrive = up.send(t + c["turnaroundMs"] / 1000, c["requestUp"]["1.1"] + IP_TCP)
                        push(arrive, "request", i, [r])
        elif kind == "request":
            answer(t, i, data)
    if len(done) < len(bodies):
        return float("nan")
    return max(done.values())


def case_seconds(results, profile, page_set, http, setup, client="chromium"):
    """The simulation for one case of the bench's results."""
    import report

    rates = {"Langsames 4G": (1638.4, 150.0), "4G": (9000.0, 170.0), "Kabel": (5000.0, 28.0)}
    if profile not in rates or page_set not in results.get("files", {}):
        return None
    served = report.served_bytes(results, page_set, setup)
    order = [r["path"] for r in results["files"][page_set]["rows"]]
    # The bench requests the files in its own order: the page first.
    names = [n for n in results.get("sets", {}).get(page_set, order) if n in served]
    if len(names) != len(served):
        return None
    kbit, rtt = rates[profile]
    return simulate([served[n] for n in names], http, kbit, rtt, client=client, setup=setup)


if __name__ == "__main__":
    # A worked value: ten files of 10,000 bytes over Langsames 4G.
    for h in ("2", "1.1"):
        print(h, round(simulate([10000] * 10, h, 1638.4, 150.0), 3))
    assert math.isfinite(simulate([1000], "2", 5000.0, 28.0))
