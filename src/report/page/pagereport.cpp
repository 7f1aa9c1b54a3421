/*
 * Reads each given page with AnalysePage, and works out its per-request sizes over the wire when
 * an encoding is chosen. It then totals the page by level, type and host, models its load time and
 * checks that time against a budget. Finally it writes all pages in one of four formats.
 * WritePageReport drives this, and the four writers only read the ShownPage list it builds plus
 * the files no page loads. Problems go to hooks.tell rather than into the report, and the return
 * value says whether any page went over budget.
 */
#include "report/page/pagereport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <set>

#include "model/figures/format.h"
#include "model/files/nativepath.h"
#include "model/page/pageanalysis.h"
#include "model/page/pagetime.h"
#include "model/page/pagetotals.h"
#include "model/wire/transfersizequeue.h"
#include "report/markdown/markdown.h"
#include "report/output/reportwriters.h"
#include "report/output/texttable.h"
#include "report/page/figurelines.h"
#include "report/report.h"
#include "report/wire/transferoptions.h"

namespace {

// One page as the report shows it.
struct ShownPage {
    // Decoded from the given bytes with fromLocal8Bit, not taken from the analysis.
    QString given; // the page as given
    PageAnalysis analysis;
    // There is one entry per entry of analysis.requests, in the same order, so rows[i] belongs to
    // requests[i].
    std::vector<WireRow> rows; // by request, in the chosen encoding
    PageTotals totals;
    PageTime time;
};

QString textOf(const std::string &s)
{
    return QString::fromStdString(s);
}

// The folder the pages share, spelled as they are (relative where they
// all are): root-relative addresses start there and the unused files are
// looked for there.
QByteArray sharedFolder(const std::vector<QByteArray> &pages)
{
    // The pages compare as relative paths only if every page is relative; one absolute page makes
    // all of them compare by absolute folder.
    bool relative = true;
    for (const QByteArray &page : pages)
        relative = relative && QFileInfo(QString::fromLocal8Bit(page)).isRelative();
    QStringList common;
    // Shrinks the common prefix of folder parts page by page. For example, "site/a/x.html" and
    // "site/b/y.html" give ["site","a"] and ["site","b"], leaving "site".
    for (size_t i = 0; i < pages.size(); ++i) {
        const QFileInfo info(QString::fromLocal8Bit(pages[i]));
        const QStringList parts
            = QDir::cleanPath(relative ? info.path() : info.absolutePath()).split(QLatin1Char('/'));
        if (i == 0) {
            common = parts;
            continue;
        }
        qsizetype same = 0;
        while (same < common.size() && same < parts.size() && common[same] == parts[same])
            ++same;
        common = common.mid(0, same);
    }
    QString folder = common.join(QLatin1Char('/'));
    // With no shared part this falls back to the current folder or the filesystem root. For
    // example, "/srv/a/i.html" and "/home/b/j.html" split into ["","srv","a"] and ["","home","b"];
    // only [""] is kept, which joins to empty and becomes "/".
    if (folder.isEmpty())
        folder = relative ? QStringLiteral(".") : QStringLiteral("/");
    // Returned with native separators in local 8-bit encoding, the same form as an options.paths
    // entry, since WritePageReport uses either one as the root.
    return QDir::toNativeSeparators(folder).toLocal8Bit();
}

bool overWire(const ReportOptions &options)
{
    return options.transfer.modelled();
}

QString timeText(const ReportOptions &options, const PageTime &time, bool estimated)
{
    // Without the wire model the time is formatted plainly and never marked as estimated.
    if (!overWire(options))
        return FormatDuration(time.seconds);
    return (estimated ? QStringLiteral("≈ ") : QString()) + WireDurationText(time.seconds);
}

// "fehlt", "Drittanbieter (cdn.example.com)", "verweigert", "nicht lesbar".
QString statusText(const PageRequest &request)
{
    QString text = RequestStatusText(request.status);
    // Only third-party requests name their host; other statuses show the status text alone.
    if (request.status == RequestStatus::ThirdParty)
        text += QStringLiteral(" (") + textOf(request.host) + QLatin1Char(')');
    return text;
}

QString requestSize(const PageRequest &request)
{
    // A request that was not found gets an empty size cell rather than a zero.
    return request.status == RequestStatus::Found ? FormatBytes(double(request.facts.length), 1, 0)
                                                  : QString();
}

QString requestSent(const WireRow &row)
{
    return row.found ? WireBytesText(row.sentBytes, row.estimated) : QString();
}

// The lines of a total (a level, a type): name, requests, files, size, over the wire.
QStringList figureCells(const QString &name, const PageFigures &f, bool wire)
{
    // The cell count must match the figure columns each writer builds: four, plus the sent column
    // only with the wire model.
    QStringList cells{name, QString::number(f.requests), QString::number(f.files), RawText(f)};
    if (wire)
        cells << SentText(f);
    return cells;
}

QString levelName(size_t level)
{
    // Level 0 is the page itself; deeper levels show as bare numbers.
    return level == 0 ? QStringLiteral("0 (Seite)") : QString::number(level);
}

QString timeLine(const ReportOptions &options, const ShownPage &page)
{
    QString line = QStringLiteral("Ladezeit: ") + timeText(options, page.time, page.totals.all.estimated);
    // The round-trip note appears only when the model has a round-trip time and the page has
    // levels after it. Exactly one level takes the singular "Umlaufzeit".
    if (page.time.rttSeconds > 0.0 && page.time.chainLevels > 0)
        line += QStringLiteral(" (mit ")
                + (page.time.chainLevels == 1
                       ? QStringLiteral("1 Umlaufzeit")
                       : QString::number(page.time.chainLevels) + QStringLiteral(" Umlaufzeiten"))
                + QStringLiteral(" für die Ebenen nach der Seite)");
    return line;
}

QString totalLine(const ShownPage &page, const ReportOptions &options)
{
    const PageFigures &all = page.totals.all;
    return QStringLiteral("Gesamt: ") + RequestsText(all.requests) + QStringLiteral(", ")
           + FilesText(all.files) + QStringLiteral(", ") + SizeLine(all, options);
}

QStringList hostTexts(const ShownPage &page)
{
    QStringList hosts;
    // Follows the iteration order of totals.hosts, giving one entry per host with its request
    // count.
    for (const auto &[host, requests] : page.totals.hosts)
        hosts << textOf(host) + QStringLiteral(" (") + RequestsText(requests) + QLatin1Char(')');
    return hosts;
}

// --- text -------------------------------------------------------------

void writeText(const ReportOptions &options, const std::vector<ShownPage> &pages,
               const std::vector<std::string> &unused, const QString &root, ReportOutput &out)
{
    const bool wire = overWire(options);
    using A = TextTable::Align;
    // Settings come first. The model line follows only with the wire model, since it would be
    // empty otherwise.
    QString s = SettingsLine(options) + QLatin1Char('\n');
    if (wire)
        s += ModelLine(options) + QLatin1Char('\n');
    for (const ShownPage &page : pages) {
        s += QStringLiteral("\nSeite: ") + page.given + QStringLiteral(" (Stammordner ")
             + textOf(page.analysis.root) + QStringLiteral(")\n") + totalLine(page, options)
             + QLatin1Char('\n') + timeLine(options, page) + QStringLiteral("\n\n");

        // The request table gets an Übertragen column only with the wire model, so the cells added
        // per row below must follow the same condition.
        std::vector<TextTable::Column> columns{{QStringLiteral("Ebene"), A::Right},
                                               {QStringLiteral("Pfad")},
                                               {QStringLiteral("Typ")},
                                               {QStringLiteral("Größe"), A::Right}};
        if (wire)
            columns.push_back({QStringLiteral("Übertragen"), A::Right});
        columns.push_back({QStringLiteral("Status")});
        TextTable requests(columns);
        for (size_t i = 0; i < page.analysis.requests.size(); ++i) {
            const PageRequest &request = page.analysis.requests[i];
            QStringList cells{QString::number(request.level), textOf(request.name),
                              ResourceTypeDisplayName(request.type), requestSize(request)};
            if (wire)
                cells << requestSent(page.rows[i]);
            cells << statusText(request);
            requests.addRow(cells);
        }
        s += requests.text();

        // One column set serves both the level table and the type table. Only its first title is
        // changed before each table is built.
        std::vector<TextTable::Column> figureColumns{{QString()},
                                                     {QStringLiteral("Anfragen"), A::Right},
                                                     {QStringLiteral("Dateien"), A::Right},
                                                     {QStringLiteral("Größe"), A::Right}};
        if (wire)
            figureColumns.push_back({QStringLiteral("Übertragen"), A::Right});
        figureColumns[0].title = QStringLiteral("Ebene");
        TextTable levels(figureColumns);
        for (size_t l = 0; l < page.totals.byLevel.size(); ++l)
            levels.addRow(figureCells(levelName(l), page.totals.byLevel[l], wire));
        s += QLatin1Char('\n') + levels.text();

        figureColumns[0].title = QStringLiteral("Typ");
        TextTable types(figureColumns);
        // Types that no request uses are left out here, while the CSV and JSON writers list every
        // type.
        for (ResourceType type : kResourceTypes) {
            const PageFigures &f = page.totals.byType[size_t(ResourceTypeIndex(type))];
            if (f.requests > 0)
                types.addRow(figureCells(ResourceTypeDisplayName(type), f, wire));
        }
        s += QLatin1Char('\n') + types.text();

        const QStringList hosts = hostTexts(page);
        if (!hosts.isEmpty())
            s += QStringLiteral("\nDrittanbieter: ") + hosts.join(QStringLiteral(", ")) + QLatin1Char('\n');
        for (const QString &note : page.analysis.notes)
            s += QStringLiteral("Hinweis: ") + note + QLatin1Char('\n');
    }
    // The count line is written even when no file is unused, then reading "0 Dateien".
    s += QStringLiteral("\nVon keiner Seite geladen in ") + root + QStringLiteral(": ")
         + FilesText(int(unused.size())) + QLatin1Char('\n');
    for (const std::string &name : unused)
        s += QStringLiteral("  ") + textOf(name) + QLatin1Char('\n');
    out.append(s);
}

// --- CSV --------------------------------------------------------------

// Seite;Zeile;Ebene;Pfad;Typ;Status;Host;Anfragen;Dateien;Bytes;Übertragen (Bytes);Sekunden
// One table a program can filter by its "Zeile": Anfrage, Ebene, Typ,
// Gesamt, Ungenutzt.
void writeCsv(const ReportOptions &options, const std::vector<ShownPage> &pages,
              const std::vector<std::string> &unused, ReportOutput &out)
{
    const bool wire = overWire(options);
    const char sep = kCsvSeparator;
    QByteArray s = "\xEF\xBB\xBF";
    const QString header[] = {QStringLiteral("Seite"),
                              QStringLiteral("Zeile"),
                              QStringLiteral("Ebene"),
                              QStringLiteral("Pfad"),
                              QStringLiteral("Typ"),
                              QStringLiteral("Status"),
                              QStringLiteral("Host"),
                              QStringLiteral("Anfragen"),
                              QStringLiteral("Dateien"),
                              QStringLiteral("Bytes"),
                              QStringLiteral("Übertragen (Bytes)"),
                              QStringLiteral("Sekunden")};
    for (const QString &name : header) {
        // Compares addresses with the array's first element, so every header cell but the first
        // gets a separator before it.
        if (&name != header)
            s += sep;
        s += CsvField(name);
    }
    // Rows end in CRLF, as RFC 4180 lines do.
    s += "\r\n";
    const auto line = [&](const QString &page, const QString &kind, const QString &level, const QString &path,
                          const QString &type, const QString &status, const QString &host,
                          const PageFigures *f, const QByteArray &seconds) {
        // Page and path pass through InertInSpreadsheet before quoting; the other text cells are
        // only quoted.
        s += CsvField(InertInSpreadsheet(page)) + sep + CsvField(kind) + sep + CsvField(level) + sep
             + CsvField(InertInSpreadsheet(path)) + sep + CsvField(type) + sep + CsvField(status) + sep
             + CsvField(host) + sep;
        // Every row has twelve cells: seven texts, then requests, files, bytes, sent and seconds.
        // Without the wire model the sent cell stays empty but keeps its place.
        if (f) {
            s += QByteArray::number(f->requests) + sep + QByteArray::number(f->files) + sep
                 + QByteArray::number(qint64(f->rawBytes)) + sep;
            if (wire)
                s += QByteArray::number(qint64(f->sentBytes));
        } else {
            // Rows without figures leave requests, files and bytes empty. The sent cell is then
            // the empty text before the separator that follows.
            s += QByteArray(3, sep);
        }
        s += sep + seconds + "\r\n";
    };
    for (const ShownPage &page : pages) {
        for (size_t i = 0; i < page.analysis.requests.size(); ++i) {
            const PageRequest &request = page.analysis.requests[i];
            // Figures of a single request, built from its wire row so it fills the same number
            // cells as the totals.
            PageFigures one;
            one.add(page.rows[i]);
            line(page.given, QStringLiteral("Anfrage"), QString::number(request.level), textOf(request.name),
                 ResourceTypeBudgetName(request.type), RequestStatusName(request.status),
                 textOf(request.host), &one, QByteArray());
        }
        for (size_t l = 0; l < page.totals.byLevel.size(); ++l)
            line(page.given, QStringLiteral("Ebene"), QString::number(l), QString(), QString(), QString(),
                 QString(), &page.totals.byLevel[l], QByteArray());
        // Every type gets a row here, even a type with no requests.
        for (ResourceType type : kResourceTypes)
            line(page.given, QStringLiteral("Typ"), QString(), QString(), ResourceTypeBudgetName(type),
                 QString(), QString(), &page.totals.byType[size_t(ResourceTypeIndex(type))], QByteArray());
        // The Gesamt row puts chainLevels in the Ebene column and is the only row with seconds.
        // Those are written with 17 significant digits, so the value reads back unchanged.
        line(page.given, QStringLiteral("Gesamt"), QString::number(page.time.chainLevels), QString(),
             QString(), QString(), QString(), &page.totals.all,
             QByteArray::number(page.time.seconds, 'g', 17));
    }
    // Unused files belong to no page and carry no figures, so their rows have empty page and
    // number cells.
    for (const std::string &name : unused)
        line(QString(), QStringLiteral("Ungenutzt"), QString(), textOf(name), QString(), QString(), QString(),
             nullptr, QByteArray());
    out.append(s);
}

// --- JSON -------------------------------------------------------------

QJsonObject figuresObject(const PageFigures &f, bool wire)
{
    // Each total carries its formatted size next to the exact byte count. The sent, sentBytes and
    // estimated members appear only with the wire model.
    QJsonObject object{{QStringLiteral("requests"), f.requests},
                       {QStringLiteral("files"), f.files},
                       {QStringLiteral("size"), RawText(f)},
                       {QStringLiteral("bytes"), qint64(f.rawBytes)}};
    if (wire) {
        object.insert(QStringLiteral("sent"), SentText(f));
        object.insert(QStringLiteral("sentBytes"), qint64(f.sentBytes));
        object.insert(QStringLiteral("estimated"), f.estimated);
    }
    return object;
}

void writeJson(const ReportOptions &options, const std::vector<ShownPage> &pages,
               const std::vector<std::string> &unused, const QString &root, ReportOutput &out)
{
    const bool wire = overWire(options);
    const WireProfile profile = ChosenProfile(options);
    QJsonObject report{{QStringLiteral("profile"), profile.name},
                       {QStringLiteral("availability"), options.availability},
                       {QStringLiteral("root"), root}};
    if (wire)
        report.insert(QStringLiteral("model"), WireChoiceText(options.transfer.choice));
    QJsonArray pageArray;
    for (const ShownPage &page : pages) {
        QJsonArray requests;
        for (size_t i = 0; i < page.analysis.requests.size(); ++i) {
            const PageRequest &request = page.analysis.requests[i];
            // namedBy is the name of the request at index parent, or null for a request with a
            // negative parent.
            QJsonObject r{{QStringLiteral("level"), request.level},
                          {QStringLiteral("path"), textOf(request.name)},
                          {QStringLiteral("namedBy"),
                           request.parent < 0
                               ? QJsonValue()
                               : QJsonValue(textOf(page.analysis.requests[size_t(request.parent)].name))},
                          {QStringLiteral("type"), ResourceTypeBudgetName(request.type)},
                          {QStringLiteral("status"), RequestStatusName(request.status)}};
            if (request.status == RequestStatus::ThirdParty)
                r.insert(QStringLiteral("host"), textOf(request.host));
            const WireRow &row = page.rows[i];
            // bytes is null, not zero, when the request's wire row is not found; sentBytes follows
            // the same rule.
            r.insert(QStringLiteral("bytes"),
                     row.found ? QJsonValue(qint64(request.facts.length)) : QJsonValue());
            if (wire)
                r.insert(QStringLiteral("sentBytes"),
                         row.found ? QJsonValue(qint64(row.sentBytes)) : QJsonValue());
            requests.append(r);
        }
        QJsonArray levels;
        for (size_t l = 0; l < page.totals.byLevel.size(); ++l) {
            QJsonObject level = figuresObject(page.totals.byLevel[l], wire);
            level.insert(QStringLiteral("level"), int(l));
            levels.append(level);
        }
        QJsonArray types;
        // Unlike the text and Markdown tables, this lists every type, each with its budget name
        // and its display name.
        for (ResourceType type : kResourceTypes) {
            QJsonObject t = figuresObject(page.totals.byType[size_t(ResourceTypeIndex(type))], wire);
            t.insert(QStringLiteral("type"), ResourceTypeBudgetName(type));
            t.insert(QStringLiteral("name"), ResourceTypeDisplayName(type));
            types.append(t);
        }
        QJsonObject hosts;
        // One member per host, holding its request count.
        for (const auto &[host, count] : page.totals.hosts)
            hosts.insert(textOf(host), count);
        QJsonArray notes;
        for (const QString &note : page.analysis.notes)
            notes.append(note);
        QJsonObject totals = figuresObject(page.totals.all, wire);
        totals.insert(QStringLiteral("chainLevels"), page.time.chainLevels);
        // time is the shown text, with the ≈ mark when estimated over the wire; seconds is the
        // unformatted number.
        totals.insert(QStringLiteral("time"), timeText(options, page.time, page.totals.all.estimated));
        totals.insert(QStringLiteral("seconds"), page.time.seconds);
        pageArray.append(QJsonObject{{QStringLiteral("page"), page.given},
                                     {QStringLiteral("root"), textOf(page.analysis.root)},
                                     {QStringLiteral("requests"), requests},
                                     {QStringLiteral("byLevel"), levels},
                                     {QStringLiteral("byType"), types},
                                     {QStringLiteral("thirdPartyHosts"), hosts},
                                     {QStringLiteral("notes"), notes},
                                     {QStringLiteral("totals"), totals}});
    }
    report.insert(QStringLiteral("pages"), pageArray);
    QJsonArray unusedArray;
    for (const std::string &name : unused)
        unusedArray.append(textOf(name));
    report.insert(QStringLiteral("unused"), unusedArray);
    // The whole document is built in memory and written indented in a single append.
    out.append(QJsonDocument(report).toJson(QJsonDocument::Indented));
}

// --- Markdown ---------------------------------------------------------

void writeMarkdown(const ReportOptions &options, const std::vector<ShownPage> &pages,
                   const std::vector<std::string> &unused, const QString &root, ReportOutput &out)
{
    const bool wire = overWire(options);
    using A = MarkdownTable::Align;
    // Each text line passes through MarkdownText, and each path through MarkdownCode, before it
    // enters the output.
    QString s = MarkdownText(SettingsLine(options)) + QLatin1Char('\n');
    if (wire)
        s += QLatin1Char('\n') + MarkdownText(ModelLine(options)) + QLatin1Char('\n');
    for (const ShownPage &page : pages) {
        // The two blanks before the line feed make a Markdown hard break, so the total and the
        // load time show on separate lines of one paragraph.
        s += QStringLiteral("\n### Seite ") + MarkdownCode(page.given) + QStringLiteral("\n\n")
             + MarkdownText(totalLine(page, options)) + QStringLiteral("  \n")
             + MarkdownText(timeLine(options, page)) + QStringLiteral("\n\n");
        std::vector<MarkdownTable::Column> columns{{QStringLiteral("Ebene"), A::Right},
                                                   {QStringLiteral("Pfad")},
                                                   {QStringLiteral("Typ")},
                                                   {QStringLiteral("Größe"), A::Right}};
        if (wire)
            columns.push_back({QStringLiteral("Übertragen"), A::Right});
        columns.push_back({QStringLiteral("Status")});
        MarkdownTable requests(columns);
        for (size_t i = 0; i < page.analysis.requests.size(); ++i) {
            const PageRequest &request = page.analysis.requests[i];
            QStringList cells{QString::number(request.level), MarkdownCode(textOf(request.name)),
                              ResourceTypeDisplayName(request.type), MarkdownText(requestSize(request))};
            if (wire)
                cells << MarkdownText(requestSent(page.rows[i]));
            cells << MarkdownText(statusText(request));
            requests.addRow(cells);
        }
        s += requests.text();

        std::vector<MarkdownTable::Column> figureColumns{{QStringLiteral("Ebene")},
                                                         {QStringLiteral("Anfragen"), A::Right},
                                                         {QStringLiteral("Dateien"), A::Right},
                                                         {QStringLiteral("Größe"), A::Right}};
        if (wire)
            figureColumns.push_back({QStringLiteral("Übertragen"), A::Right});
        // figureCells yields plain text, so this escapes each cell for the levels and types
        // tables.
        const auto escaped = [](QStringList cells) {
            for (QString &cell : cells)
                cell = MarkdownText(cell);
            return cells;
        };
        MarkdownTable levels(figureColumns);
        for (size_t l = 0; l < page.totals.byLevel.size(); ++l)
            levels.addRow(escaped(figureCells(levelName(l), page.totals.byLevel[l], wire)));
        s += QLatin1Char('\n') + levels.text();
        figureColumns[0].title = QStringLiteral("Typ");
        MarkdownTable types(figureColumns);
        for (ResourceType type : kResourceTypes) {
            const PageFigures &f = page.totals.byType[size_t(ResourceTypeIndex(type))];
            // As in the text report, types with no requests get no row.
            if (f.requests > 0)
                types.addRow(escaped(figureCells(ResourceTypeDisplayName(type), f, wire)));
        }
        s += QLatin1Char('\n') + types.text();
        const QStringList hosts = hostTexts(page);
        if (!hosts.isEmpty())
            s += QStringLiteral("\n")
                 + MarkdownText(QStringLiteral("Drittanbieter: ") + hosts.join(QStringLiteral(", ")))
                 + QLatin1Char('\n');
        for (const QString &note : page.analysis.notes)
            s += QStringLiteral("\n") + MarkdownText(QStringLiteral("Hinweis: ") + note) + QLatin1Char('\n');
    }
    s += QStringLiteral("\n")
         + MarkdownText(QStringLiteral("Von keiner Seite geladen in ") + root + QStringLiteral(": ")
                        + FilesText(int(unused.size())))
         + QLatin1Char('\n');
    // A blank line separates the count from the list only when there is a list.
    if (!unused.empty())
        s += QLatin1Char('\n');
    for (const std::string &name : unused)
        s += QStringLiteral("- ") + MarkdownCode(textOf(name)) + QLatin1Char('\n');
    out.append(s);
}

} // namespace

