#include "model/wire/loadsimulation.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <queue>
#include <vector>

namespace {

constexpr int64_t kSynBytes = 60; // SYN and SYN-ACK with their options
// HTTP/1.1's answers go out with the connection that frees first; this
// many connections a browser opens to one host.
constexpr int kHttp11Connections = kConnectionsPerHost;
// Fast retransmit: three segments sent after a lost one have arrived.
constexpr int64_t kDuplicateThreshold = 3;
// CUBIC's cut of the window after a loss.
constexpr double kWindowCut = 0.7;
// A link's queue holds at least this many bytes, so that a slow link of a
// long round trip (whose bandwidth-delay product is less than a few
// segments) still queues a window.
constexpr double kLeastQueueBytes = 10.0 * double(kSegmentPayload + kSegmentHeaders);

int64_t ceilDiv(int64_t a, int64_t b)
{
    return (a + b - 1) / b;
}

bool multiplexed(HttpVersion http)
{
    return http != HttpVersion::Http11;
}

// One direction: a FIFO at the link's rate, a tail-drop queue and a delay.
struct Direction {
    double secondsPerByte = 0.0;
    double delay = 0.0;
    double queueBytes = 0.0;
    double free = 0.0;

    // When a packet handed over at t arrives; nothing if the queue is full.
    std::optional<double> send(double t, int64_t bytes, bool mayDrop = true)
    {
        const double backlog = std::max(0.0, free - t) / secondsPerByte;
        if (mayDrop && backlog > 0.0 && backlog + double(bytes) > queueBytes)
            return std::nullopt;
        free = std::max(free, t) + double(bytes) * secondsPerByte;
        return free + delay;
    }
};

enum class Kind : uint8_t { Syn, SynAck, Hello, Ack, Probe, Data, Request };

struct Event {
    double t;
    int64_t seq;
    Kind kind;
    int conn;
    int64_t data; // owner, segment number or request list, by kind

    bool operator>(const Event &other) const { return t != other.t ? t > other.t : seq > other.seq; }
};

constexpr int64_t kHandshake = -1; // the owner of the server's handshake flight

struct Segment {
    int64_t bytes;
    int64_t owner;
};

struct Lost {
    int64_t id;
    Segment segment;
};

struct Connection {
    double cwnd = kInitialWindow;
    double ssthresh = std::numeric_limits<double>::infinity();
    int64_t inflight = 0;
    std::deque<Segment> queue;
    std::vector<Lost> lost;
    int64_t nextId = 0;
    int64_t recoverUntil = -1;
    int64_t handshakeLeft = 0;
    bool answered = false;
};

class Simulation
{
public:
    Simulation(std::span<const int64_t> bodies, const LoadLink &link, HttpVersion http,
               const LoadConstants &c)
        : m_bodies(bodies)
        , m_http(http)
        , m_c(c)
        , m_half(link.rttSeconds / 2.0)
        , m_rtt(link.rttSeconds)
    {
        const double bdp = link.bytesPerSecond * link.rttSeconds;
        const double queue = std::max(bdp, kLeastQueueBytes);
        m_up = Direction{1.0 / link.bytesPerSecond, m_half, queue};
        m_down = Direction{1.0 / link.bytesPerSecond, m_half, queue};
        m_left.assign(bodies.size(), 0);
        m_pending.resize(bodies.size());
        for (size_t i = 0; i < bodies.size(); ++i)
            m_pending[i] = int64_t(i);
        m_conns.resize(size_t(ConnectionsFor(int64_t(bodies.size()), http)));
        // A bound on the work: every segment is sent, lost and found a few
        // times at most.
        int64_t segments = 0;
        for (const int64_t body : bodies)
            segments += ceilDiv(ResponsePayloadBytes(body, http, c), kSegmentPayload) + 1;
        m_eventBudget = 64 * (segments + 64 * int64_t(m_conns.size())) + 100000;
    }

