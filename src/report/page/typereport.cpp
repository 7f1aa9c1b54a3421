/*
 * Totals the found files of a file list by resource type and writes one row per type plus a total,
 * as text, CSV, JSON or Markdown. totalsOf takes the rows whose state is Found, learns each one's
 * type from TypesOfFiles, and adds a wire row for it to a TypeTotals. WriteTypeReport then reads
 * totals.byType in kResourceTypes order. Transferred sizes, their columns and the model line
 * appear only when options.transfer models a transfer.
 */
#include "report/page/typereport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "model/list/filelist.h"
#include "model/page/pagetotals.h"
#include "model/page/resourcetype.h"
#include "report/markdown/markdown.h"
#include "report/output/reportwriters.h"
#include "report/output/texttable.h"
#include "report/page/figurelines.h"
#include "report/wire/transferreport.h"

namespace {

TypeTotals totalsOf(const ReportOptions &options, const FileList &list, const TransferFigures &transfer)
{
    TypeTotals totals;
    const bool wire = options.transfer.modelled();
    // found and paths are filled in step, so types[i] below belongs to row found[i]; this relies
    // on TypesOfFiles returning one entry per path, in order.
    std::vector<int> found;
    std::vector<std::string_view> paths;
    // At most every row is found, so neither vector grows past these reservations.
    found.reserve(size_t(list.size()));
    paths.reserve(size_t(list.size()));
    for (int r = 0; r < list.size(); ++r) {
        if (list.facts(r).state() == RowState::Found) {
            found.push_back(r);
            paths.push_back(list.nativePath(r));
        }
    }
    // Reading each file's first bytes is most of the work: on eight threads,
    // as the walk reads folders.
    const std::vector<std::optional<ResourceType>> types = TypesOfFiles(paths, 8);
    for (size_t i = 0; i < found.size(); ++i) {
        const int r = found[i];
        const RowFacts &facts = list.facts(r);
        const std::optional<ResourceType> &type = types[i];
        if (!type)
            continue; // a folder
        // The modelled row is used only when the model is on and the transfer has a row at this
        // index. For example, with transfer.rows of size 2, found row 3 falls back to a row built
        // from its facts with ContentEncoding::Raw.
        WireRow row = wire && size_t(r) < transfer.rows.size()
                          ? transfer.rows[size_t(r)]
                          : WireRowOf(facts, nullptr, ContentEncoding::Raw, false);
        // This is set on every row, copied transfer rows included, before the row is added, so
        // each found file of a known type goes in as a request.
        row.request = true;
        totals.add(*type, row);
    }
    return totals;
}

// Gives name, file count and raw size, plus the sent size only with a model, so the cell count
// matches the three or four columns that both tables set up.
QStringList cells(const QString &name, const PageFigures &f, bool wire)
{
    QStringList c{name, QString::number(f.files), RawText(f)};
    if (wire)
        c << SentText(f);
    return c;
}

} // namespace