int WritePageReport(const ReportOptions &options, const std::function<void(const QByteArray &)> &out,
                    const PageReportHooks &hooks)
{
    PageOptions pageOptions;
    // The first --paths entry is the root when one is given; otherwise the root is the folder the
    // pages share.
    const QByteArray root = options.paths.empty() ? sharedFolder(options.pages) : options.paths.front();
    pageOptions.root = root.toStdString();
    const ContentEncoding encoding = options.transfer.choice.encoding;
    const WireProfile profile = ChosenProfile(options);

    std::vector<ShownPage> pages;
    bool overBudget = false;
    for (const QByteArray &given : options.pages) {
        // A page that cannot be analysed is reported through hooks.tell and skipped, and the other
        // pages still go into the report.
        Result<PageAnalysis> read = AnalysePage(given.toStdString(), pageOptions);
        if (!read.ok()) {
            hooks.tell(read.failure().why());
            continue;
        }
        // rows, totals and time start empty and are filled below in this order: totals, then rows,
        // then time from the totals.
        ShownPage page{QString::fromLocal8Bit(given), std::move(*read), {}, {}, {}};
        // Each page gets a fresh cache. It is filled only for an encoding other than Raw, but
        // TotalPage and PageRequestWire receive it either way.
        TransferSizeCache cache;
        if (encoding != ContentEncoding::Raw) {
            std::vector<std::string_view> paths;
            // Only found requests have a file to measure, so the other requests are left out of
            // paths.
            for (const PageRequest &request : page.analysis.requests) {
                if (request.status == RequestStatus::Found)
                    paths.push_back(request.path);
            }
            const std::vector<TransferSizes> sizes
                = WorkOutTransferSizes(paths, cache, EncodingSet{encoding}, 2, hooks.progress);
            // sizes[i] is read as the result for paths[i]. Each unreadable file is reported, and
            // by the message it is counted uncompressed.
            for (size_t i = 0; i < sizes.size(); ++i) {
                if (sizes[i].unreadable)
                    hooks.tell(QStringLiteral("Die Datei '") + QString::fromStdString(std::string(paths[i]))
                               + QStringLiteral("' kann nicht gelesen werden: Sie zählt unkomprimiert."));
            }
        }
        page.totals = TotalPage(page.analysis, &cache, encoding);
        // One wire row per request, in request order; the writers rely on this to index rows and
        // requests together.
        for (const PageRequest &request : page.analysis.requests)
            page.rows.push_back(PageRequestWire(request, &cache, encoding));
        // The load time is modelled from the totals, so it must come after TotalPage.
        page.time = PageLoadTime(page.totals, profile, options.availability, options.transfer.choice);
        if (options.budgetHundredths) {
            // With the wire model, WireHundredths turns the seconds into hundredths. Without it,
            // RoundHalfEven is applied to the seconds and the result is scaled by 100. Either
            // value counts as over budget only when it is strictly greater than the budget in
            // hundredths.
            const bool over = overWire(options)
                                  ? WireHundredths(page.time.seconds) > *options.budgetHundredths
                                  : RoundHalfEven(page.time.seconds) * 100 > *options.budgetHundredths;
            if (over) {
                hooks.tell(QStringLiteral("Die Ladezeit der Seite ") + page.given + QStringLiteral(" (")
                           + timeText(options, page.time, page.totals.all.estimated)
                           + QStringLiteral(") überschreitet das Zeitbudget ")
                           + TimeLimitText(*options.budgetHundredths) + QLatin1Char('.'));
                // Going over budget does not stop the report; it only changes the return value.
                overBudget = true;
            }
        }
        pages.push_back(std::move(page));
    }
    // With no page read there is nothing to report. The message is singular or plural by how many
    // pages were given, and the usage error code is returned.
    if (pages.empty()) {
        hooks.tell(options.pages.size() == 1 ? QStringLiteral("Die Seite konnte nicht gelesen werden.")
                                             : QStringLiteral("Keine der Seiten konnte gelesen werden."));
        return kReportUsageError;
    }
    // What no page reaches: in every page's list of unused files.
    std::vector<std::string> unused = pages.front().analysis.unused;
    for (size_t p = 1; p < pages.size(); ++p) {
        std::vector<std::string> both;
        // std::set_intersection needs both lists sorted in ascending order, and its result keeps
        // that order.
        std::set_intersection(unused.begin(), unused.end(), pages[p].analysis.unused.begin(),
                              pages[p].analysis.unused.end(), std::back_inserter(both));
        unused = std::move(both);
    }
    // Only the first page's root names the folder of unused files, while each page's heading shows
    // its own root.
    const QString rootText = textOf(pages.front().analysis.root);
    // Every writer appends its whole text to this one output.
    ReportOutput output(out);
    switch (options.format) {
    case ReportFormat::Text:
        writeText(options, pages, unused, rootText, output);
        break;
    case ReportFormat::Csv:
        writeCsv(options, pages, unused, output);
        break;
    case ReportFormat::Json:
        writeJson(options, pages, unused, rootText, output);
        break;
    case ReportFormat::Markdown:
        writeMarkdown(options, pages, unused, rootText, output);
        break;
    }
    // The report is written in full and still returns kReportOverBudget when any page exceeded the
    // budget.
    return overBudget ? kReportOverBudget : kReportOk;
}
