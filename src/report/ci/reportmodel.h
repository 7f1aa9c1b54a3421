#pragma once

#include <vector>

#include "model/figures/transferrates.h"
#include "model/wire/wirechoice.h"
#include "model/wire/wiretotals.h"
#include "report/output/reportrow.h"
#include "report/wire/transferoptions.h"

// The rate and the model the report's own figures follow. The budgets'
// time limits and the comparison with an earlier report are judged as the
// report judges its total: with --encoding, --rtt or --connections today
// by the request model at the connection the total names, else as the
// main window sums its times.
struct ReportModel {
    int profile = kRateDefault; // of the eleven
    int availability = kAvailabilityDefault;
    WireChoice choice; // the main window's model unless an option chose another
    int todayProfile = TransferOptions::kTodayProfileDefault; // 1 to 6, with today's connections

    bool modelled() const { return !choice.isMainWindowModel(); }
    // The connection the report's total is given for.
    WireProfile wireProfile() const;
};

// A profile of a set by its number from 1 (the eleven: 1 to 11; today's: 1 to 6).
WireProfile WireProfileAt(ProfileSet set, int number);

// The rows over the wire in one encoding as the report counts them: each
// row as WireRowOf makes it from its length and what the workers found,
// then the rule of precompressed siblings over all rows.
std::vector<WireRow> WireRowsOf(const std::vector<ReportRow> &rows, ContentEncoding encoding,
                                bool requestsCount);