void WriteTypeReport(const ReportOptions &options, const FileList &list, const TransferFigures &transfer,
                     ReportOutput &out)
{
    const bool wire = options.transfer.modelled();
    const TypeTotals totals = totalsOf(options, list, transfer);
    // byType is indexed by ResourceTypeIndex, and the reference stays valid because totals
    // outlives every use in this function.
    const auto figuresOf = [&](ResourceType type) -> const PageFigures & {
        return totals.byType[size_t(ResourceTypeIndex(type))];
    };
    switch (options.format) {
    case ReportFormat::Text: {
        using A = TextTable::Align;
        std::vector<TextTable::Column> columns{{QStringLiteral("Typ")},
                                               {QStringLiteral("Dateien"), A::Right},
                                               {QStringLiteral("Größe"), A::Right}};
        if (wire)
            columns.push_back({QStringLiteral("Übertragen"), A::Right});
        TextTable table(columns);
        for (ResourceType type : kResourceTypes)
            table.addRow(cells(ResourceTypeDisplayName(type), figuresOf(type), wire));
        table.addRow(cells(QStringLiteral("Gesamt"), totals.all, wire));
        // The settings line, then the model line when modelled, then a blank line come before the
        // table.
        QString s = SettingsLine(options) + QLatin1Char('\n');
        if (wire)
            s += ModelLine(options) + QLatin1Char('\n');
        out.append(s + QLatin1Char('\n') + table.text());
        break;
    }
    case ReportFormat::Csv: {
        const char sep = kCsvSeparator;
        // A UTF-8 byte order mark opens the CSV, and every line ends in CRLF.
        QByteArray s = "\xEF\xBB\xBF";
        s += CsvField(QStringLiteral("Typ")) + sep + CsvField(QStringLiteral("Name")) + sep
             + CsvField(QStringLiteral("Dateien")) + sep + CsvField(QStringLiteral("Größe")) + sep
             + CsvField(QStringLiteral("Bytes"));
        if (wire)
            s += sep + CsvField(QStringLiteral("Übertragen")) + sep
                 + CsvField(QStringLiteral("Übertragen (Bytes)"));
        s += "\r\n";
        // Each line carries the type's budget name as its key and its display name, with sizes
        // both as text and as exact byte counts, so the file can be read by people or by programs.
        const auto line = [&](const QString &key, const QString &name, const PageFigures &f) {
            s += CsvField(key) + sep + CsvField(name) + sep + QByteArray::number(f.files) + sep
                 + CsvField(RawText(f)) + sep + QByteArray::number(qint64(f.rawBytes));
            if (wire)
                s += sep + CsvField(SentText(f)) + sep + QByteArray::number(qint64(f.sentBytes));
            s += "\r\n";
        };
        for (ResourceType type : kResourceTypes)
            line(ResourceTypeBudgetName(type), ResourceTypeDisplayName(type), figuresOf(type));
        // The total's key is empty, as no type's is.
        line(QString(), QStringLiteral("Gesamt"), totals.all);
        out.append(s);
        break;
    }
    case ReportFormat::Json: {
        // "estimated" goes in only alongside the sent figures, i.e. only when a transfer is
        // modelled.
        const auto object = [&](const PageFigures &f) {
            QJsonObject o{{QStringLiteral("count"), f.files},
                          {QStringLiteral("size"), RawText(f)},
                          {QStringLiteral("bytes"), qint64(f.rawBytes)}};
            if (wire) {
                o.insert(QStringLiteral("sent"), SentText(f));
                o.insert(QStringLiteral("sentBytes"), qint64(f.sentBytes));
                o.insert(QStringLiteral("estimated"), f.estimated);
            }
            return o;
        };
        QJsonArray types;
        for (ResourceType type : kResourceTypes) {
            QJsonObject o = object(figuresOf(type));
            o.insert(QStringLiteral("type"), ResourceTypeBudgetName(type));
            o.insert(QStringLiteral("name"), ResourceTypeDisplayName(type));
            types.append(o);
        }
        // "model" is added only when modelled, so readers must treat it as optional.
        QJsonObject report{{QStringLiteral("profile"), ChosenProfile(options).name},
                           {QStringLiteral("availability"), options.availability},
                           {QStringLiteral("types"), types},
                           {QStringLiteral("totals"), object(totals.all)}};
        if (wire)
            report.insert(QStringLiteral("model"), WireChoiceText(options.transfer.choice));
        out.append(QJsonDocument(report).toJson(QJsonDocument::Indented));
        break;
    }
    case ReportFormat::Markdown: {
        using A = MarkdownTable::Align;
        std::vector<MarkdownTable::Column> columns{{QStringLiteral("Typ")},
                                                   {QStringLiteral("Dateien"), A::Right},
                                                   {QStringLiteral("Größe"), A::Right}};
        if (wire)
            columns.push_back({QStringLiteral("Übertragen"), A::Right});
        MarkdownTable table(columns);
        // Every cell is passed through MarkdownText so that characters in names or figures cannot
        // break the table.
        const auto escaped = [](QStringList c) {
            for (QString &cell : c)
                cell = MarkdownText(cell);
            return c;
        };
        for (ResourceType type : kResourceTypes)
            table.addRow(escaped(cells(ResourceTypeDisplayName(type), figuresOf(type), wire)));
        QStringList total = escaped(cells(QStringLiteral("Gesamt"), totals.all, wire));
        // The bold markers go on after escaping, so MarkdownText sees only the cell's own text and
        // the markers stay as they are.
        for (QString &cell : total)
            cell = QStringLiteral("**") + cell + QStringLiteral("**");
        table.addRow(total);
        QString s = MarkdownText(SettingsLine(options)) + QLatin1Char('\n');
        // The model line gets a blank line before it so that it stands as its own Markdown
        // paragraph, apart from the settings line.
        if (wire)
            s += QLatin1Char('\n') + MarkdownText(ModelLine(options)) + QLatin1Char('\n');
        out.append(s + QLatin1Char('\n') + table.text());
        break;
    }
    }
}
