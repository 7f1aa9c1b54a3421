#pragma once

#include <cstdint>

#include "model/page/pagetotals.h"
#include "model/wire/wirechoice.h"

// How long a page's first view takes, by the request model (see
// requestmodel.h) under the model chosen for the figures over the wire:
// all its requests and the bytes they send, as a selection's are counted,
// plus one round trip for each chain level after the page, since a file
// named by another is asked for only once that one has arrived. Without
// round trips (the main window's model) neither counts: the time is the
// bytes over the bandwidth.
//
// This is the one place the page's time is asked of the request model.
struct PageTime {
    double seconds = 0.0;
    double rttSeconds = 0.0; // 0 when round trips do not count
    int64_t roundTrips = 0;  // the requests' own, as for a selection
    int chainLevels = 0;     // levels after the page: one more round trip each
};

PageTime PageLoadTime(const PageFigures &all, int chainLevels, const WireProfile &profile,
                      int availabilityPercent, const WireChoice &choice);
// The same for an analysed page's totals.
PageTime PageLoadTime(const PageTotals &totals, const WireProfile &profile, int availabilityPercent,
                      const WireChoice &choice);
