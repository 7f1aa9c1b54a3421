#include "model/page/pagetotals.h"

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
    if (sizes && request.facts.state() == RowState::Found)
        known = sizes->lookup(request.path, request.facts.length, request.facts.modified);
    WireRow row = WireRowOf(request.facts, known ? &*known : nullptr, encoding, true);
    // A page requests files, never folders, whatever a cache says of a
    // path of 0 bytes.
    row.request = true;
    return row;
}

namespace {

void add(PageFigures &figures, const WireRow &row)
{
    ++figures.requests;
    if (!row.found)
        return;
    ++figures.files;
    figures.rawBytes += row.rawBytes;
    figures.sentBytes += row.sentBytes;
    if (row.known)
        ++figures.sentKnown;
    figures.estimated = figures.estimated || row.estimated;
}

} // namespace

PageTotals TotalPage(const PageAnalysis &analysis, const TransferSizeCache *sizes, ContentEncoding encoding)
{
    PageTotals totals;
    std::map<std::string, int> hosts;
    for (const PageRequest &request : analysis.requests) {
        const WireRow row = PageRequestWire(request, sizes, encoding);
        add(totals.all, row);
        add(totals.byType[size_t(ResourceTypeIndex(request.type))], row);
        if (size_t(request.level) >= totals.byLevel.size())
            totals.byLevel.resize(size_t(request.level) + 1);
        add(totals.byLevel[size_t(request.level)], row);
        ++totals.byStatus[size_t(request.status)];
        if (request.status == RequestStatus::ThirdParty)
            ++hosts[request.host];
    }
    totals.hosts.assign(hosts.begin(), hosts.end());
    std::stable_sort(totals.hosts.begin(), totals.hosts.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    return totals;
}
