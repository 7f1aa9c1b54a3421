#pragma once

#include <cstdint>
#include <span>

#include "model/page/pagetotals.h"
#include "model/wire/wirechoice.h"

// How long a page's first view takes under the model chosen for the
// figures over the wire: with round trips, the load simulation
// (loadsimulation.h) of all its requests in their order, as the
// comparison window times a selection, plus one round trip for each chain
// level after the page, since a file named by another is asked for only
// once that one has arrived. Without round trips (the main window's
// model) neither counts: the time is the bytes over the bandwidth.
//
// This is the one place the page's time is asked of the wire model.
struct PageTime {
    double seconds = 0.0;
    double rttSeconds = 0.0; // 0 when round trips do not count
    int chainLevels = 0;     // levels after the page: one more round trip each
};

// `firstRequests`: the first requests' sent bytes in request order (see
// PageTotals::firstRequests); `all` holds the sums of every request.
PageTime PageLoadTime(const PageFigures &all, std::span<const int64_t> firstRequests, int chainLevels,
                      const WireProfile &profile, int availabilityPercent, const WireChoice &choice);
// The same for an analysed page's totals.
PageTime PageLoadTime(const PageTotals &totals, const WireProfile &profile, int availabilityPercent,
                      const WireChoice &choice);
