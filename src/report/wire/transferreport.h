#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "model/wire/transfersizecache.h"
#include "model/wire/wiretotals.h"
#include "report/reportoptions.h"

class FileList;
class ReportOutput;
struct ReportFigures;
struct RowExtras;

// The report's figures over the wire (see TransferOptions): the rows'
// transfer sizes, worked out while the report waits, and the request
// model's times.
struct TransferFigures {
    TransferOptions options;
    int availability = kAvailabilityDefault;
    std::vector<WireProfile> profiles; // of the chosen set
    WireProfile profile;               // the chosen one, for the rows and the budget
    // By list row: what the workers found (nothing for a row not looked at).
    std::vector<std::optional<TransferSizes>> sizes;
    std::vector<WireRow> rows; // by list row, in the chosen encoding
    WireTotals totals;         // of all rows (the report selects them all)
    // --compressed: the sums in gzip, Brotli and zstd.
    std::array<WireTotals, 3> compressedTotals{};
    std::vector<QString> unreadable; // files the workers could not read (they count as they are)
    std::vector<QString> changed;    // files that changed while measured (they count raw, as estimates)
    // Precompressed siblings (see precompressed.h), by list row: the row
    // each is a sibling of (-1: none), and each row's siblings in gzip,
    // Brotli and zstd (-1: none).
    std::vector<int> owners;
    std::vector<std::array<int, 3>> siblings;

    // The model's time at a profile of the set, and at the chosen one.
    double secondsAt(const WireProfile &profile) const;
    double seconds() const { return secondsAt(profile); }
    double rowSeconds(int row) const;
    // Round trips of set-up and requests at the chosen profile, as counted
    // before the load simulation (the CSV's and JSON's count).
    int64_t roundTrips() const;
    // What the model adds at the chosen profile to the bytes at the rate:
    // set-up, slow start, losses, server and browser time.
    double modelExtraSeconds() const;
    // IP bytes towards the browser as the model counts them (loadsimulation.h).
    int64_t wireBytes() const;
};

// Works out what the options need for the model's rows (all of them
// selected, as in the report), and the sizes in `alsoEncodings` (the
// budgets'), in one go with two workers; `progress(done, total)` counts
// (file, encoding) pairs. No sizes when neither asks for any.
TransferFigures WorkOutTransfer(const TransferOptions &options, const FileList &list, int profile,
                                int availability, const std::function<void(int, int)> &progress = {},
                                EncodingSet alsoEncodings = {});

// The rows in the model's order (the model's times taken for --sort time),
// then the totals, by the request list.
void WriteWireRows(ReportFormat format, const FileList &list, const ReportFigures &figures,
                   const TransferFigures &transfer, int sortColumn, bool reverse, ReportOutput &out);
// One line a profile of the chosen set (--all-profiles), by the request list.
void WriteWireProfiles(ReportFormat format, const ReportFigures &figures, const TransferFigures &transfer,
                       ReportOutput &out);

// What the report shows over the wire, for each form's writer: a row's
// figures (empty for a row that was not found), and the lines around the
// rows without their line ends: the connection and the availability, the
// model, the total, and what the round trips add (empty without them).
struct WireRowTexts {
    QString sent;
    QString time;
};
WireRowTexts WireRowTextsOf(const TransferFigures &transfer, int row);
struct WireLines {
    QString settings;
    QString model;
    QString total;
    QString roundTrips;
};
WireLines WireLinesOf(const ReportFigures &figures, const TransferFigures &transfer);
// A model time, "≈ " before an estimate.
QString WireTimeText(double seconds, bool estimated);
// The rows in the order the report shows them (for a sort by time, by the
// model's times).
std::vector<int> WireRowOrder(const TransferFigures &transfer, int rows, int sortColumn, bool reverse);

// --compressed with the main window's figures: the cells added at the end
// of a CSV row (";gzip;brotli;zstd", each empty where no figure is final)
// and of the totals, the header's names, and the members added to a JSON
// row or the totals (",\"gzipBytes\":…", null where no figure is final).
QByteArray CompressedCsvHeader();
QByteArray CompressedCsvCells(const TransferFigures &transfer, int row);
QByteArray CompressedCsvTotals(const TransferFigures &transfer);
QByteArray CompressedJsonMembers(const TransferFigures &transfer, int row);
QByteArray CompressedJsonTotals(const TransferFigures &transfer);
// All of them for WriteRows, each row and the totals with whether a
// figure is an estimate (CSV "Geschätzt", JSON "estimated"); `transfer`
// must outlive the result.
RowExtras CompressedExtras(const TransferFigures &transfer);

// Whether a row's figures over the wire (what is sent, and with
// --compressed the three sizes) hold an estimate: a long file's samples,
// or a file that changed while it was measured. And the totals'.
bool RowEstimated(const TransferFigures &transfer, int row);
bool TotalsEstimated(const TransferFigures &transfer);

// Whether the model's total, in the hundredths it shows, is over the
// budget; and the message that says so.
bool OverWireBudget(const TransferFigures &transfer, int64_t budgetHundredths);
QString WireBudgetMessage(const TransferFigures &transfer, const QString &limit); // limit as given
