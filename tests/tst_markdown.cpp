/*
 * Checks that Markdown written by MarkdownTable, MarkdownCode, MarkdownText, MarkdownReport and
 * the report command cannot be turned into markup by the file names it quotes. A small strict GFM
 * reader does the checking: tablesOf finds the tables, parseTable and splitRow split them into
 * cells, and decodeCell turns each cell back into the text it shows, failing on any unescaped
 * markup. The decoded cells are compared with shown(), the form a name is expected to take, with
 * control characters as pictures. Where cmark-gfm is on the PATH, the same output is also rendered
 * to HTML, and the tests check that none of the names' tags, links or emphasis appear.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cctype>

#include "report/markdown/markdown.h"
#include "report/report.h"
#include "reportrun.h"

namespace {

// A small reader of GFM tables, as strict as the writer must be: a row
// splits at each "|" without a backslash before it; a cell holds code
// spans and text in which every markup character must be escaped.
struct ParsedTable {
    // Cell texts of the first line, pipe escapes already taken out.
    QStringList header;
    // Cells of the delimiter row, kept raw so the alignment markers can be compared.
    QStringList alignment; // "---" or "--:" as written
    // Every line after the delimiter row, one list of cells each.
    std::vector<QStringList> rows;
};

// Drops one outer pipe at each end, keeping a trailing "\|" as content, then splits at every pipe
// not preceded by a backslash. For example "| a\|b | c |" loses its outer pipes, becomes " a\|b |
// c ", and splits into "a|b" and "c".
QStringList splitRow(QString line)
{
    line = line.trimmed();
    if (line.startsWith(QLatin1Char('|')))
        line.remove(0, 1);
    if (line.endsWith(QLatin1Char('|')) && !line.endsWith(QLatin1String("\\|")))
        line.chop(1);
    QStringList cells;
    QString cell;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == QLatin1Char('\\') && i + 1 < line.size() && line[i + 1] == QLatin1Char('|')) {
            cell += QLatin1Char('|'); // the table's own escape, taken before the inlines
            ++i;
        } else if (line[i] == QLatin1Char('|')) {
            cells << cell.trimmed();
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    // The last cell is added after the loop, so a row with n unescaped separators always gives n +
    // 1 cells.
    cells << cell.trimmed();
    return cells;
}

// Blank lines are dropped before counting. The first line left is the header, the second the
// delimiter row, and the rest are rows; with fewer than two lines an empty table is returned.
ParsedTable parseTable(const QString &markdown)
{
    ParsedTable t;
    const QStringList lines = markdown.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() < 2)
        return t;
    t.header = splitRow(lines[0]);
    t.alignment = splitRow(lines[1]);
    for (qsizetype i = 2; i < lines.size(); ++i)
        t.rows.push_back(splitRow(lines[i]));
    return t;
}

// The text a cell shows, or an error when it holds live markup.
QString decodeCell(const QString &cell, QString *error)
{
    QString out;
    for (qsizetype i = 0; i < cell.size();) {
        const QChar c = cell[i];
        if (c == QLatin1Char('`')) {
            qsizetype n = 0;
            while (i + n < cell.size() && cell[i + n] == QLatin1Char('`'))
                ++n;
            const QString fence(n, QLatin1Char('`'));
            qsizetype close = cell.indexOf(fence, i + n);
            // A closing run longer than the opening one does not close the span, so the search
            // moves past it.
            while (close >= 0 && close + n < cell.size() && cell[close + n] == QLatin1Char('`'))
                close = cell.indexOf(fence, close + n + 1);
            if (close < 0) {
                *error = QStringLiteral("unclosed code span in ") + cell;
                return {};
            }
            QString code = cell.mid(i + n, close - i - n);
            // As in GFM, one space is stripped from each end only when both ends have one and the
            // span is not all spaces.
            if (code.size() >= 2 && code.startsWith(QLatin1Char(' ')) && code.endsWith(QLatin1Char(' '))
                && !code.trimmed().isEmpty())
                code = code.mid(1, code.size() - 2);
            out += code;
            i = close + n;
        } else if (c == QLatin1Char('\\') && i + 1 < cell.size() && cell[i + 1].unicode() < 128
                   && std::ispunct(cell[i + 1].unicode())) {
            out += cell[i + 1];
            i += 2;
        } else if (c == QLatin1Char('&')) {
            static const struct {
                const char *entity;
                char c;
            } entities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&#32;", ' '}};
            // Any "&" not starting one of the four listed entities counts as a bare ampersand and
            // fails the cell.
            bool known = false;
            for (const auto &e : entities) {
                if (cell.mid(i).startsWith(QLatin1String(e.entity))) {
                    out += QLatin1Char(e.c);
                    i += qsizetype(qstrlen(e.entity));
                    known = true;
                }
            }
            if (!known) {
                *error = QStringLiteral("bare & in ") + cell;
                return {};
            }
        } else if (QStringLiteral("*_~[]<>!$@:#\\`").contains(c)) {
            *error = QStringLiteral("live markup '%1' in %2").arg(c).arg(cell);
            return {};
        } else if (c.unicode() < 0x20) {
            *error = QStringLiteral("a control character in ") + cell;
            return {};
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Undoes the entities cmark writes in HTML text; "&amp;" comes last so that "&amp;lt;" becomes
// "&lt;" rather than "<".
QString htmlText(QString s)
{
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

// What a name shows as: control characters as their pictures.
QString shown(const QString &name)
{
    QString s;
    for (const QChar c : name) {
        if (c.unicode() < 0x20)
            s += QChar(char16_t(0x2400 + c.unicode()));
        else if (c.unicode() == 0x202E)
            s += QStringLiteral("<U+202E>");
        else
            s += c;
    }
    return s;
}

// The tables of a Markdown document: each a run of lines starting with "|".
std::vector<ParsedTable> tablesOf(const QString &markdown)
{
    std::vector<ParsedTable> tables;
    QString block;
    for (const QString &line : markdown.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('|'))) {
            block += line + QLatin1Char('\n');
        } else if (!block.isEmpty()) {
            tables.push_back(parseTable(block));
            block.clear();
        }
    }
    if (!block.isEmpty())
        tables.push_back(parseTable(block));
    return tables;
}

// GitHub's own renderer, where installed; empty otherwise.
QString renderedByCmark(const QString &markdown)
{
    const QString cmark = QStandardPaths::findExecutable(QStringLiteral("cmark-gfm"));
    if (cmark.isEmpty())
        return {};
    QProcess p;
    p.start(cmark, {QStringLiteral("-e"), QStringLiteral("table"), QStringLiteral("-e"),
                    QStringLiteral("autolink"), QStringLiteral("-e"), QStringLiteral("strikethrough")});
    p.write(markdown.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestMarkdown : public QObject
{
    Q_OBJECT

private:
    // Each name carries GFM syntax that must stay plain text: pipes, backticks, HTML, line breaks,
    // links and images, backslashes, emphasis, entities, spaces at the ends, autolink triggers,
    // list markers, a right-to-left override and a character outside the BMP.
    const QStringList hostile = {
        QStringLiteral("a|b.html"),
        QStringLiteral("back`tick`.js"),
        QStringLiteral("``zwei``"),
        QStringLiteral("<script>alert(1)</script>.html"),
        QStringLiteral("zeilen\numbruch\r\n.css"),
        QStringLiteral("[x](y).png"),
        QStringLiteral("![bild](http://example.com/a.png)"),
        QStringLiteral("schräg\\|strich\\"),
        QStringLiteral("*fett*_kursiv_~weg~.txt"),
        QStringLiteral("&amp;&#124;.txt"),
        QStringLiteral("  leer  "),
        QStringLiteral("   "),
        QStringLiteral("assets/@2x/logo.png"),
        QStringLiteral("www.example.com.js"),
        QStringLiteral("$x$ :tada: #1"),
        QStringLiteral("- 1. > + Liste"),
        QString::fromUtf8("\u202Egnp.exe"),
        QString::fromUtf8("Grüße 😀.html"),
    };

    QString tableOfHostileNames() const
    {
        // Three columns, each name once as code and once as text; the size column is
        // right-aligned, which the reader sees as "--:".
        MarkdownTable table({{QStringLiteral("Dateiname"), MarkdownTable::Align::Left},
                             {QStringLiteral("Als Text"), MarkdownTable::Align::Left},
                             {QString::fromUtf8("Größe"), MarkdownTable::Align::Right}});
        for (const QString &name : hostile)
            table.addRow({MarkdownCode(name), MarkdownText(name), MarkdownText(QStringLiteral("1,5 KB"))});
        return table.text();
    }

private Q_SLOTS:
    // Every hostile name comes back cell by cell, as code and as text.
    void hostileNamesReadBack()
    {
        const QString markdown = tableOfHostileNames();
        const ParsedTable t = parseTable(markdown);
        QCOMPARE(t.header, QStringList({"Dateiname", "Als Text", QString::fromUtf8("Größe")}));
        QCOMPARE(t.alignment, QStringList({"---", "---", "--:"}));
        QCOMPARE(t.rows.size(), size_t(hostile.size()));
        for (qsizetype r = 0; r < hostile.size(); ++r) {
            const QStringList &cells = t.rows[size_t(r)];
            // Any count other than three means a pipe inside a name split the row.
            QVERIFY2(cells.size() == 3, qPrintable(cells.join(QStringLiteral(" ¦ "))));
            for (int c = 0; c < 2; ++c) {
                QString error;
                const QString decoded = decodeCell(cells[c], &error);
                QVERIFY2(error.isEmpty(), qPrintable(error));
                // The expected text is shown(name), not the raw name, since control characters and
                // U+202E are written as pictures.
                QCOMPARE(decoded, shown(hostile[r]));
            }
        }
    }

    // The same table through GitHub's own Markdown library, where installed
    // (scripts/setup.sh installs it): one row a name, no link, no markup, no
    // HTML of the names', each cell's text the name.
    void hostileNamesRendered()
    {
        const QString cmark = QStandardPaths::findExecutable(QStringLiteral("cmark-gfm"));
        if (cmark.isEmpty())
            QSKIP("cmark-gfm is not installed");
        QProcess p;
        p.start(cmark, {QStringLiteral("-e"), QStringLiteral("table"), QStringLiteral("-e"),
                        QStringLiteral("autolink"), QStringLiteral("-e"), QStringLiteral("strikethrough")});
        p.write(tableOfHostileNames().toUtf8());
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(30000));
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        // None of these tags may appear anywhere, since none of them is part of a plain table of
        // code and text.
        for (const char *tag : {"<script", "<a ", "<img", "<em>", "<strong>", "<del>", "<br", "<ol", "<ul"})
            QVERIFY2(!html.contains(QLatin1String(tag)), tag);
        static const QRegularExpression rowPattern(QStringLiteral("<tr>(.*?)</tr>"),
                                                   QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression cellPattern(QStringLiteral("<td[^>]*>(.*?)</td>"),
                                                    QRegularExpression::DotMatchesEverythingOption);
        QStringList rows;
        for (auto it = rowPattern.globalMatch(html); it.hasNext();)
            rows << it.next().captured(1);
        // One <tr> more than names, for the header row; row r + 1 below is the row of name r.
        QCOMPARE(rows.size(), hostile.size() + 1);
        for (qsizetype r = 0; r < hostile.size(); ++r) {
            QStringList cells;
            for (auto it = cellPattern.globalMatch(rows[r + 1]); it.hasNext();)
                cells << it.next().captured(1);
            QCOMPARE(cells.size(), 3);
            QVERIFY2(cells[0].startsWith(QLatin1String("<code>"))
                         && cells[0].endsWith(QLatin1String("</code>")),
                     qPrintable(cells[0]));
            // mid(6, size − 13) strips "<code>" (6 characters) and "</code>" (7 characters) before
            // the entities are undone.
            QCOMPARE(htmlText(cells[0].mid(6, cells[0].size() - 13)), shown(hostile[r]));
            QCOMPARE(htmlText(cells[1]), shown(hostile[r]));
        }
    }

    // The whole report: files, totals, budgets, then the changes, largest
    // first and cut off after the most asked for.
    void reportSections()
    {
        MarkdownTable files({{QStringLiteral("Dateiname"), MarkdownTable::Align::Left},
                             {QString::fromUtf8("Größe"), MarkdownTable::Align::Right}});
        files.addRow({MarkdownCode(QStringLiteral("site/a.js")), MarkdownText(QStringLiteral("1,1 KB"))});
        Comparison c;
        c.oldBytes = 1000;
        c.newBytes = 1600;
        for (int i = 0; i < 4; ++i)
            c.changes.push_back({FileChange::Kind::Changed, QByteArray("site/f") + QByteArray::number(i), 100,
                                 int64_t(500 - 100 * i), 0.0f, 0.0f});
        c.changed = 4;
        MarkdownReportParts parts;
        parts.settings = QString::fromUtf8("Transferrate: Modem 56 kBit, Serververfügbarkeit: 90 %");
        parts.files = &files;
        parts.total = QString::fromUtf8("0:00:01 für 1,1 KB");
        parts.count = QStringLiteral("1 Datei, davon 1 ausgewählt");
        parts.budgets
            = {{QStringLiteral("**/*.js"),
                {},
                QStringLiteral("1 KB"),
                QStringLiteral("1,1 KB"),
                QString::fromUtf8("überschritten"),
                true},
               {QStringLiteral("*.html"), QStringLiteral("Modem 56 kBit, 90 %"), QStringLiteral("0:00:05"),
                QStringLiteral("0:00:02"), QStringLiteral("eingehalten"), false}};
        parts.comparison = &c;
        parts.mostChanges = 3;
        const QString md = MarkdownReport(parts);

        const qsizetype filesAt = md.indexOf(QLatin1String("| `site/a.js` | 1,1 KB |"));
        // Colons in text are escaped as "\:", so the total appears as "0\:00\:01".
        const qsizetype totalAt = md.indexOf(QString::fromUtf8("**Gesamt:** 0\\:00\\:01 für 1,1 KB"));
        const qsizetype budgetsAt = md.indexOf(QLatin1String("#### Budgets"));
        const qsizetype changesAt = md.indexOf(QString::fromUtf8("#### Gegenüber dem früheren Bericht"));
        QVERIFY2(filesAt > 0 && totalAt > filesAt && budgetsAt > totalAt && changesAt > budgetsAt,
                 qPrintable(md));
        // The budget marked true has its status in bold; the one with a connection shows it after
        // the pattern, in escaped parentheses.
        QVERIFY(md.contains(QString::fromUtf8("| `**/*.js` | 1 KB | 1,1 KB | **überschritten** |")));
        QVERIFY(md.contains(QString::fromUtf8(
            "| `*.html` \\(Modem 56 kBit, 90 %\\) | 0\\:00\\:05 | 0\\:00\\:02 | eingehalten |")));
        const qsizetype f0 = md.indexOf(QLatin1String("`site/f0`")),
                        f2 = md.indexOf(QLatin1String("`site/f2`"));
        QVERIFY(f0 > changesAt && f2 > f0);
        QVERIFY(!md.contains(QLatin1String("`site/f3`")));
        QVERIFY(md.contains(QString::fromUtf8("… und 1 weitere Änderungen")));
    }

    // The real report of files with hostile names, with budgets and an
    // earlier report: every table reads back cell by cell, each name as
    // the file's, and GitHub's renderer finds no markup of theirs.
    void reportOfHostileNamesReadBack()
    {
        const QStringList names = {
            QStringLiteral("a|b.html"),
            QStringLiteral("back`tick`.js"),
            QStringLiteral("``zwei``.js"),
            QStringLiteral("<img src=x onerror=alert(1)>.html"),
            QStringLiteral("zeilen\numbruch\r.css"),
            QStringLiteral("[x](y).png"),
            QStringLiteral("*fett*_kursiv_~weg~.txt"),
            QStringLiteral("&amp;&#124;.txt"),
            QStringLiteral("schräg\\|strich"),
        };
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("site")));
        // resize gives each file its size without writing any content.
        const auto make = [&](const QString &name, qint64 size) {
            QFile f(dir.filePath(QStringLiteral("site/") + name));
            QVERIFY2(f.open(QIODevice::WriteOnly) && f.resize(size), qPrintable(name));
        };
        // Runs the report command in the temporary directory and collects its stdout, throwing
        // stderr away. The working directory is put back afterwards, so that the relative paths
        // "site", "budgets.json" and "frueher.json" resolve only inside this run.
        const auto run = [&](const QList<QByteArray> &arguments) {
            QByteArray out;
            ReportStreams streams;
            streams.out = [&](const QByteArray &bytes) { out += bytes; };
            streams.err = [](const QByteArray &) {};
            std::vector<QByteArray> all{"ladograf", "--report"};
            all.insert(all.end(), arguments.begin(), arguments.end());
            const QString before = QDir::currentPath();
            QDir::setCurrent(dir.path());
            RunReport(all, streams);
            QDir::setCurrent(before);
            return out;
        };
        for (qsizetype i = 0; i < names.size(); ++i)
            make(names[i], 1000 * (i + 1));
        QFile earlier(dir.filePath(QStringLiteral("frueher.json")));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        // The first run's JSON becomes the baseline that the later Markdown run compares against.
        earlier.write(run({"--format", "json", "site"}));
        earlier.close();
        // One file grown and one file added, so the changes table must hold exactly these two
        // rows.
        make(names[0], 50000); // changed, and one more
        make(QStringLiteral("neu`|<b>.js"), 700);
        QFile budgets(dir.filePath(QStringLiteral("budgets.json")));
        QVERIFY(budgets.open(QIODevice::WriteOnly));
        // The pattern "*|*" puts a pipe into the budgets table's first column.
        budgets.write(R"([{"path": "*|*", "maxBytes": 1000}, {"path": "*.js", "maxTime": "0:01:00"}])");
        budgets.close();

        const QString md = QString::fromUtf8(run(
            {"--format", "markdown", "--budget-file", "budgets.json", "--baseline", "frueher.json", "site"}));
        const std::vector<ParsedTable> tables = tablesOf(md);
        QCOMPARE(tables.size(), size_t(3)); // files, budgets, changes
        QStringList expected;
        for (const QString &name : names)
            expected << shown(QStringLiteral("site/") + name);
        expected << QStringLiteral("site/neu`|<b>.js");
        expected.sort();

        // Returns the decoded column, or a one-item list holding the error, so that the QCOMPARE
        // fails and shows it. Every other cell of each row is decoded too, so that live markup
        // anywhere in a row is caught; the report's own bold status is the one cell exempted.
        const auto decodedColumn = [](const ParsedTable &t, qsizetype column, qsizetype cells) {
            QStringList decoded;
            for (const QStringList &row : t.rows) {
                if (row.size() != cells)
                    return QStringList{QStringLiteral("broken row: ") + row.join(QStringLiteral(" ¦ "))};
                QString error;
                decoded << decodeCell(row[column], &error);
                if (!error.isEmpty())
                    return QStringList{error};
                for (const QString &cell : row) {
                    if (cell == QString::fromUtf8("**überschritten**"))
                        continue; // the report's own emphasis
                    decodeCell(cell, &error);
                    if (!error.isEmpty())
                        return QStringList{error};
                }
            }
            return decoded;
        };
        QCOMPARE(tables[0].header.first(), QStringLiteral("Dateiname"));
        QStringList files = decodedColumn(tables[0], 0, 4);
        files.sort();
        QCOMPARE(files, expected);
        QCOMPARE(tables[1].header.first(), QStringLiteral("Muster"));
        QCOMPARE(decodedColumn(tables[1], 0, 4),
                 QStringList({QStringLiteral("*|*"), QStringLiteral("*.js (Modem 56 kBit, 90 %)")}));
        QCOMPARE(tables[2].header.first(), QStringLiteral("Datei"));
        QCOMPARE(decodedColumn(tables[2], 0, 6), QStringList({shown(QStringLiteral("site/") + names[0]),
                                                              QStringLiteral("site/neu`|<b>.js")}));

        const QString html = renderedByCmark(md);
        if (html.isEmpty())
            QSKIP("cmark-gfm is not installed");
        for (const char *tag : {"<img", "<b>", "<a ", "<em>", "<del>", "<br"})
            QVERIFY2(!html.contains(QLatin1String(tag)), tag);
        QCOMPARE(html.count(QStringLiteral("<table>")), 3);
        // One rendered row a file, the header's included.
        const qsizetype filesEnd = html.indexOf(QStringLiteral("</table>"));
        // The names list plus the new file gives names.size() + 1 file rows, plus one header row.
        QCOMPARE(html.left(filesEnd).count(QStringLiteral("<tr>")), names.size() + 2);
    }

    // Over the wire the table shows what each file sends and its time, and
    // the totals the model's, all as JSON gives them, in the same order;
    // with --all-profiles one row a connection, the chosen one in bold.
    void reportOverTheWire_data()
    {
        QTest::addColumn<QList<QByteArray>>("options");
        QTest::newRow("Brotli, round trips")
            << QList<QByteArray>{"--encoding", "br", "--rtt", "150", "--http", "1.1"};
        QTest::newRow("gzip by time")
            << QList<QByteArray>{"--encoding", "gzip", "--sort", "time", "--reverse"};
        QTest::newRow("today's connections")
            << QList<QByteArray>{"--connections", "today", "--profile", "LTE", "--rtt", "profile"};
        QTest::newRow("today's, every one") << QList<QByteArray>{
            "--connections", "today", "--all-profiles", "--encoding", "zstd", "--rtt", "profile"};
        // The option sets cover encodings, a given round trip, sorting, named connection sets, and
        // --all-profiles with a chosen profile.
        QTest::newRow("the eleven, every one")
            << QList<QByteArray>{"--all-profiles", "--profile", "7", "--encoding", "br"};
    }
    void reportOverTheWire()
    {
        QFETCH(QList<QByteArray>, options);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("site/bilder")));
        const auto make = [&](const QString &name, const QByteArray &data) {
            QFile f(dir.filePath(QStringLiteral("site/") + name));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(data) == data.size());
        };
        QByteArray text;
        for (int i = 0; text.size() < 40000; ++i)
            text += "<p>Zeile " + QByteArray::number(i * 7919 % 1000) + " der Seite</p>\n";
        make(QStringLiteral("index.html"), text);
        make(QStringLiteral("a|b.css"), text.left(9000));
        QByteArray noise(12000, '\0');
        for (qsizetype i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 2654435761u) >> 13);
        make(QStringLiteral("bilder/logo.png"), QByteArray("\x89PNG\r\n\x1a\n", 8) + noise);
        const QByteArray site = QFile::encodeName(dir.filePath(QStringLiteral("site")));
        const auto run = [&](const QList<QByteArray> &format) {
            // The test's options come first, then the format, then the site directory; report()
            // returns the status together with stdout and stderr.
            return report(options + format + QList<QByteArray>{site});
        };
        const Report markdown = run({"--format", "markdown"});
        QVERIFY2(markdown.status == kReportOk, markdown.err.constData());
        // The JSON output of the same options is the reference that every Markdown cell is checked
        // against.
        const QJsonObject json = QJsonDocument::fromJson(run({"--format", "json"}).out).object();
        const QString md = QString::fromUtf8(markdown.out);
        const std::vector<ParsedTable> tables = tablesOf(md);
        QCOMPARE(tables.size(), size_t(1));
        const ParsedTable &table = tables.front();
        QString error;
        // A cell's text; the report's own emphasis taken off.
        const auto cellText = [&](QString cell) {
            if (cell.startsWith(QLatin1String("**")) && cell.endsWith(QLatin1String("**")))
                cell = cell.mid(2, cell.size() - 4);
            return decodeCell(cell, &error);
        };
        const QJsonObject totals = json.value("totals").toObject();
        // With --all-profiles, column 1 is headed "Verbindung" for the today set and
        // "Transferrate" otherwise. Each row must begin with its profile's name and carry its
        // time, and exactly one row, the chosen one, is bold.
        if (options.contains("--all-profiles")) {
            QCOMPARE(cellText(table.header.at(1)),
                     QString::fromUtf8(options.contains("today") ? "Verbindung" : "Transferrate"));
            const QJsonArray profiles = json.value("profiles").toArray();
            QCOMPARE(table.rows.size(), size_t(profiles.size()));
            int bold = 0;
            for (qsizetype i = 0; i < profiles.size(); ++i) {
                const QStringList &row = table.rows[size_t(i)];
                const QJsonObject profile = profiles.at(i).toObject();
                QVERIFY(cellText(row.at(1)).startsWith(profile.value("name").toString()));
                QCOMPARE(cellText(row.at(2)), profile.value("time").toString());
                if (row.at(1).startsWith(QLatin1String("**")))
                    ++bold;
            }
            QCOMPARE(bold, 1);
        } else {
            QStringList header;
            for (const QString &cell : table.header)
                header << cellText(cell);
            // Without --all-profiles, the header has five columns, and path, sent bytes and time
            // must match the JSON rows in order.
            QCOMPARE(header, QStringList({QStringLiteral("Dateiname"), QString::fromUtf8("Größe"),
                                          QString::fromUtf8("Übertragen"), QStringLiteral("Datum"),
                                          QStringLiteral("Dauer h:mm:ss")}));
            const QJsonArray rows = json.value("rows").toArray();
            QCOMPARE(table.rows.size(), size_t(rows.size()));
            for (qsizetype i = 0; i < rows.size(); ++i) {
                const QStringList &row = table.rows[size_t(i)];
                const QJsonObject file = rows.at(i).toObject();
                QCOMPARE(cellText(row.at(0)), file.value("path").toString());
                QCOMPARE(cellText(row.at(2)), file.value("sent").toString());
                QCOMPARE(cellText(row.at(4)), file.value("time").toString());
            }
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The total must appear as MarkdownText escapes it, right after the bold label.
        QVERIFY2(md.contains(QStringLiteral("**Gesamt:** ") + MarkdownText(totals.value("total").toString())),
                 qPrintable(md));
        QVERIFY(md.contains(MarkdownText(json.value("transfer").toObject().value("model").toString())));
        // The note on round trips, connection set-up and slow start appears exactly when --rtt was
        // given.
        QCOMPARE(
            md.contains(MarkdownText(QStringLiteral("Umlaufzeiten, Verbindungsaufbau und Langsamstart"))),
            options.contains("--rtt"));
    }
};

QTEST_GUILESS_MAIN(TestMarkdown)
#include "tst_markdown.moc"