    // The last answer's end; nothing if the simulation did not finish.
    std::optional<double> run()
    {
        for (size_t i = 0; i < m_conns.size(); ++i) {
            if (m_http == HttpVersion::Http3) {
                // QUIC: the ClientHello goes out with the first packet.
                helloFrom(m_c.startSeconds, int(i));
            } else {
                push(*m_up.send(m_c.startSeconds, kSynBytes, false), Kind::Syn, int(i), 0);
            }
        }
        while (!m_events.empty()) {
            if (--m_eventBudget < 0)
                return std::nullopt;
            const Event e = m_events.top();
            m_events.pop();
            handle(e);
        }
        if (m_done < int64_t(m_bodies.size()))
            return std::nullopt;
        return m_end;
    }

private:
    void push(double t, Kind kind, int conn, int64_t data)
    {
        m_events.push(Event{t, ++m_seq, kind, conn, data});
    }

    void helloFrom(double t, int conn) { push(sendUp(t, m_c.clientHelloBytes), Kind::Hello, conn, 0); }

    // Sends `payload` bytes up in segments; when the last arrives.
    double sendUp(double t, int64_t payload)
    {
        double arrive = t;
        for (int64_t left = payload; left > 0; left -= kSegmentPayload)
            arrive = *m_up.send(t, std::min(left, kSegmentPayload) + kSegmentHeaders, false);
        return arrive;
    }

    void enqueue(Connection &conn, int64_t payload, int64_t owner, int64_t &left)
    {
        for (int64_t rest = payload; rest > 0; rest -= kSegmentPayload) {
            conn.queue.push_back(Segment{std::min(rest, kSegmentPayload), owner});
            ++left;
        }
    }

    void sendData(double t, int i)
    {
        Connection &conn = m_conns[size_t(i)];
        while (!conn.queue.empty() && conn.inflight < int64_t(conn.cwnd)) {
            const Segment segment = conn.queue.front();
            conn.queue.pop_front();
            ++conn.inflight;
            const int64_t id = conn.nextId++;
            const std::optional<double> arrive = m_down.send(t, segment.bytes + kSegmentHeaders);
            if (!arrive) {
                // Dropped at the queue: the acknowledgements of the segments
                // behind it tell the sender; with none behind it, a probe two
                // round trips later finds it.
                conn.lost.push_back(Lost{id, segment});
                push(t + 2.0 * m_rtt + 0.01, Kind::Probe, i, id);
                continue;
            }
            push(*arrive, Kind::Data, i, segment.owner);
            push(*arrive + m_half, Kind::Ack, i, id);
        }
    }

    void answer(double t, int i, int64_t first, int64_t count)
    {
        Connection &conn = m_conns[size_t(i)];
        for (int64_t r = first; r < first + count; ++r) {
            const int64_t request = m_pending[size_t(r)];
            int64_t payload = ResponsePayloadBytes(m_bodies[size_t(request)], m_http, m_c);
            if (!conn.answered) {
                conn.answered = true;
                payload += multiplexed(m_http) ? m_c.connectionBytesH2 : m_c.connectionBytesH11;
            }
            enqueue(conn, payload, request, m_left[size_t(request)]);
        }
        sendData(t + m_c.serverSeconds, i);
    }

    void requestNext(double t, int i)
    {
        if (m_next >= int64_t(m_pending.size()))
            return;
        const double arrive = sendUp(t + m_c.turnaroundSeconds, m_c.requestH11);
        push(arrive, Kind::Request, i, (m_next << 20) | 1);
        ++m_next;
    }

