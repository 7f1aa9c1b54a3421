#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "model/files/rowfacts.h"
#include "model/wire/contentencoding.h"
#include "model/wire/transfersizecache.h"
#include "model/wire/wirechoice.h"

// What one row costs over the wire in one encoding, from the facts of the
// last pass and what the transfer-size cache knows (nullptr: nothing).
//
// A row the pass did not find costs nothing. A folder is no request. A
// file whose figure is not worked out yet counts its raw length, which no
// compressed figure exceeds, and a row of 0 bytes not yet looked at counts
// as a request: so a figure that is not known yet is an upper bound,
// never less than the final one. Without round trips the requests count
// for nothing, and whether such a row is a folder does not matter.
struct WireRow {
    int64_t rawBytes = 0; // the length the pass found
    int64_t sentBytes = 0;
    bool found = false;     // the pass found it
    bool request = false;   // a file the browser requests
    bool known = true;      // the figure is final
    bool estimated = false; // from samples of a long file, or not exact (changed)
    // The file changed between the pass and its compression, or kept
    // changing while it was read: it counts the length the pass found,
    // which no compressed figure exceeds, marked as an estimate.
    bool changed = false;
    // A precompressed sibling of a file in the selection (app.js.br beside
    // app.js): no request, nothing sent (see precompressed.h).
    bool sibling = false;
};
WireRow WireRowOf(const RowFacts &facts, const TransferSizes *sizes, ContentEncoding encoding,
                  bool requestsCount);

// The selection's figures over the wire: rows added in list order.
struct WireTotals {
    int64_t rawBytes = 0;  // the found rows' lengths
    int64_t sentBytes = 0; // what travels in the encoding (see WireRow)
    int64_t requests = 0;
    int files = 0; // found rows
    int known = 0; // of them, those whose figure is final
    bool estimated = false;
    // The first requests' sent bytes in list order, as many as the load
    // simulation takes (loadsimulation.h); the rest are in the sums.
    std::vector<int64_t> firstRequests;

    void add(const WireRow &row);
    bool complete() const { return known >= files; }
};

// The totals' time over one profile at an availability in per cent: with
// round trips the load simulation's (loadsimulation.h), without them the
// bytes at the rate.
double WireTotalSeconds(const WireTotals &totals, const WireProfile &profile, int availabilityPercent,
                        const WireChoice &choice);
// One row's transfer time alone: its bytes over the profile's bandwidth
// (the round trips belong to the page, not to a file).
double WireRowSeconds(const WireRow &row, const WireProfile &profile, int availabilityPercent);

// Above the bars and in the report: "161,1 KB, davon 41,2 KB über das
// Netz mit Brotli"; "≈" before an estimate, "höchstens" before a figure
// still being worked out; unkomprimiert: "161,1 KB, unkomprimiert über das Netz".
QString WireSizeText(const WireTotals &totals, ContentEncoding encoding);
// A byte count as the list writes sizes, "≈ " before an estimate.
QString WireBytesText(int64_t bytes, bool estimated);
