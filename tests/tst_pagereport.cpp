/*
 * Runs the report command in its `--page` and `--by-type` forms through `report` and checks what
 * comes back: the status, the error lines and the output. The text output is compared in full, and
 * the JSON, CSV and Markdown forms are read back and checked against the real file sizes.
 * initTestCase must run first because it makes the fixture folder the working directory, which the
 * relative paths such as site/index.html depend on. The tests that build their own small sites all
 * share one temporary folder, each in its own subfolder, and write() creates those subfolders as
 * needed.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "csvreader.h"
#include "report/report.h"
#include "reportrun.h"

namespace {

// Fixture folder taken from a macro set at build time; initTestCase makes it the working
// directory.
const QString kFixture = QStringLiteral(LADOGRAF_PAGE_FIXTURE);

// Returns an empty object when the output is not valid JSON or is not an object, so lookups on it
// give undefined values and the comparisons that follow fail.
QJsonObject jsonOf(const QByteArray &out)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(out, &error);
    return error.error == QJsonParseError::NoError ? document.object() : QJsonObject();
}

// Size on disk, relative to the working directory, used as the true figure that reported byte
// counts must equal; QFileInfo gives 0 for a path that does not exist.
qint64 sizeOf(const QString &path)
{
    return QFileInfo(path).size();
}

} // namespace

// `--report --page` and `--report --by-type` on the fixture site and on
// small sites made here: what each form shows, the pages' shared unused
// files, the figures over the wire, and the exit statuses.
class TestPageReport : public QObject
{
    Q_OBJECT

private:
    // Shared by every test, which keeps them apart by subfolder (flat, deep, two, types); with the
    // default auto-removal it is deleted with the test object.
    QTemporaryDir m_dir;
    // Working directory before initTestCase, restored in cleanupTestCase.
    QString m_previous;

    // Writes data under m_dir and returns that path; any failure to open or a short write aborts
    // the whole run, because later checks would then fail for the wrong reason.
    QString write(const QString &name, const QByteArray &data)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Paths as a user in the fixture's folder types them.
        m_previous = QDir::currentPath();
        // A failure here stops the test case, since every relative fixture path depends on it.
        QVERIFY(QDir::setCurrent(kFixture));
    }
    void cleanupTestCase() { QDir::setCurrent(m_previous); }

    // The whole text report of the fixture page: requests by level with
    // their status, the totals by level and type, the hosts, the note, the
    // time and the unused file.
    void fixtureText()
    {
        // No --format option, so this is the text form.
        const Report r = report({"--page", "site/index.html"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.err, QByteArray());
        // Compared line by line so a failure points at the first differing line. The counts hold
        // together: requests by level 1+10+5+1+1 = 18, files 1+7+5+1+1 = 15. Level 1 has 10
        // requests but 7 files because the CDN script, the missing file and the refused
        // ../outside.png have no size. In the same way JavaScript has 3 requests but 2 files, and
        // the CSS sizes add up as 317+22+80+22+50 = 491.
        QCOMPARE(QString::fromUtf8(r.out).split('\n'),
                 QString::fromUtf8(
                     "Transferrate: Modem 56 kBit, Serververfügbarkeit: 90 %\n"
                     "\n"
                     "Seite: site/index.html (Stammordner site)\n"
                     "Gesamt: 18 Anfragen, 15 Dateien, 4,1 KB\n"
                     "Ladezeit: 0:00:01\n"
                     "\n"
                     "Ebene  Pfad                                      Typ             Größe  Status\n"
                     "    0  index.html                                HTML        1005 Byte\n"
                     "    1  css/site.css                              CSS          317 Byte\n"
                     "    1  css/loop-a.css                            CSS           22 Byte\n"
                     "    1  img/icon.svg                              Bilder       100 Byte\n"
                     "    1  js/app.mjs                                JavaScript    46 Byte\n"
                     "    1  https://cdn.example.com/lib/analytics.js  JavaScript             Drittanbieter "
                     "(cdn.example.com)\n"
                     "    1  img/photo-800.jpg                         Bilder       911 Byte\n"
                     "    1  img/logo.avif                             Bilder        68 Byte\n"
                     "    1  img/missing.png                           Bilder                 fehlt\n"
                     "    1  ../outside.png                            Bilder                 verweigert\n"
                     "    1  img/pattern.png                           Bilder        64 Byte\n"
                     "    2  css/base.css                              CSS           80 Byte\n"
                     "    2  fonts/body.woff2                          Schriften    308 Byte\n"
                     "    2  img/hero.jpg                              Bilder      1011 Byte\n"
                     "    2  css/loop-b.css                            CSS           22 Byte\n"
                     "    2  js/greet.mjs                              JavaScript    51 Byte\n"
                     "    3  css/reset.css                             CSS           50 Byte\n"
                     "    4  img/check.svg                             Bilder        97 Byte\n"
                     "\n"
                     "Ebene      Anfragen  Dateien      Größe\n"
                     "0 (Seite)         1        1  1005 Byte\n"
                     "1                10        7     1,5 KB\n"
                     "2                 5        5     1,4 KB\n"
                     "3                 1        1    50 Byte\n"
                     "4                 1        1    97 Byte\n"
                     "\n"
                     "Typ         Anfragen  Dateien      Größe\n"
                     "HTML               1        1  1005 Byte\n"
                     "CSS                5        5   491 Byte\n"
                     "JavaScript         3        2    97 Byte\n"
                     "Bilder             8        6     2,2 KB\n"
                     "Schriften          1        1   308 Byte\n"
                     "\n"
                     "Drittanbieter: cdn.example.com (1 Anfrage)\n"
                     "Hinweis: @import-Schleife: 'css/loop-b.css' importiert 'css/loop-a.css', das es selbst "
                     "einbindet. Jede Datei wird nur einmal geladen.\n"
                     "\n"
                     "Von keiner Seite geladen in site: 1 Datei\n"
                     "  old/unused.css\n")
                     .split('\n'));
    }

    // The same page in JSON, CSV and Markdown: the same requests and
    // totals, read back by parsers.
    void fixtureForms()
    {
        // The same page again, this time read back through the JSON structure.
        const Report json = report({"--page", "site/index.html", "--format", "json"});
        QCOMPARE(json.status, 0);
        const QJsonObject object = jsonOf(json.out);
        const QJsonObject page = object["pages"].toArray().at(0).toObject();
        QCOMPARE(page["page"].toString(), QString("site/index.html"));
        const QJsonArray requests = page["requests"].toArray();
        QCOMPARE(requests.size(), 18);
        // The page's own request must carry namedBy as JSON null; a missing key would read as
        // undefined and not compare equal.
        QCOMPARE(requests.at(0).toObject()["namedBy"], QJsonValue());
        QCOMPARE(requests.at(0).toObject()["bytes"].toInteger(), sizeOf("site/index.html"));
        qint64 found = 0;
        int lastLevel = 0;
        // Requests must come in non-decreasing level order. Each found request adds its real size
        // to found, and every other status must have a null bytes value.
        for (const QJsonValue &value : requests) {
            const QJsonObject request = value.toObject();
            QVERIFY(request["level"].toInt() >= lastLevel);
            lastLevel = request["level"].toInt();
            if (request["status"] == "found")
                found += sizeOf("site/" + request["path"].toString());
            else
                QCOMPARE(request["bytes"], QJsonValue());
        }
        const QJsonObject totals = page["totals"].toObject();
        // The total bytes equal the summed sizes on disk, so a request that is counted twice or
        // left out shows up here.
        QCOMPARE(totals["bytes"].toInteger(), found);
        QCOMPARE(totals["requests"].toInt(), 18);
        // The deepest level is 4 (img/check.svg), which also gives the five byLevel entries for
        // levels 0 to 4.
        QCOMPARE(totals["chainLevels"].toInt(), 4);
        QCOMPARE(page["thirdPartyHosts"].toObject(), (QJsonObject{{"cdn.example.com", 1}}));
        qint64 byType = 0;
        for (const QJsonValue &value : page["byType"].toArray())
            byType += value.toObject()["bytes"].toInteger();
        QCOMPARE(byType, found);
        QCOMPARE(page["byLevel"].toArray().size(), 5);
        QCOMPARE(object["unused"].toArray(), QJsonArray{"old/unused.css"});

        const Report csv = report({"--page", "site/index.html", "--format", "csv"});
        QCOMPARE(csv.status, 0);
        // The CSV starts with a UTF-8 byte order mark, which is stripped with mid(3) before
        // parsing.
        QVERIFY(csv.out.startsWith("\xEF\xBB\xBF"));
        const std::optional<QList<QStringList>> table = ParseCsv(csv.out.mid(3));
        QVERIFY(table);
        // Column 1 names the kind of each row, and the loop below counts the rows by that kind.
        QCOMPARE(table->at(0).at(1), QString("Zeile"));
        QStringList kinds;
        for (const QStringList &row : *table)
            kinds << row.at(1);
        QCOMPARE(kinds.count("Anfrage"), 18);
        QCOMPARE(kinds.count("Ebene"), 5);
        // Seven type rows here, while the text table lists only the five types that occur.
        QCOMPARE(kinds.count("Typ"), 7);
        QCOMPARE(kinds.count("Gesamt"), 1);
        const QStringList total = table->at(kinds.indexOf("Gesamt"));
        // Column 9 of the total row holds the raw byte count.
        QCOMPARE(total.at(9).toLongLong(), found);
        // The unused file comes last, with its path in column 3 of the twelve columns.
        QCOMPARE(table->last(),
                 (QStringList{"", "Ungenutzt", "", "old/unused.css", "", "", "", "", "", "", "", ""}));

        const Report markdown = report({"--page", "site/index.html", "--format", "markdown"});
        QCOMPARE(markdown.status, 0);
        const QString md = QString::fromUtf8(markdown.out);
        QVERIFY(md.contains("### Seite `site/index.html`"));
        QVERIFY(md.contains("| 2 | `fonts/body.woff2` | Schriften |"));
        QVERIFY(md.contains("- `old/unused.css`\n"));
    }

    // Over the wire with gzip and round trips: a style sheet travels
    // smaller, a picture as it is, and each chain level after the page
    // costs one more round trip in the load time.
    void fixtureOverTheWire()
    {
        // gzip, a 100 ms round trip and the other settings are passed through as given; only the
        // relations between bytes and sentBytes are checked.
        const Report plain = report({"--page", "site/index.html", "--format", "json", "--encoding", "gzip",
                                     "--rtt", "100", "--connections", "today", "--profile", "1"});
        QCOMPARE(plain.status, 0);
        const QJsonObject page = jsonOf(plain.out)["pages"].toArray().at(0).toObject();
        for (const QJsonValue &value : page["requests"].toArray()) {
            const QJsonObject request = value.toObject();
            // Text compresses, so its sent size must be smaller, while the JPEG must travel
            // unchanged.
            if (request["path"] == "css/site.css")
                QVERIFY(request["sentBytes"].toInteger() < request["bytes"].toInteger());
            if (request["path"] == "img/hero.jpg")
                QCOMPARE(request["sentBytes"].toInteger(), request["bytes"].toInteger());
        }
        const QJsonObject totals = page["totals"].toObject();
        QVERIFY(totals["sentBytes"].toInteger() < totals["bytes"].toInteger());

        // The same requests and bytes with one level less cost one round
        // trip less: b.css named by the page instead of by a.css.
        const QString flat = write("flat/index.html", "<link rel=stylesheet href=a.css><img src=b.css>");
        const QString deep = write("deep/index.html", "<link rel=stylesheet href=a.css><!-- 12345  -->");
        write("flat/a.css", "a{}/*123456789*/");
        write("deep/a.css", "@import 'b.css';");
        write("flat/b.css", "a{}");
        write("deep/b.css", "a{}");
        // Loads the page with a 200 ms round trip and reads totals.seconds; a failed run reads as
        // 0.
        const auto seconds = [](const QString &path) {
            const Report r
                = report({"--page", path.toUtf8(), "--format", "json", "--rtt", "200", "--http", "1.1"});
            return jsonOf(r.out)["pages"]
                .toArray()
                .at(0)
                .toObject()["totals"]
                .toObject()["seconds"]
                .toDouble();
        };
        const double withImport = seconds(deep);
        const double without = seconds(flat);
        // One extra level is expected to cost exactly one 200 ms round trip, so the difference
        // must be 0.2 up to floating-point error; on failure the actual difference is printed.
        QVERIFY2(qAbs(withImport - without - 0.2) < 1e-9, qPrintable(QString::number(withImport - without)));
    }

    // Several pages: each page, and as unused only what no page reaches.
    void severalPages()
    {
        // shared.png is reached from both pages, a.css only from index and b.png only from about,
        // which leaves never.js as the one file no page reaches.
        write("two/index.html", "<link rel=stylesheet href=a.css><img src=shared.png>");
        write("two/about.html", "<img src=b.png><img src=shared.png>");
        write("two/a.css", "a{}");
        write("two/b.png", "\x89PNG\r\n\x1a\n");
        write("two/shared.png", "\x89PNG\r\n\x1a\n");
        write("two/never.js", "x");
        const Report r = report({"--page", m_dir.filePath("two/index.html").toUtf8(), "--page",
                                 m_dir.filePath("two/about.html").toUtf8(), "--format", "json"});
        QCOMPARE(r.status, 0);
        const QJsonObject object = jsonOf(r.out);
        QCOMPARE(object["pages"].toArray().size(), 2);
        // Unused paths are listed relative to the site folder two/.
        QCOMPARE(object["unused"].toArray(), QJsonArray{"never.js"});
    }

    // Exit statuses and messages: a page that cannot be read, one of two
    // that cannot, a load time over the budget, options that go with rows.
    void statuses_data()
    {
        // Status 2 comes with an unreadable page or options that do not fit together, 1 with a
        // load time over the budget, and 0 when at least one of the two pages can be read. An
        // empty message skips the stderr check.
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing page") << QList<QByteArray>{"--page", "site/nowhere.html"} << 2
                                      << "Die Seite konnte nicht gelesen werden.";
        QTest::newRow("one of two") << QList<QByteArray>{"--page", "site/nowhere.html", "--page",
                                                         "site/index.html"}
                                    << 0 << "";
        QTest::newRow("over budget") << QList<QByteArray>{"--page", "site/index.html", "--budget", "0:00:00"}
                                     << 1
                                     << "Die Ladezeit der Seite site/index.html (0:00:01) überschreitet das "
                                        "Zeitbudget 0:00:00.";
        QTest::newRow("with sort") << QList<QByteArray>{
            "--page", "site/index.html", "--sort",
            "size"} << 2 << "--page zeigt die Anfragen einer Seite: --sort gilt für die Zeilen des Berichts.";
        // Two PATH arguments after --page are refused, because only one root folder is allowed.
        QTest::newRow("two roots") << QList<QByteArray>{"--page", "site/index.html", "site", "site/css"} << 2
                                   << "Mit --page ist PFAD der Stammordner der Website: höchstens einer.";
        QTest::newRow("by type all profiles")
            << QList<QByteArray>{"--by-type", "--all-profiles", "site"} << 2
            << "--by-type zeigt eine Zeile je Typ: --all-profiles gilt für die "
               "Zeilen des Berichts.";
    }
    void statuses()
    {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        const Report r = report(arguments);
        QCOMPARE(r.status, status);
        // The message must match a whole stderr line exactly, and on failure the whole of stderr
        // is printed.
        if (!message.isEmpty())
            QVERIFY2(QString::fromUtf8(r.err).split('\n').contains(message), r.err.constData());
    }

    // --by-type: files by their content first, then their name; folders
    // and missing paths count nowhere; every type is listed.
    void byType()
    {
        // Sizes: index.html is 27 bytes, bild.dat 8+10 = 18, app.js 3000, font.woff2 8 and
        // readme.txt 1, giving 5 files and 3054 bytes.
        write("types/index.html", "<!doctype html><p>Hallo</p>");
        write("types/bild.dat", "\x89PNG\r\n\x1a\n0123456789"); // a PNG whatever its name
        write("types/app.js", QByteArray(3000, 'a'));
        write("types/font.woff2", "wOF2abcd");
        write("types/readme.txt", "x");
        // An empty folder, which must not count toward any type or the total.
        QDir().mkpath(m_dir.filePath("types/leer"));
        const QByteArray folder = m_dir.filePath("types").toUtf8();

        const Report text = report({"--by-type", folder});
        QCOMPARE(text.status, 0);
        QCOMPARE(QString::fromUtf8(text.out),
                 QString::fromUtf8("Transferrate: Modem 56 kBit, Serververfügbarkeit: 90 %\n"
                                   "\n"
                                   "Typ         Dateien    Größe\n"
                                   "HTML              1  27 Byte\n"
                                   "CSS               0   0 Byte\n"
                                   "JavaScript        1   2,9 KB\n"
                                   "Bilder            1  18 Byte\n"
                                   "Schriften         1   8 Byte\n"
                                   "Medien            0   0 Byte\n"
                                   "Sonstiges         1   1 Byte\n"
                                   "Gesamt            5     3 KB\n"));

        const Report json = report({"--by-type", "--format", "json", "--encoding", "gzip", folder});
        QCOMPARE(json.status, 0);
        const QJsonObject object = jsonOf(json.out);
        // Index 2 in the fixed type order HTML, CSS, JavaScript.
        const QJsonObject script = object["types"].toArray().at(2).toObject();
        QCOMPARE(script["type"].toString(), QString("script"));
        QCOMPARE(script["bytes"].toInteger(), 3000);
        // 3000 identical bytes compress to far below 100 bytes under gzip.
        QVERIFY(script["sentBytes"].toInteger() < 100);
        QCOMPARE(object["totals"].toObject()["count"].toInt(), 5);

        const Report csv = report({"--by-type", "--format", "csv", folder});
        const std::optional<QList<QStringList>> table = ParseCsv(csv.out.mid(3));
        QVERIFY(table);
        // One header row, seven type rows and the total row make nine.
        QCOMPARE(table->size(), 9);
        // Row 4 is the image type after the header, HTML, CSS and JavaScript. The columns are type
        // key, label, count, formatted size and raw bytes.
        QCOMPARE(table->at(4), (QStringList{"image", "Bilder", "1", "18 Byte", "18"}));
        QCOMPARE(table->last(), (QStringList{"", "Gesamt", "5", "3 KB", "3054"}));

        const Report markdown = report({"--by-type", "--format", "markdown", folder});
        QVERIFY(QString::fromUtf8(markdown.out).contains("| JavaScript | 1 | 2,9 KB |\n"));
    }
};

// Builds main without a GUI application; the moc include below is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestPageReport)
#include "tst_pagereport.moc"
