#include "report/markdown/markdownreport.h"

#include "model/list/filelist.h"
#include "model/list/listcolumns.h"
#include "report/ci/cireport.h"
#include "report/markdown/markdown.h"
#include "report/output/reportwriters.h"

namespace {

// The changes a comment shows at most; the rest are counted.
constexpr qsizetype kMostChanges = 50;

void write(const ReportFigures &figures, const MarkdownTable &table, const CiChecks &checks,
           const QString &leftOut, ReportOutput &out)
{
    MarkdownReportParts parts;
    parts.settings = QStringLiteral("Transferrate: ") + figures.profileName
                     + QStringLiteral(", Serververfügbarkeit: ") + figures.availabilityText;
    parts.files = &table;
    parts.total = TotalText(figures.totals.seconds, figures.totals.size);
    parts.count = CountText(figures.totals.rows, figures.totals.selected);
    if (!leftOut.isEmpty())
        parts.count += QStringLiteral("; ") + leftOut;
    parts.mostChanges = kMostChanges;
    checks.addTo(parts);
    out.append(MarkdownReport(parts));
}

} // namespace

void WriteMarkdownRows(const FileList &list, const ReportFigures &figures, const CiChecks &checks,
                       const QString &leftOut, ReportOutput &out)
{
    std::vector<MarkdownTable::Column> columns;
    columns.reserve(kVisibleColumnCount);
    for (int c = 0; c < kVisibleColumnCount; ++c)
        columns.push_back({ColumnHeader(c), (ColumnAlignment(c) & Qt::AlignRight)
                                                ? MarkdownTable::Align::Right
                                                : MarkdownTable::Align::Left});
    MarkdownTable table(std::move(columns));
    QStringList cells;
    for (int r = 0; r < list.size(); ++r) {
        cells.clear();
        cells << MarkdownCode(list.path(r));
        for (int c = ColSize; c < kVisibleColumnCount; ++c)
            cells << MarkdownText(list.text(r, c));
        table.addRow(cells);
    }
    write(figures, table, checks, leftOut, out);
}

void WriteMarkdownProfiles(const ReportFigures &figures, const CiChecks &checks, const QString &leftOut,
                           ReportOutput &out)
{
    MarkdownTable table({{QStringLiteral("Nr."), MarkdownTable::Align::Right},
                         {QStringLiteral("Transferrate"), MarkdownTable::Align::Left},
                         {QStringLiteral("Gesamtladezeit"), MarkdownTable::Align::Right}});
    for (int p = kRateMin; p <= kRateMax; ++p) {
        QString name = MarkdownText(ProfileName(p));
        // The profile the report's own figures are for.
        if (p == figures.profile)
            name = QStringLiteral("**") + name + QStringLiteral("**");
        table.addRow({MarkdownText(QString::number(p)), name,
                      MarkdownText(TotalText(figures.secondsByProfile[size_t(p)], figures.totals.size))});
    }
    write(figures, table, checks, leftOut, out);
}
