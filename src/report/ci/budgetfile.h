#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/common/failure.h"
#include "model/files/pathpattern.h"
#include "model/wire/contentencoding.h"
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

struct Budget {
    QString path; // the pattern as written
    PathPattern pattern;
    std::optional<int64_t> maxBytes;         // exactly one of these two
    std::optional<int64_t> maxHundredths;    // "0:00:05" or "0:00:02,50", in hundredths
    std::optional<int> profile;              // 1..11; else the report's
    std::optional<int> availability;         // per cent, 10..100; else the report's
    std::optional<ContentEncoding> encoding; // raw when absent
    int line = 0;                            // where its entry starts in the file
};

// The budgets in the file's order. What is wrong names the line and column
// ("Zeile 3, Spalte 14: …") and has them as its place.
Result<std::vector<Budget>> ParseBudgetFile(const QByteArray &content);
// Reads and parses the file; what is wrong then names the file too, and a
// file that cannot be read is wrong.
Result<std::vector<Budget>> ReadBudgetFile(const QString &fileName);

struct BudgetOutcome {
    int profile = 0;      // the rate a time limit was measured at
    int availability = 0; //
    int64_t bytes = 0;    // the matched files' lengths, summed exactly
    // Their load times summed in single precision in the rows' order, as
    // the window sums its total.
    float seconds = 0.0f;
    bool over = false; // a time limit compares the whole seconds shown
    // No file matched: most likely a mistyped pattern, which would pass
    // unseen; it fails the budget as being over would.
    bool matchedNone = false;
};

// Per budget, in the file's order, what its files add up to; the rows'
// `relative` paths are matched, in the list's order.
std::vector<BudgetOutcome> EvaluateBudgets(const std::vector<Budget> &budgets,
                                           const std::vector<ReportRow> &rows, int reportProfile,
                                           int reportAvailability);

// A budget's figures as the report shows them.
struct BudgetTexts {
    QString pattern; // as written
    QString rate;    // "Modem 56 kBit, 90 %" for a time limit, ", mit Brotli" after it or alone; else empty
    QString limit;   // "97,7 KB (100000 Bytes)" or "0:00:05"
    QString actual;  // the same form
    QString verdict; // "überschritten", "eingehalten" or "keine Datei passt"
    bool over = false;
};
BudgetTexts TextsOf(const Budget &budget, const BudgetOutcome &outcome);
// One line for the terminal: "Budget *.js: 117,5 KB (120345 Bytes), erlaubt … – überschritten".
QString BudgetLine(const Budget &budget, const BudgetOutcome &outcome);
