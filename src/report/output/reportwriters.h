#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "model/list/listcolumns.h"
#include "model/list/recalculation.h"
#include "report/reportoptions.h"

class FileList;

// Collects the report's bytes and hands them on in large pieces, so a
// long list costs few writes and no copy of the whole text.
class ReportOutput
{
public:
    explicit ReportOutput(std::function<void(const QByteArray &)> sink);
    ~ReportOutput();
    ReportOutput(const ReportOutput &) = delete;
    ReportOutput &operator=(const ReportOutput &) = delete;

    void append(std::string_view bytes);
    void append(const QByteArray &bytes)
    {
        append(std::string_view(bytes.constData(), size_t(bytes.size())));
    }
    void append(const QString &text) { append(text.toUtf8()); }
    void flush();

private:
    std::function<void(const QByteArray &)> m_sink;
    QByteArray m_buffer;
};

// What the report shows besides the rows.
struct ReportFigures {
    int profile = kRateDefault;
    QString profileName;
    int availability = kAvailabilityDefault;
    QString availabilityText; // "90 %", as under the slider
    float effectiveRate = 0.0f;
    PassTotals totals; // every row selected, summed in list order as the window sums
    int64_t bytes = 0; // the found rows' lengths, summed exactly
    std::array<float, kRateMax + 1> secondsByProfile{}; // for --all-profiles
};

// The figures of a report of `model` at a profile and availability (per
// cent), with `totals` summed as the window sums them; `bytes` from its
// selected rows.
ReportFigures FiguresOf(const FileList &list, int profile, int availability, const PassTotals &totals);

// What a report adds at the end of each CSV or JSON row and of the totals
// (--compressed), as the bytes that go into the line: CSV cells each with
// their separator before them, JSON members each with their comma.
struct RowExtras {
    QByteArray csvHeader;
    std::function<QByteArray(int row)> csvCells;
    QByteArray csvTotals;
    std::function<QByteArray(int row)> jsonMembers;
    QByteArray jsonTotals;
};

// The rows in the model's order, then the totals.
void WriteRows(ReportFormat format, const FileList &list, const ReportFigures &figures, ReportOutput &out,
               const RowExtras *extras = nullptr);
// One line a connection profile (--all-profiles).
void WriteProfiles(ReportFormat format, const ReportFigures &figures, ReportOutput &out);

// --- pieces, for the tests --------------------------------------------------
// The file's time in ISO 8601 with its offset from UTC, in the machine's
// local time ("2002-03-05T14:07:09+01:00"); the same local time the date
// column shows. Empty for a row that was not found.
QString IsoLocalTime(const RowFacts &facts);
// The shortest decimal that reads back as the same float, with "." and
// without an exponent ("20.98911").
QByteArray ShortestDecimal(float value);
// One CSV field: quoted when it holds the separator, a quote, CR or LF,
// with inner quotes doubled (RFC 4180).
QByteArray CsvField(const QString &text);
constexpr char kCsvSeparator = ';';
