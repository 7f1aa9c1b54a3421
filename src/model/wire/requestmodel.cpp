/*
 * Names the HTTP versions through one table and computes the request model. HandshakeRoundTrips
 * and RequestRounds add up to RoundTrips, and WireSeconds adds those trips at the model's RTT to
 * the transfer time.
 */
#include "model/wire/requestmodel.h"

#include <array>

namespace {

struct HttpNames {
    HttpVersion version;
    const char *option;
    const char *display;
};

constexpr std::array<HttpNames, 3> kHttpNames = {{
    {HttpVersion::Http11, "1.1", "HTTP/1.1"},
    {HttpVersion::Http2, "2", "HTTP/2"},
    {HttpVersion::Http3, "3", "HTTP/3"},
}};

} // namespace

QString HttpOptionName(HttpVersion version)
{
    // The table is indexed by the enum's value, so its rows must stay in enum order. at() throws
    // for a value outside the three.
    return QString::fromLatin1(kHttpNames.at(size_t(version)).option);
}

std::optional<HttpVersion> HttpFromOptionName(QStringView name)
{
    for (const HttpNames &names : kHttpNames) {
        // The comparison is exact, so "2" parses but "HTTP/2" and " 2" give nullopt.
        if (name == QLatin1String(names.option))
            return names.version;
    }
    return std::nullopt;
}

QString HttpDisplayName(HttpVersion version)
{
    return QString::fromLatin1(kHttpNames.at(size_t(version)).display);
}

int HandshakeRoundTrips(HttpVersion version)
{
    // TCP, then TLS 1.3; QUIC does both at once.
    return version == HttpVersion::Http3 ? 1 : 2;
}

int64_t RequestRounds(int64_t requests, HttpVersion version)
{
    if (requests <= 0)
        return 0;
    if (version == HttpVersion::Http11)
        return (requests + kConnectionsPerHost - 1) / kConnectionsPerHost;
    return 1;
}

int64_t RoundTrips(int64_t requests, HttpVersion version)
{
    if (requests <= 0)
        return 0;
    return HandshakeRoundTrips(version) + RequestRounds(requests, version);
}

double TransferSeconds(double bytes, double bytesPerSecond, double availability)
{
    // Callers keep availability in (0..1]; zero bandwidth or availability would divide by zero.
    return bytes / (bytesPerSecond * availability);
}

double WireSeconds(double bytes, int64_t requests, double bytesPerSecond, double availability,
                   const RequestModel &model)
{
    // For 200000 bytes at 100000 B/s with availability 1, 10 requests over HTTP/2 and 0.15 s RTT:
    // 2 s + 0.15 × 3 = 2.45 s.
    return TransferSeconds(bytes, bytesPerSecond, availability)
           + model.rttSeconds * double(RoundTrips(requests, model.http));
}
