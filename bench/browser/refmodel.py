"""A reference for the over-the-wire model: a small packet-level
simulation of what the bench measures, with constants the bench measured
(see FINDINGS.md). It is the yardstick for the model's port into the
program, not part of it.

One link, both directions a FIFO at the profile's rate with half the round
trip of delay each way. Each connection: SYN and SYN-ACK; the ClientHello;
the server's handshake flight; the client's Finished with its first
request(s); then the server answers each request after a fixed think time.
The server sends in segments of 1448 bytes (52 bytes of IP and TCP headers
each) within a congestion window that starts at 10 segments and grows by
one segment per acknowledged segment (slow start), capped at what the
path and its queue hold (the bench's queue is one bandwidth-delay
product, so a larger window only fills the queue). HTTP/2: one connection,
every request in the first flight. HTTP/1.1: six connections opened
together, one request each at a time; a connection whose answer has
arrived takes the next request waiting.
"""

import heapq
import math

MSS = 1448
IP_TCP = 52  # IPv4 20 + TCP 20 + timestamps 12
SYN_BYTES = 60  # SYN and SYN-ACK with their options
INITIAL_WINDOW = 10

# Bytes on the wire per connection and per request, as the bench counted
# them (FINDINGS.md): TLS payload sizes, not counting IP/TCP headers.
CONSTANTS = {
    "chromium": {
        "clientHello": 1780,  # Chrome's ClientHello with its hybrid key share
        "serverFlight": 1400,  # ServerHello .. Finished with a P-256 certificate
        "sessionTickets": 0,  # counted in the per-response overhead
        "firstUp": {"2": 300, "1.1": 520},  # Finished + (preface, settings) + first request
        "requestUp": {"2": 40, "1.1": 480},  # each further request
        "responseOverhead": {"2": 150, "1.1": 300},  # headers, frames, TLS records per response
        "serverMs": 0.3,
        "clientMs": 1.0,  # before the first SYN, and before the Finished
    },
}


class Link:
    """One direction: a FIFO serialiser and a fixed delay."""

    def __init__(self, bits_per_second, delay_s):
        self.s_per_byte = 8.0 / bits_per_second
        self.delay = delay_s
        self.free = 0.0

    def send(self, t, nbytes):
        """When a packet handed over at t arrives."""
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
    up, down = Link(rate, half), Link(rate, half)
    cap = max(INITIAL_WINDOW, int(2 * rate / 8 * rtt_ms / 1000 / (MSS + IP_TCP)))
    n_conns = 1 if http == "2" else 6
    n_conns = min(n_conns, len(bodies))
    overhead = c["responseOverhead"][http]
    pending = list(range(len(bodies)))
    events = []  # (time, seq, kind, conn, data)
    seq = [0]

    def push(t, kind, conn, data=None):
        seq[0] += 1
        heapq.heappush(events, (t, seq[0], kind, conn, data))

    conns = []
    for i in range(n_conns):
        conns.append({"cwnd": INITIAL_WINDOW, "inflight": 0, "queue": [], "acked": 0, "left": {}})
        t_syn = c["clientMs"] / 1000
        push(up.send(t_syn, SYN_BYTES), "syn", i)

    done = {}

    def send_data(t, i):
        conn = conns[i]
        while conn["queue"] and conn["inflight"] < min(conn["cwnd"], cap):
            size, owner = conn["queue"].pop(0)
            conn["inflight"] += 1
            arrive = down.send(t, size + IP_TCP)
            push(arrive, "data", i, owner)
            # The acknowledgement returns half a round trip later.
            push(arrive + half, "ack", i)

    def answer(t, i, requests):
        """The server queues its answers to `requests` on connection i."""
        conn = conns[i]
        for r in requests:
            payload = bodies[r] + overhead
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
            conn["cwnd"] += 1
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
                    arrive = up.send(t + c["clientMs"] / 1000, s + IP_TCP)
                push(arrive, "request", i, requests)
            else:
                done[data] = t
                if http == "1.1":
                    r = next_request()
                    if r is not None:
                        arrive = up.send(t, c["requestUp"]["1.1"] + IP_TCP)
                        push(arrive, "request", i, [r])
        elif kind == "request":
            answer(t, i, data)
    return max(done.values())


def case_seconds(results, profile, page_set, http, setup):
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
    return simulate([served[n] for n in names], http, kbit, rtt, setup=setup)


if __name__ == "__main__":
    # A worked value: ten files of 10,000 bytes over Langsames 4G.
    for h in ("2", "1.1"):
        print(h, round(simulate([10000] * 10, h, 1638.4, 150.0), 3))
    assert math.isfinite(simulate([1000], "2", 5000.0, 28.0))
