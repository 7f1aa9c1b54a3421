#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "model/common/failure.h"
#include "model/files/pathpattern.h"
#include "model/page/resourcetype.h"
#include "model/wire/contentencoding.h"
#include "report/ci/reportmodel.h"
#include "report/output/reportrow.h"

// Budgets per path (`--budget-file FILE`): a JSON list of entries, each a
// path pattern with a limit in bytes or in load time,
//
//   [{"path": "**/*.js", "maxBytes": 100000},
//    {"path": "*.html", "maxTime": "0:00:05", "profile": 4, "availability": 90}]
//
// The pattern follows the exclusion rules (pathpattern.h) and picks the
// files it names or that lie in a folder it names; the limit applies to
// their total. "profile" and "availability" belong to a time limit and
// default to the report's; "encoding" (raw, gzip, br, zstd) counts each
// file as the server sends it (see ServerCompresses), its time at that size.
// A time limit is judged as the report judges its total (see ReportModel):
// with the report's model, at its connection and in its encoding unless
// the budget names its own; a profile named as one of today's connections
// ("Langsames 4G") is judged by the request model too.
//
// An entry may name a type instead of a path, {"type": "script", "maxBytes":
// …}: the files of that type as --by-type decides it (TypeOfFile), or with
// "total" every file; "maxRequests" limits how many files there are.
//
// A Lighthouse budget.json is read as it is: a list of entries with
// "resourceSizes" (KiB over the wire), "resourceCounts" and "timings",
// told from ours by those keys. Each of its limits becomes a budget by type;
// its "path" (a URL path, see lighthousepath.h) picks the files below the
// folder whose path it names, and as in Lighthouse a later entry whose path
// names a file takes that file from the earlier ones.

struct Budget {
    QString path; // the pattern as written; for a Lighthouse entry its URL path
    PathPattern pattern;
    // A budget by type: its name as written ("script", "total", "third-party").
    QString typeName;
    bool byType = false;
    std::optional<ResourceType> type; // by type: none counts every file
    bool thirdParty = false;          // Lighthouse's other hosts: a folder has none
    bool lighthouse = false;          // from a Lighthouse file: `path` is a URL path, if any
    // A Lighthouse budget's entry, and every entry's URL path ("/" where it
    // names none): a file belongs to the last entry whose path names it.
    int entry = -1;
    std::shared_ptr<const QStringList> entryPaths;
    std::optional<int64_t> maxBytes;                // exactly one of these three
    std::optional<int64_t> maxHundredths;           // "0:00:05" or "0:00:02,50", in hundredths
    std::optional<int64_t> maxRequests;             // how many files
    std::optional<int> profile;                     // 1..11, or 1..6 of today's; else the report's
    ProfileSet profileSet = ProfileSet::MainWindow; // which of the two `profile` counts in
    std::optional<int> availability;                // per cent, 10..100; else the report's
    std::optional<ContentEncoding> encoding;        // raw when absent
    int line = 0;                                   // where its entry starts in the file
};

// The budgets in the file's order. What is wrong names the line and column
// ("Zeile 3, Spalte 14: …") and has them as its place. `notes` gets what
// the file holds that is not judged (Lighthouse's "timings"), a line each.
Result<std::vector<Budget>> ParseBudgetFile(const QByteArray &content, QStringList *notes = nullptr);
// Reads and parses the file; what is wrong then names the file too, and a
// file that cannot be read is wrong.
Result<std::vector<Budget>> ReadBudgetFile(const QString &fileName, QStringList *notes = nullptr);

struct BudgetOutcome {
    int profile = 0;      // the rate a time limit was measured at
    int availability = 0; //
    int64_t bytes = 0;    // the matched files' lengths, summed exactly
    int64_t requests = 0; // how many files matched
    // Their load times summed in single precision in the rows' order, as
    // the window sums its total.
    float seconds = 0.0f;
    // A time limit judged by the request model: its time for the matched
    // files as a selection, at the connection named, in hundredths.
    bool modelled = false;
    double modelSeconds = 0.0;
    QString profileName;                             // the connection's, when modelled
    ContentEncoding encoding = ContentEncoding::Raw; // what the figure counts
    bool roundTrips = false;                         //
    // A figure is not exact: a file changed while it was compressed (it
    // counts raw, which no compressed figure exceeds) or was sampled.
    bool estimated = false;
    bool over = false; // a time limit compares the whole seconds shown (the hundredths when modelled)
    // No file matched: most likely a mistyped pattern, which would pass
    // unseen; it fails the budget as being over would.
    bool matchedNone = false;
};

// Per budget, in the file's order, what its files add up to; the rows'
// `relative` paths are matched, in the list's order.
std::vector<BudgetOutcome> EvaluateBudgets(const std::vector<Budget> &budgets,
                                           const std::vector<ReportRow> &rows, const ReportModel &model);
// The same for a report of the main window's figures.
std::vector<BudgetOutcome> EvaluateBudgets(const std::vector<Budget> &budgets,
                                           const std::vector<ReportRow> &rows, int reportProfile,
                                           int reportAvailability);

// A budget's figures as the report shows them.
struct BudgetTexts {
    QString pattern; // as written
    QString rate;    // "Modem 56 kBit, 90 %" for a time limit, ", mit Brotli" after it or alone; else empty
    QString limit;   // "97,7 KB (100000 Bytes)" or "0:00:05"
    QString actual;  // the same form ("0:00:00,62" when modelled), "≈ " before a figure not exact
    QString verdict; // "überschritten", "eingehalten" or "keine Datei passt"
    bool over = false;
};
BudgetTexts TextsOf(const Budget &budget, const BudgetOutcome &outcome);
// One line for the terminal: "Budget *.js: 117,5 KB (120345 Bytes), erlaubt … – überschritten".
QString BudgetLine(const Budget &budget, const BudgetOutcome &outcome);
