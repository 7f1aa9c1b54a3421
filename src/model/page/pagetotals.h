#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/page/pageanalysis.h"
#include "model/page/resourcetype.h"
#include "model/wire/contentencoding.h"
#include "model/wire/transfersizecache.h"
#include "model/wire/wiretotals.h"

// A page's requests added up: all of them, by type and by chain level.
struct PageFigures {
    int requests = 0;      // every request a browser makes: found, missing, third-party, refused
    int files = 0;         // of them, files of the site that were measured
    int64_t rawBytes = 0;  // their lengths
    int64_t sentBytes = 0; // over the wire in the chosen encoding (see WireRowOf:
                           // the raw length while a figure is not known, an upper bound)
    int sentKnown = 0;     // files whose sent figure is final
    bool estimated = false;

    bool complete() const { return sentKnown >= files; }
    // One more request with these figures (a file's only when `row.found`).
    void add(const WireRow &row);
    // The same figures as the wire domain totals a selection: every
    // request, the missing and third-party ones with no body.
    WireTotals asWireTotals() const;
};

constexpr int kRequestStatusCount = 5;

struct PageTotals {
    PageFigures all;
    std::array<PageFigures, kResourceTypeCount> byType{}; // by ResourceTypeIndex
    std::vector<PageFigures> byLevel;                     // [0] the page, [1] what it names, …
    std::array<int, kRequestStatusCount> byStatus{};      // requests by RequestStatus
    // Third-party hosts with their requests, most requests first, then by name.
    std::vector<std::pair<std::string, int>> hosts;
    // The first requests' sent bytes in request order (0 for those that
    // are no file of the site), as many as the load simulation takes
    // (loadsimulation.h); the rest are in the sums.
    std::vector<int64_t> firstRequests;
};

// One request over the wire: the wire domain's figures for a found file
// (`sizes` nullptr: none known, the raw length counts), a request of no
// bytes for the others.
WireRow PageRequestWire(const PageRequest &request, const TransferSizeCache *sizes, ContentEncoding encoding);

PageTotals TotalPage(const PageAnalysis &analysis, const TransferSizeCache *sizes = nullptr,
                     ContentEncoding encoding = ContentEncoding::Raw);

// Files that no page names (the list's selected rows, a report's rows)
// added up by their type (TypeOfFile), as a page's are.
struct TypeTotals {
    PageFigures all;
    std::array<PageFigures, kResourceTypeCount> byType{}; // by ResourceTypeIndex

    void add(ResourceType type, const WireRow &row)
    {
        all.add(row);
        byType[size_t(ResourceTypeIndex(type))].add(row);
    }
};