    void handle(const Event &e)
    {
        Connection &conn = m_conns[size_t(e.conn)];
        switch (e.kind) {
        case Kind::Syn:
            push(*m_down.send(e.t, kSynBytes, false), Kind::SynAck, e.conn, 0);
            break;
        case Kind::SynAck:
            helloFrom(e.t, e.conn);
            break;
        case Kind::Hello:
            // The handshake flight takes the first segments of the window.
            enqueue(conn, m_c.serverFlightBytes, kHandshake, conn.handshakeLeft);
            sendData(e.t, e.conn);
            break;
        case Kind::Ack:
            acknowledged(e.t, e.conn, e.data);
            break;
        case Kind::Probe: {
            const auto it = std::find_if(conn.lost.begin(), conn.lost.end(),
                                         [&](const Lost &l) { return l.id == e.data; });
            if (it != conn.lost.end()) {
                const Segment segment = it->segment;
                conn.lost.erase(it);
                --conn.inflight;
                conn.queue.push_front(segment);
                sendData(e.t, e.conn);
            }
            break;
        }
        case Kind::Data:
            arrived(e.t, e.conn, e.data);
            break;
        case Kind::Request:
            answer(e.t, e.conn, e.data >> 20, e.data & 0xFFFFF);
            break;
        }
    }

    void acknowledged(double t, int i, int64_t id)
    {
        Connection &conn = m_conns[size_t(i)];
        --conn.inflight;
        std::vector<Segment> found;
        std::erase_if(conn.lost, [&](const Lost &l) {
            if (l.id + kDuplicateThreshold > id)
                return false;
            found.push_back(l.segment);
            return true;
        });
        if (!found.empty()) {
            conn.inflight -= int64_t(found.size());
            if (id > conn.recoverUntil) {
                conn.ssthresh = std::max(2.0, conn.cwnd * kWindowCut);
                conn.cwnd = conn.ssthresh;
                conn.recoverUntil = conn.nextId;
            }
            conn.queue.insert(conn.queue.begin(), found.begin(), found.end());
        } else if (conn.cwnd < conn.ssthresh) {
            conn.cwnd += 1.0; // slow start
        } else {
            conn.cwnd += 1.0 / conn.cwnd; // congestion avoidance
        }
        sendData(t, i);
    }

    void arrived(double t, int i, int64_t owner)
    {
        Connection &conn = m_conns[size_t(i)];
        if (owner == kHandshake) {
            if (--conn.handshakeLeft > 0)
                return;
            // The browser's Finished goes with its request(s).
            const double leave = t + m_c.tlsClientSeconds;
            if (multiplexed(m_http)) {
                const int64_t count = int64_t(m_pending.size()) - m_next;
                const double arrive
                    = sendUp(leave, m_c.firstRequestH2 + m_c.requestH2 * std::max<int64_t>(0, count - 1));
                push(arrive, Kind::Request, i, (m_next << 20) | count);
                m_next += count;
            } else if (m_next < int64_t(m_pending.size())) {
                push(sendUp(leave, m_c.firstRequestH11), Kind::Request, i, (m_next << 20) | 1);
                ++m_next;
            }
            return;
        }
        if (--m_left[size_t(owner)] > 0)
            return;
        ++m_done;
        m_end = std::max(m_end, t);
        if (!multiplexed(m_http))
            requestNext(t, i);
    }

    std::span<const int64_t> m_bodies;
    HttpVersion m_http;
    const LoadConstants &m_c;
    double m_half;
    double m_rtt;
    Direction m_up;
    Direction m_down;
    std::vector<Connection> m_conns;
    std::vector<int64_t> m_left;    // segments each answer still waits for
    std::vector<int64_t> m_pending; // requests in the order they are sent
    int64_t m_next = 0;             // the next request not yet sent
    int64_t m_done = 0;
    double m_end = 0.0;
    int64_t m_seq = 0;
    int64_t m_eventBudget = 0;
    std::priority_queue<Event, std::vector<Event>, std::greater<>> m_events;
};

// Requests beyond what the simulation takes: at the link's full rate and,
// over HTTP/1.1, no faster than six requests per round trip.
double tailSeconds(int64_t requests, int64_t bytes, const LoadLink &link, HttpVersion http,
                   const LoadConstants &c)
{
    if (requests <= 0 && bytes <= 0)
        return 0.0;
    const int64_t each = requests > 0 ? bytes / requests : bytes;
    int64_t wire = requests > 0 ? requests * ResponseWireBytes(each, http, c)
                                : bytes + ceilDiv(bytes, kSegmentPayload) * kSegmentHeaders;
    wire += requests > 0 ? (bytes - each * requests) : 0;
    const double transfer = double(wire) / link.bytesPerSecond;
    if (http != HttpVersion::Http11)
        return transfer;
    const double rounds = double(ceilDiv(requests, kHttp11Connections));
    return std::max(transfer, rounds * (link.rttSeconds + c.turnaroundSeconds + c.serverSeconds));
}

} // namespace

