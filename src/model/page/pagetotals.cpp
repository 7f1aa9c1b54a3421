/*
 * Adds up an analysed page's requests in one pass, in request order. Each request becomes a wire
 * row, with sent sizes from the cache where known, and goes into the sums for all, for its type
 * and for its chain level. Status counts, third-party hosts and the first requests' sent bytes are
 * gathered in the same pass.
 */
#include "model/page/pagetotals.h"

#include "model/wire/loadsimulation.h"

#include <algorithm>
#include <map>

WireRow PageRequestWire(const PageRequest &request, const TransferSizeCache *sizes, ContentEncoding encoding)
{
    if (request.status != RequestStatus::Found) {
        WireRow row;
        row.request = true;
        return row;
    }
    std::optional<TransferSizes> known;
    // Only a measured file has a length and a modification time to look its sent sizes up by.
    if (sizes && request.facts.state() == RowState::Found)
        known = sizes->lookup(request.path, request.facts.length, request.facts.modified);
    // A page requests files, never folders, whatever a cache says of a
    // path of 0 bytes: an empty file is a request known as such.
    WireRow row = WireRowOf(request.facts, known ? &*known : nullptr, encoding, false);
    row.request = true;
    return row;
}

void PageFigures::add(const WireRow &row)
{
    ++requests;
    if (!row.found)
        return;
    ++files;
    rawBytes += row.rawBytes;
    sentBytes += row.sentBytes;
    if (row.known)
        ++sentKnown;
    estimated = estimated || row.estimated;
}

WireTotals PageFigures::asWireTotals() const
{
    WireTotals totals;
    totals.rawBytes = rawBytes;
    totals.sentBytes = sentBytes;
    totals.requests = requests;
    totals.files = files;
    totals.known = sentKnown;
    totals.estimated = estimated;
    return totals;
}

PageTotals TotalPage(const PageAnalysis &analysis, const TransferSizeCache *sizes, ContentEncoding encoding)
{
    PageTotals totals;
    std::map<std::string, int> hosts;
    for (const PageRequest &request : analysis.requests) {
        const WireRow row = PageRequestWire(request, sizes, encoding);
        totals.all.add(row);
        // Past kSimulatedRequests the bytes count only in the sums.
        if (totals.firstRequests.size() < size_t(kSimulatedRequests))
            totals.firstRequests.push_back(row.sentBytes);
        totals.byType[size_t(ResourceTypeIndex(request.type))].add(row);
        // Grows to the deepest level seen; a level that no request reached keeps zero figures.
        if (size_t(request.level) >= totals.byLevel.size())
            totals.byLevel.resize(size_t(request.level) + 1);
        totals.byLevel[size_t(request.level)].add(row);
        ++totals.byStatus[size_t(request.status)];
        if (request.status == RequestStatus::ThirdParty)
            ++hosts[request.host];
    }
    totals.hosts.assign(hosts.begin(), hosts.end());
    // The map gave the hosts sorted by name, and the stable sort keeps that order among equal
    // counts: a.com 2, b.com 5, c.com 2 becomes b.com, a.com, c.com.
    std::stable_sort(totals.hosts.begin(), totals.hosts.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    return totals;
}
