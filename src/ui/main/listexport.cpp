/*
 * Turns the file list into text for use outside the window. The selected rows become tab-separated
 * text for the clipboard, built field by field through TabSeparatedField. The whole list is saved
 * as the report's CSV, with figures taken from the sliders and from the list's current totals.
 */
#include "ui/main/listexport.h"

#include "model/figures/transferrates.h"
#include "model/list/filelist.h"
#include "report/output/reportwriters.h"
#include "ui/savefile.h"

#include <QIODevice>

QString TabSeparatedField(const QString &text)
{
    // A field with no tab, line break or quote is returned unchanged. Otherwise it is wrapped in
    // quotes with each inner quote doubled, so a"b becomes "a""b".
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('"')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString SelectedRowsAsText(const FileList &list)
{
    QString text;
    auto line = [&](const std::function<QString(int column)> &field) {
        for (int c = 0; c < kVisibleColumnCount; ++c) {
            if (c > 0)
                text += QLatin1Char('\t');
            text += TabSeparatedField(field(c));
        }
        text += QLatin1Char('\n');
    };
    // The header line goes through the same quoting as the rows.
    line([](int column) { return ColumnHeader(column); });
    for (int r = 0; r < list.size(); ++r) {
        if (list.isSelected(r))
            line([&](int column) {
                // The path's exact text, as the saved CSV has it.
                return column == ColName ? InertInSpreadsheet(list.path(r)) : list.text(r, column);
            });
    }
    return text;
}

Failure SaveListAsCsv(const FileList &list, int profile, int availability, const QString &fileName)
{
    // The figures as the window shows them now.
    const ReportFigures figures = FiguresOf(list, profile, availability, list.totals());

    return SaveWholeFile(fileName, [&](QIODevice &file) {
        bool written = true;
        ReportOutput out(
            [&](const QByteArray &bytes) { written = written && file.write(bytes) == bytes.size(); });
        WriteRows(ReportFormat::Csv, list, figures, out);
        // Flushes before returning, so the last buffered bytes are written and checked before the
        // result is given.
        out.flush();
        return written;
    });
}
