#pragma once

#include <cstdint>
#include <span>

#include "model/wire/requestmodel.h"

// A page's load over one connection, simulated segment by segment as a
// browser fetches it cold: a model, not a measurement, but one held
// against real transfers (bench/browser: headless Chromium and nginx over
// an emulated link; its FINDINGS.md gives every figure below).
//
// - Bytes on the wire: each response is its body, its header bytes, 22
//   bytes per TLS 1.3 record of up to 16 KB and, over HTTP/2 and HTTP/3, 9
//   bytes per DATA frame of up to 8 KB; it travels in segments of at most
//   1448 bytes with 52 bytes of IP and TCP headers each. A connection adds
//   its handshake and, once, the session tickets and HTTP/2's settings.
// - Set-up per connection: SYN and SYN-ACK (1 round trip), then TLS 1.3
//   (1 round trip plus the ClientHello and the server's flight at the
//   link's rate, plus the browser's own work); over HTTP/3 QUIC does both
//   in one round trip.
// - TCP slow start: 10 segments at first, one more per acknowledged
//   segment. The link is the profile's rate both ways with half the round
//   trip each way and a queue of one bandwidth-delay product; a window
//   that outgrows path and queue loses segments, which are sent again
//   when three later segments are acknowledged (or two round trips later
//   when none follow), and the window is cut to 0.7 once per window.
// - HTTP/2 and HTTP/3: one connection, every request in its first flight.
//   HTTP/1.1: six connections opened together, one request each at a
//   time; the next waiting request goes to the connection whose answer
//   arrived first, a little browser time after it.
// - The server answers each request after a server time.
//
// Deterministic: the same input gives the same figure. Its cost is
// bounded: at most kSimulatedRequests requests and kSimulatedBytes bytes
// are simulated; what lies beyond follows at the link's full rate (by
// then the window has long reached it), and over HTTP/1.1 no faster than
// six requests per round trip.

// Figures the bench measured; the defaults are Chromium's against nginx.
struct LoadConstants {
    int64_t clientHelloBytes = 1965;  // Chromium's ClientHello (hybrid key share), two segments
    int64_t serverFlightBytes = 780;  // ServerHello to Finished with a small P-256 certificate
    int64_t connectionBytesH2 = 680;  // session tickets, SETTINGS, WINDOW_UPDATE, SETTINGS ACK
    int64_t connectionBytesH11 = 545; // two session tickets
    int64_t responseHeaderH2 = 106;   // HPACK-compressed HEADERS frame with its frame header
    int64_t responseHeaderH11 = 243;  // status line and header fields
    int64_t firstRequestH2 = 350;     // Finished, preface, settings and the first request
    int64_t firstRequestH11 = 520;    // Finished and the first request
    int64_t requestH2 = 45;           // each further request
    int64_t requestH11 = 480;         // each further request on a connection
    double serverSeconds = 0.0005;    // nginx's answer to a static file
    double tlsClientSeconds = 0.020;  // the browser between the server's flight and its Finished
    double startSeconds = 0.060;      // the browser from the first request to its first packet
    double turnaroundSeconds = 0.007; // HTTP/1.1: from an answer to the next request on its connection
};

struct LoadLink {
    double bytesPerSecond = 0.0; // both ways, the availability already applied
    double rttSeconds = 0.0;
};

constexpr int64_t kSegmentPayload = 1448;  // MSS 1460 less the timestamp option
constexpr int64_t kSegmentHeaders = 52;    // IPv4 20 + TCP 20 + timestamps 12
constexpr int64_t kTlsRecordBytes = 16384; // nginx's ssl_buffer_size
constexpr int64_t kTlsRecordOverhead = 22; // header 5, AEAD tag 16, content type 1
constexpr int64_t kHttp2FrameBytes = 8192; // nginx's http2_chunk_size
constexpr int64_t kHttp2FrameOverhead = 9; // frame header
constexpr int kInitialWindow = 10;         // segments (RFC 6928)
constexpr int kSimulatedRequests = 256;
constexpr int64_t kSimulatedBytes = int64_t(2) << 20;

// TCP payload of one response of `body` bytes.
int64_t ResponsePayloadBytes(int64_t body, HttpVersion http, const LoadConstants &constants = {});
// IP bytes of one response: its payload in full segments and a short last one.
int64_t ResponseWireBytes(int64_t body, HttpVersion http, const LoadConstants &constants = {});
// IP bytes towards the browser for the whole page: every response and,
// per connection, its SYN-ACK, the server's handshake flight and the
// bytes it sends once.
int64_t PageWireBytes(std::span<const int64_t> bodies, HttpVersion http, const LoadConstants &constants = {});
// Connections a browser opens for `requests` requests.
int ConnectionsFor(int64_t requests, HttpVersion http);

// Seconds from the first request to the last byte of the last answer.
// `bodies` are the first requests' bytes as the server sends them, in
// request order; `moreRequests` requests of `moreBytes` bytes in all
// follow them (a list longer than the simulation takes).
double LoadSeconds(std::span<const int64_t> bodies, int64_t moreRequests, int64_t moreBytes,
                   const LoadLink &link, HttpVersion http, const LoadConstants &constants = {});
