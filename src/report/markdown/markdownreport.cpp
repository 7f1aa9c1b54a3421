/*
 * Fills MarkdownReportParts for the four Markdown forms of the report and hands them to
 * MarkdownReport. Each public writer first builds its table. It then passes the table by pointer
 * to writeWindowFigures or writeWireFigures, which set the settings, model and total lines.
 * write() then adds the count, what the exclusions left out and the checks, and appends the
 * rendered text to the output. The table lives on the writer's stack, so the text must be rendered
 * before the writer returns, which write() does.
 */
#include "report/markdown/markdownreport.h"

#include "model/list/filelist.h"
#include "model/list/listcolumns.h"
#include "model/wire/wirechoice.h"
#include "report/ci/cireport.h"
#include "report/markdown/markdown.h"
#include "report/output/reportwriters.h"
#include "report/wire/transferreport.h"

namespace {

// The changes a comment shows at most; the rest are counted.
constexpr qsizetype kMostChanges = 50;

// What every Markdown report adds to its own parts: the count, what the
// exclusions left out, the checks.
void write(MarkdownReportParts &parts, const ReportFigures &figures, const CiChecks &checks,
           const QString &leftOut, ReportOutput &out)
{
    // When the left-out text is present, it is joined to the count with "; ".
    parts.count = CountText(figures.totals.rows, figures.totals.selected);
    if (!leftOut.isEmpty())
        parts.count += QStringLiteral("; ") + leftOut;
    parts.mostChanges = kMostChanges;
    // This call comes before MarkdownReport, so whatever the checks put into the parts is rendered
    // with the rest.
    checks.addTo(parts);
    out.append(MarkdownReport(parts));
}

void writeWindowFigures(const ReportFigures &figures, const MarkdownTable &table, const CiChecks &checks,
                        const QString &leftOut, ReportOutput &out)
{
    MarkdownReportParts parts;
    parts.settings = QStringLiteral("Transferrate: ") + figures.profileName
                     + QStringLiteral(", Serververfügbarkeit: ") + figures.availabilityText;
    parts.files = &table;
    parts.total = TotalText(figures.totals.seconds, figures.totals.size);
    write(parts, figures, checks, leftOut, out);
}

// Over the wire: the connection, the model, the model's total and what
// its round trips add, as the text report has them.
void writeWireFigures(const ReportFigures &figures, const TransferFigures &transfer,
                      const MarkdownTable &table, const CiChecks &checks, const QString &leftOut,
                      ReportOutput &out)
{
    // The round-trip text goes to totalNote, which MarkdownReport prints on its own line under the
    // total.
    const WireLines lines = WireLinesOf(figures, transfer);
    MarkdownReportParts parts;
    parts.settings = lines.settings;
    parts.model = lines.model;
    parts.files = &table;
    parts.total = lines.total;
    parts.totalNote = lines.roundTrips;
    write(parts, figures, checks, leftOut, out);
}

// A column is Right if the list's alignment flags include AlignRight. Any other alignment, centre
// included, maps to Left.
MarkdownTable::Column listColumn(int column)
{
    return {ColumnHeader(column), (ColumnAlignment(column) & Qt::AlignRight) ? MarkdownTable::Align::Right
                                                                             : MarkdownTable::Align::Left};
}

} // namespace

void WriteMarkdownRows(const FileList &list, const ReportFigures &figures, const CiChecks &checks,
                       const QString &leftOut, ReportOutput &out)
{
    std::vector<MarkdownTable::Column> columns;
    // The cell order mirrors this column order: the path comes first, then every column from
    // ColSize to the last visible one.
    columns.reserve(kVisibleColumnCount);
    for (int c = 0; c < kVisibleColumnCount; ++c)
        columns.push_back(listColumn(c));
    MarkdownTable table(std::move(columns));
    QStringList cells;
    for (int r = 0; r < list.size(); ++r) {
        cells.clear();
        cells << MarkdownCode(list.path(r));
        for (int c = ColSize; c < kVisibleColumnCount; ++c)
            cells << MarkdownText(list.text(r, c));
        table.addRow(cells);
    }
    writeWindowFigures(figures, table, checks, leftOut, out);
}

void WriteMarkdownProfiles(const ReportFigures &figures, const CiChecks &checks, const QString &leftOut,
                           ReportOutput &out)
{
    MarkdownTable table({{QStringLiteral("Nr."), MarkdownTable::Align::Right},
                         {QStringLiteral("Transferrate"), MarkdownTable::Align::Left},
                         {QStringLiteral("Gesamtladezeit"), MarkdownTable::Align::Right}});
    // There is one row per rate from kRateMin to kRateMax. secondsByProfile is indexed by the
    // profile number itself, not from zero.
    for (int p = kRateMin; p <= kRateMax; ++p) {
        QString name = MarkdownText(ProfileName(p));
        // The profile the report's own figures are for.
        if (p == figures.profile)
            name = QStringLiteral("**") + name + QStringLiteral("**");
        table.addRow({MarkdownText(QString::number(p)), name,
                      MarkdownText(TotalText(figures.secondsByProfile[size_t(p)], figures.totals.size))});
    }
    writeWindowFigures(figures, table, checks, leftOut, out);
}

void WriteMarkdownWireRows(const FileList &list, const ReportFigures &figures,
                           const TransferFigures &transfer, int sortColumn, bool reverse,
                           const CiChecks &checks, const QString &leftOut, ReportOutput &out)
{
    MarkdownTable table({listColumn(ColName),
                         listColumn(ColSize),
                         {QStringLiteral("Übertragen"), MarkdownTable::Align::Right},
                         listColumn(ColDate),
                         listColumn(ColTime)});
    // Rows come in the order WireRowOrder gives for the sort column and direction. `r` stays the
    // list's index, used for both the list's texts and the transfer's.
    for (int r : WireRowOrder(transfer, list.size(), sortColumn, reverse)) {
        const WireRowTexts texts = WireRowTextsOf(transfer, r);
        table.addRow({MarkdownCode(list.path(r)), MarkdownText(list.text(r, ColSize)),
                      MarkdownText(texts.sent), MarkdownText(list.text(r, ColDate)),
                      MarkdownText(texts.time)});
    }
    writeWireFigures(figures, transfer, table, checks, leftOut, out);
}

void WriteMarkdownWireProfiles(const ReportFigures &figures, const TransferFigures &transfer,
                               const CiChecks &checks, const QString &leftOut, ReportOutput &out)
{
    // Today's set labels its column Verbindung, and the eleven label it Transferrate.
    const bool today = transfer.options.choice.profiles == ProfileSet::Today;
    MarkdownTable table(
        {{QStringLiteral("Nr."), MarkdownTable::Align::Right},
         {today ? QStringLiteral("Verbindung") : QStringLiteral("Transferrate"), MarkdownTable::Align::Left},
         {QStringLiteral("Gesamtladezeit"), MarkdownTable::Align::Right}});
    int number = 0;
    for (const WireProfile &p : transfer.profiles) {
        QString name = MarkdownText(WireProfileLabel(p, figures.availability));
        // The profile the report's own figures are for.
        if (p.name == transfer.profile.name)
            name = QStringLiteral("**") + name + QStringLiteral("**");
        // Numbers count from 1 in the order of transfer.profiles, not from a stored index.
        table.addRow({MarkdownText(QString::number(++number)), name,
                      MarkdownText(WireTimeText(transfer.secondsAt(p), transfer.totals.estimated))});
    }
    writeWireFigures(figures, transfer, table, checks, leftOut, out);
}
