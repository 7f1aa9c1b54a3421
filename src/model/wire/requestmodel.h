#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

// How long a page takes over today's connections: a model, not a
// measurement. Double precision throughout (the main window's figures
// keep their own single-precision arithmetic and are not made here).
//
//   seconds = bytes / (bandwidth x availability) + RTT x round trips
//
// - Each listed file is one request. Nothing else is counted: no DNS
//   lookup, no server time, no TCP slow start, no parsing that finds the
//   next file; the bytes flow at the full bandwidth, shared by all
//   requests, and the availability factor of the main window's second
//   slider scales the bandwidth as it scales the main window's rate.
// - A connection costs its handshakes once: TCP's (1 round trip) and TLS
//   1.3's full handshake (1 round trip, RFC 8446) over HTTP/1.1 and
//   HTTP/2; over HTTP/3 QUIC does transport and TLS in one (1 round trip,
//   RFC 9000, RFC 9001, RFC 9114). A browser opens up to six connections
//   to one host in parallel (what Chrome, Firefox and Safari allow for
//   HTTP/1.1), so the handshakes cost one handshake time, not six.
// - Over HTTP/1.1 each connection carries one request at a time: the
//   requests go in rounds of six, a round trip each. HTTP/2 multiplexes
//   all requests over one connection (RFC 9113), as does HTTP/3: one
//   round for all of them.
//
// Worked example: 10 files, 150 ms round trip. HTTP/1.1: 2 handshake
// round trips + ceil(10 / 6) = 2 request rounds = 4 round trips = 0.6 s
// on top of the transfer time; HTTP/2: 2 + 1 = 3 (0.45 s); HTTP/3:
// 1 + 1 = 2 (0.3 s).

enum class HttpVersion : uint8_t { Http11, Http2, Http3 };

// Connections a browser opens to one host at a time.
constexpr int kConnectionsPerHost = 6;

// For options and settings: "1.1", "2", "3".
QString HttpOptionName(HttpVersion version);
std::optional<HttpVersion> HttpFromOptionName(QStringView name);
// For the eye: "HTTP/1.1", "HTTP/2", "HTTP/3".
QString HttpDisplayName(HttpVersion version);

// Round trips before the first request can be sent.
int HandshakeRoundTrips(HttpVersion version);
// Round trips the requests themselves take (0 for none).
int64_t RequestRounds(int64_t requests, HttpVersion version);
// Both together; no request, no round trip.
int64_t RoundTrips(int64_t requests, HttpVersion version);

struct RequestModel {
    double rttSeconds = 0.0; // 0: no round trips, only the transfer time
    HttpVersion http = HttpVersion::Http2;
};

// Seconds for `bytes` at `bytesPerSecond` scaled by `availability` (0..1].
double TransferSeconds(double bytes, double bytesPerSecond, double availability);
// The whole model: the transfer time plus the round trips of `requests` requests.
double WireSeconds(double bytes, int64_t requests, double bytesPerSecond, double availability,
                   const RequestModel &model);
