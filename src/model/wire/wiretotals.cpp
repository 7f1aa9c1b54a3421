/*
 * Costs each row over the wire from the pass's facts and the transfer-size cache, adds the rows
 * into WireTotals in list order, and turns the totals into seconds per profile and German size
 * text. WireRowOf starts every found row at its raw length and lowers it only to a cached figure
 * that matches the pass. Unknown figures therefore stay upper bounds. WireTotals::add keeps the
 * first requests apart for the load simulation, which WireTotalSeconds feeds when round trips
 * count.
 */
#include "model/wire/wiretotals.h"

#include "model/figures/format.h"
#include "model/wire/loadsimulation.h"

WireRow WireRowOf(const RowFacts &facts, const TransferSizes *sizes, ContentEncoding encoding,
                  bool requestsCount)
{
    WireRow row;
    // A row not found stays found = false, and add skips it entirely.
    if (facts.state() != RowState::Found)
        return row;
    row.found = true;
    row.request = true;
    row.rawBytes = facts.length;
    row.sentBytes = facts.length;
    if (sizes && sizes->folder) {
        row.request = false;
        row.sentBytes = 0;
        return row;
    }
    // Only a row of 0 bytes may be a folder; any other row is a file.
    const bool requestKnown = facts.length > 0 || sizes || !requestsCount;
    if (encoding == ContentEncoding::Raw || facts.length == 0) {
        row.known = requestKnown;
        return row;
    }
    // Unreadable keeps the raw length and known stays true, so totals can still complete.
    if (sizes && sizes->unreadable)
        return row; // nothing more will be known: it counts as it is
    if (sizes && (sizes->unsettled || sizes->length != facts.length)) {
        // Figures of another state of the file than the pass measured:
        // sent is never above raw, and never claimed exact.
        row.changed = true;
        row.estimated = true;
        return row;
    }
    if (sizes && sizes->has(encoding)) {
        row.sentBytes = sizes->of(encoding);
        // A sampled figure that equals the raw length is not marked as an estimate.
        row.estimated = sizes->estimated && row.sentBytes != facts.length;
        return row;
    }
    // No figure yet: the raw length stands as the upper bound and the row is not final.
    row.known = false;
    return row;
}

void WireTotals::add(const WireRow &row)
{
    if (!row.found)
        return;
    ++files;
    rawBytes += row.rawBytes;
    if (row.known)
        ++known;
    sentBytes += row.sentBytes;
    if (row.request) {
        ++requests;
        // Only the first kSimulatedRequests requests are kept separately; the rest are counted
        // only in requests and sentBytes.
        if (firstRequests.size() < size_t(kSimulatedRequests))
            firstRequests.push_back(row.sentBytes);
    }
    estimated = estimated || row.estimated;
}

double WireTotalSeconds(const WireTotals &totals, const WireProfile &profile, int availabilityPercent,
                        const WireChoice &choice)
{
    const double rtt = RttSeconds(profile, choice);
    // Without round trips, or with no requests, the whole byte sum goes through WireSeconds in one
    // piece.
    if (!choice.roundTrips || totals.requests <= 0)
        return WireSeconds(double(totals.sentBytes), totals.requests, profile.bytesPerSecond,
                           availabilityPercent / 100.0, RequestModel{rtt, choice.http});
    int64_t first = 0;
    for (const int64_t bytes : totals.firstRequests)
        first += bytes;
    const LoadLink link{profile.bytesPerSecond * (availabilityPercent / 100.0), rtt};
    // The first requests go in one by one, and the remainder as a count and a byte sum with their
    // bytes taken out. For example, 10 requests with 6 kept pass 4 requests and sentBytes minus
    // the 6.
    return LoadSeconds(totals.firstRequests, totals.requests - int64_t(totals.firstRequests.size()),
                       totals.sentBytes - first, link, choice.http);
}

double WireRowSeconds(const WireRow &row, const WireProfile &profile, int availabilityPercent)
{
    return TransferSeconds(double(row.sentBytes), profile.bytesPerSecond, availabilityPercent / 100.0);
}

QString WireBytesText(int64_t bytes, bool estimated)
{
    const QString text = FormatBytes(double(bytes), 1, 0);
    return estimated ? QStringLiteral("≈ ") + text : text;
}

QString WireSizeText(const WireTotals &totals, ContentEncoding encoding)
{
    const QString raw = FormatBytes(double(totals.rawBytes), 1, 0);
    if (encoding == ContentEncoding::Raw)
        return raw + QStringLiteral(", unkomprimiert über das Netz");
    // While any figure is unknown, sentBytes still holds raw lengths, so it is shown as a maximum.
    const QString sent = totals.complete()
                             ? WireBytesText(totals.sentBytes, totals.estimated)
                             : QStringLiteral("höchstens ") + FormatBytes(double(totals.sentBytes), 1, 0);
    return raw + QStringLiteral(", davon ") + sent + QStringLiteral(" über das Netz mit ")
           + EncodingDisplayName(encoding);
}