int64_t ResponsePayloadBytes(int64_t body, HttpVersion http, const LoadConstants &constants)
{
    const int64_t records = ceilDiv(body, kTlsRecordBytes);
    const bool h2 = multiplexed(http);
    const int64_t frames = h2 ? ceilDiv(body, kHttp2FrameBytes) : 0;
    return body + (h2 ? constants.responseHeaderH2 : constants.responseHeaderH11)
           + kTlsRecordOverhead * records + kHttp2FrameOverhead * frames;
}

int64_t ResponseWireBytes(int64_t body, HttpVersion http, const LoadConstants &constants)
{
    const int64_t payload = ResponsePayloadBytes(body, http, constants);
    return payload + kSegmentHeaders * ceilDiv(payload, kSegmentPayload);
}

int ConnectionsFor(int64_t requests, HttpVersion http)
{
    if (requests <= 0)
        return 0;
    return multiplexed(http) ? 1 : int(std::min<int64_t>(requests, kHttp11Connections));
}

int64_t PageWireBytes(std::span<const int64_t> bodies, HttpVersion http, const LoadConstants &constants)
{
    int64_t bytes = 0;
    for (const int64_t body : bodies)
        bytes += ResponseWireBytes(body, http, constants);
    const int64_t once = multiplexed(http) ? constants.connectionBytesH2 : constants.connectionBytesH11;
    const int64_t perConnection = kSynBytes + constants.serverFlightBytes + once + 2 * kSegmentHeaders;
    return bytes + ConnectionsFor(int64_t(bodies.size()), http) * perConnection;
}

double LoadSeconds(std::span<const int64_t> bodies, int64_t moreRequests, int64_t moreBytes,
                   const LoadLink &link, HttpVersion http, const LoadConstants &constants)
{
    if (link.bytesPerSecond <= 0.0)
        return std::numeric_limits<double>::infinity();
    // What the simulation takes: the first requests up to a total of bytes;
    // a file that crosses that total is cut, its rest joins the tail.
    std::vector<int64_t> taken;
    taken.reserve(std::min<size_t>(bodies.size(), kSimulatedRequests));
    int64_t simulated = 0;
    for (const int64_t body : bodies) {
        if (int64_t(taken.size()) >= kSimulatedRequests || simulated >= kSimulatedBytes) {
            ++moreRequests;
            moreBytes += body;
            continue;
        }
        const int64_t take = std::min(body, kSimulatedBytes - simulated);
        taken.push_back(take);
        simulated += take;
        moreBytes += body - take;
    }
    if (taken.empty())
        return tailSeconds(moreRequests, moreBytes, link, http, constants);
    const std::optional<double> seconds = Simulation(taken, link, http, constants).run();
    if (seconds)
        return *seconds + tailSeconds(moreRequests, moreBytes, link, http, constants);
    // Not finished within its bound (a link too slow or too lossy for the
    // simulation): the page's bytes at the rate after its set-up.
    int64_t all = moreBytes;
    for (const int64_t body : taken)
        all += body;
    return constants.startSeconds + 3.0 * link.rttSeconds
           + tailSeconds(moreRequests + int64_t(taken.size()), all, link, http, constants);
}
