/*
 * Tests how earlier JSON reports are read back (ParseBaseline), how such a baseline is compared
 * with current rows (CompareWithBaseline), how build hashes are stripped from names, and how
 * increase limits are parsed and judged. Earlier reports come from RunReport itself, run over a
 * temporary directory that write fills, with its output collected through ReportStreams callbacks.
 * So a change in what the report emits breaks these tests. init empties the directory before every
 * test; cleanup removes the one file whose name is not UTF-8. Each data-driven test pairs a _data
 * function with the slot of the same name through QFETCH.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

#include "model/figures/transferrates.h"
#include "report/ci/baseline.h"
#include "report/report.h"

// The comparison with an earlier report: the earlier one is made by the
// report itself, so a change of its JSON shows here.
class TestBaseline : public QObject
{
    Q_OBJECT

private:
    // Wraps the array's bytes in a view without copying, so the array must outlive any ReportRow
    // built from it; addedRemovedChanged keeps its paths as named locals for that reason.
    static std::string_view view(const QByteArray &bytes)
    {
        return {bytes.constData(), size_t(bytes.size())};
    }

    // A member, so it lives as long as the test object, across all test functions; init therefore
    // empties it rather than relying on a fresh directory.
    QTemporaryDir dir;
    // The directory path in the byte encoding file names use, so byte names can be appended with
    // "/" and handed to fopen unchanged.
    QByteArray root;

    // By its bytes: a name that is not UTF-8 must arrive as it is.
    void write(const QByteArray &name, qsizetype size)
    {
        std::FILE *f = std::fopen((root + "/" + name).constData(), "wb");
        QVERIFY(f);
        // size copies of 'x'; fwrite must report every one of the size bytes as written, or the
        // test fails before fclose.
        const QByteArray content(size, 'x');
        QCOMPARE(std::fwrite(content.constData(), 1, size_t(size), f), size_t(size));
        std::fclose(f);
    }
    // Runs "ladograf --report <options> <root>" in process and returns only what went to the out
    // stream; anything written to err is dropped.
    QByteArray report(const std::vector<QByteArray> &options)
    {
        QByteArray out;
        ReportStreams streams;
        streams.out = [&](const QByteArray &b) { out += b; };
        streams.err = [](const QByteArray &) {};
        std::vector<QByteArray> arguments = {"ladograf", "--report"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(root);
        RunReport(arguments, streams);
        return out;
    }

private Q_SLOTS:
    void init()
    {
        // Removing and recreating the directory gives each test an empty directory, so the file
        // counts in the reports stay exact.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        root = QFile::encodeName(dir.path());
    }
    void cleanup()
    {
        // Removes the Latin-1 name by its raw bytes, so that init's removeRecursively only meets
        // names it can handle.
        std::remove((root + "/\xE4.txt").constData()); // QDir cannot name it
    }

    // Added, removed and changed files, largest change first; a name that
    // is not UTF-8 comes back by its bytes and stays unchanged.
    void addedRemovedChanged()
    {
        write("a.js", 100);
        write("b.css", 200);
        write("gone.html", 300);
        write("\xE4.txt", 50);
        // Four files give four rows; the report records the default profile and availability,
        // which the next two checks read back.
        const Result<Baseline> earlier = ParseBaseline(report({"--format", "json", "--sort", "size"}));
        QVERIFY2(earlier.ok(), qPrintable(earlier.failure().why()));
        QCOMPARE(earlier->rows.size(), size_t(4));
        QCOMPARE(earlier->profile, kRateDefault);
        QCOMPARE(earlier->availability, kAvailabilityDefault);

        const QByteArray a = root + "/a.js", b = root + "/b.css", png = root + "/new.png",
                         latin = root + "/\xE4.txt", missing = root + "/fehlt.js";
        // Each row holds a path view, a display name, its byte count and whether it was found;
        // fehlt.js has found false and 0 bytes.
        const std::vector<ReportRow> now = {
            {view(a), "a.js", 150, true},          {view(b), "b.css", 200, true},
            {view(png), "new.png", 1000, true},    {view(latin), "\xE4.txt", 50, true},
            {view(missing), "fehlt.js", 0, false}, // not found: as if absent
        };
        // Expected result: new.png is added (1000), gone.html is removed (300) and a.js is changed
        // (100 to 150). b.css and the Latin-1 file keep their sizes and give no entry. Sorting by
        // size of change gives 1000, 300, 50.
        const Comparison c = CompareWithBaseline(*earlier, now, kRateDefault, kAvailabilityDefault);
        QCOMPARE(c.added, 1);
        QCOMPARE(c.removed, 1);
        QCOMPARE(c.changed, 1);
        QCOMPARE(c.changes.size(), size_t(3));
        QCOMPARE(c.changes[0].path, png);
        QCOMPARE(c.changes[0].kind, FileChange::Kind::Added);
        QCOMPARE(c.changes[1].path, root + "/gone.html");
        QCOMPARE(c.changes[1].kind, FileChange::Kind::Removed);
        QCOMPARE(c.changes[1].deltaBytes(), -300);
        QCOMPARE(c.changes[2].path, a);
        QCOMPARE(c.changes[2].deltaBytes(), 50);
        // The delta in seconds is the new load time minus the old one, both at the same effective
        // rate.
        const float rate = EffectiveRate(kRateDefault, kAvailabilityDefault);
        QCOMPARE(c.changes[2].deltaSeconds(), LoadSeconds(150, rate) - LoadSeconds(100, rate));
        // oldBytes 650 = 100+200+300+50. newBytes 1400 = 150+200+1000+50, with the missing file
        // counting 0. That is +750, 750/650 = 115.4 %, and 1400/1024 ≈ 1,4 KB.
        QCOMPARE(c.oldBytes, 650);
        QCOMPARE(c.newBytes, 1400);
        QVERIFY(!c.rateDiffers);
        QCOMPARE(TotalChangeText(c),
                 QString::fromUtf8("Gesamt: 650 Byte → 1,4 KB (+750 Byte, +115,4 %), 0:00:00 → 0:00:00"));

        // At another rate the earlier times are measured again from their bytes.
        const Comparison slow = CompareWithBaseline(*earlier, now, 1, 50);
        // The earlier report recorded the defaults, so rate 1 at 50 % differs, and old times come
        // from old bytes at the new rate.
        QVERIFY(slow.rateDiffers);
        QCOMPARE(slow.changes[2].oldSeconds, LoadSeconds(100, EffectiveRate(1, 50)));
    }

    // What a report over the wire carries: its connections, and what it
    // counted sent in which encoding ("sentBytes" in its own, the keys of
    // --compressed in theirs); a null is no figure.
    void figuresOverTheWire_data()
    {
        QTest::addColumn<QByteArray>("top");   // members before "rows"
        QTest::addColumn<QByteArray>("row");   // members of the one row
        QTest::addColumn<QByteArray>("after"); // members after "totals"
        QTest::addColumn<int>("set");
        QTest::addColumn<QList<int>>("carried"); // by EncodingIndex
        QTest::addColumn<QList<qint64>>("sent"); // by EncodingIndex, -1: none
        // ProfileSet values as ints, because the data table stores plain ints.
        const int main = int(ProfileSet::MainWindow), today = int(ProfileSet::Today);
        // With no transfer member, the set stays the main window's, no compression is carried, and
        // every slot of sent is empty.
        QTest::newRow("the main window's") << QByteArray() << QByteArray() << QByteArray() << main
                                           << QList<int>{} << QList<qint64>{-1, -1, -1, -1};
        // "sentBytes" lands in the slot of the transfer encoding: Brotli at EncodingIndex 2.
        QTest::newRow("Brotli over today's connections")
            << QByteArray("\"transfer\": {\"encoding\": \"br\", \"connections\": \"today\"}, ")
            << QByteArray(", \"sentBytes\": 40") << QByteArray() << today << QList<int>{2}
            << QList<qint64>{-1, -1, 40, -1};
        // A transfer member placed after "totals" still applies to the rows read before it: gzip
        // gives index 1.
        QTest::newRow("transfer after the rows") << QByteArray() << QByteArray(", \"sentBytes\": 40")
                                                 << QByteArray(", \"transfer\": {\"encoding\": \"gzip\"}")
                                                 << main << QList<int>{1} << QList<qint64>{-1, 40, -1, -1};
        // A null brotliBytes still marks Brotli as carried (index 2 is in carried), but gives no
        // figure in slot 2.
        QTest::newRow("--compressed with a null")
            << QByteArray() << QByteArray(", \"gzipBytes\": 50, \"brotliBytes\": null, \"zstdBytes\": 45")
            << QByteArray() << main << QList<int>{1, 2, 3} << QList<qint64>{-1, 50, -1, 45};
    }
    void figuresOverTheWire()
    {
        QFETCH(QByteArray, top);
        QFETCH(QByteArray, row);
        QFETCH(QByteArray, after);
        QFETCH(int, set);
        QFETCH(QList<int>, carried);
        QFETCH(QList<qint64>, sent);
        // The fragments are spliced into one report: top before "rows", row inside its single row
        // object, after behind "totals".
        const Result<Baseline> read
            = ParseBaseline("{\"profile\": {\"index\": 2}, \"availability\": 90, " + top
                            + "\"rows\": [{\"path\": \"a.js\", \"bytes\": 100, \"found\": true" + row
                            + "}], \"totals\": {}" + after + "}");
        QVERIFY2(read.ok(), qPrintable(read.failure().why()));
        QCOMPARE(int(read->profileSet), set);
        // For each compression, being carried must match whether its index appears in the expected
        // list.
        for (const ContentEncoding e : kCompressions)
            QCOMPARE(read->carried.contains(e), carried.contains(EncodingIndex(e)));
        for (int e = 0; e < kEncodingCount; ++e)
            QCOMPARE(qint64(read->rows[0].sent[size_t(e)]), sent[e]);
    }

    // The names build tools give: the hash out, the rest as it is.
    void buildHashes_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("key"); // empty: no hash
        const auto row = [](const char *path, const char *key) {
            QTest::newRow(path) << QByteArray(path) << QByteArray(key);
        };
        // The hash part becomes "*" and its separator stays: "js/main.3f9a1c.js" gives
        // "js/main.*.js", and "index-4b2e77a1" gives "index-*".
        row("js/main.3f9a1c.js", "js/main.*.js");
        row("main.3f9a1c2b.chunk.js", "main.*.chunk.js");
        row("assets/index-4b2e77a1.js", "assets/index-*.js");
        row("assets/index-Bx7_kQ2p.css", "assets/index-*.css");
        // These expect an empty key; in the last two the hash-like part is the final extension or
        // the whole stem, and neither is replaced.
        row("fonts/roboto-latin.woff2", "");
        row("app.min.js", "");
        row("report-2024.pdf", "");
        row("bootstrap.bundle.js", "");
        row("app.3f9a1c", "");
        row("3f9a1c.js", "");
    }
    void buildHashes()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, key);
        QCOMPARE(QByteArray::fromStdString(WithoutBuildHash(path.toStdString())), key);
    }

    // A hashed name that changed its hash is one file that changed; where
    // the name without its hash is not unique, nothing is guessed.
    void hashedNamesPaired()
    {
        // The two CSS names share the key "css/a-*.css"; the app and same names each have one
        // earlier file per key.
        const QByteArray earlierJson
            = "{\"profile\": {\"index\": 4}, \"availability\": 90, \"rows\": ["
              "{\"path\": \"js/app.3f9a1c.js\", \"bytes\": 100, \"found\": true},"
              "{\"path\": \"js/same.aaaaaa1.js\", \"bytes\": 10, \"found\": true},"
              "{\"path\": \"css/a-1b2c3d4e.css\", \"bytes\": 50, \"found\": true},"
              "{\"path\": \"css/a-9f8e7d6c.css\", \"bytes\": 60, \"found\": true}], \"totals\": {}}";
        const Result<Baseline> earlier = ParseBaseline(earlierJson);
        QVERIFY(earlier.ok());
        const std::vector<ReportRow> now = {
            {"js/app.8d2e4b.js", "js/app.8d2e4b.js", 130, true},
            {"js/same.bbbbbb2.js", "js/same.bbbbbb2.js", 10, true},
            {"css/a-00aa11bb.css", "css/a-00aa11bb.css", 55, true},
        };
        // app pairs with its earlier file (+30 = 130-100). The current CSS key matches two earlier
        // files, so it is counted as added and both earlier files as removed.
        const Comparison c = CompareWithBaseline(*earlier, now, 4, 90);
        QCOMPARE(c.changed, 1);
        QCOMPARE(c.added, 1);   // the CSS: two earlier files had its key
        QCOMPARE(c.removed, 2); //
        // Dereferenced without an end check; this relies on changed being 1, which is checked
        // above.
        const auto app = std::find_if(c.changes.begin(), c.changes.end(), [](const FileChange &f) {
            return f.kind == FileChange::Kind::Changed;
        });
        QCOMPARE(app->path, QByteArray("js/app.8d2e4b.js"));
        QCOMPARE(app->deltaBytes(), 30);
        // Same size under a new hash: no change at all.
        QVERIFY(std::none_of(c.changes.begin(), c.changes.end(),
                             [](const FileChange &f) { return f.path.contains("same"); }));
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("says");
        const auto row = [](const char *name, const QByteArray &content, const char *says) {
            QTest::newRow(name) << content << QString::fromUtf8(says);
        };
        // A UTF-8 byte order mark followed by a CSV header; the refusal names the kind of report
        // it recognised.
        row("csv",
            "\xEF\xBB\xBF"
            "Dateiname;Größe\r\n",
            "CSV-Bericht");
        row("text", "Transferrate: Modem 56 kBit, Serververfügbarkeit: 90 %\n", "Textbericht");
        row("broken json", "{\"profile\": ", "kein JSON");
        row("a list", "[1, 2]", "kein Objekt");
        row("another shape", "{\"name\": \"x\", \"version\": 3}", "Es fehlen");
        row("future version",
            "{\"formatVersion\": 2, \"profile\": {\"index\": 4, \"name\": \"x\"}, \"availability\": 90, "
            "\"rows\": [], \"totals\": {}}",
            "Version 2; dieses Programm liest Version 1");
        row("row without found",
            "{\"profile\": {\"index\": 4, \"name\": \"x\"}, \"availability\": 90, "
            "\"rows\": [{\"path\": \"a\", \"bytes\": 1}], \"totals\": {}}",
            "Zeile 1 der Datei");
        // Refused with the number of the offending row, as in the row without "found".
        row("bytes beyond any file",
            "{\"profile\": {\"index\": 4}, \"availability\": 90, "
            "\"rows\": [{\"path\": \"a\", \"bytes\": 1.1e21, \"found\": true}], \"totals\": {}}",
            "Zeile 1 der Datei");
        // Numbers as JSON writes them, and nothing else.
        for (const char *number : {"07115", "1.", "1.e5", "-", "+1", "1e"})
            row(number,
                "{\"profile\": {\"index\": 4}, \"availability\": 90, \"rows\": [{\"path\": \"a\", \"bytes\": "
                    + QByteArray(number) + ", \"found\": true}], \"totals\": {}}",
                "kein JSON");
        // Index 12 counts as a missing profile, not as an unknown one.
        row("profile out of range",
            "{\"profile\": {\"index\": 12, \"name\": \"x\"}, \"availability\": 90, \"rows\": [], \"totals\": "
            "{}}",
            "Es fehlen");
        // A path twice would count twice in the earlier total and hide growth.
        row("path twice",
            "{\"profile\": {\"index\": 4}, \"availability\": 90, \"rows\": [{\"path\": \"a.js\", \"bytes\": "
            "1, "
            "\"found\": true}, {\"path\": \"b.js\", \"bytes\": 1, \"found\": true}, {\"path\": \"a.js\", "
            "\"bytes\": "
            "1, \"found\": true}], \"totals\": {}}",
            "Die Zeile 3 der Datei nennt den Pfad 'a.js' wie schon die Zeile 1");
        // A row that was not found, with null bytes, still claims its path, so a later row with
        // that path is refused.
        row("path twice, once not found",
            "{\"profile\": {\"index\": 4}, \"availability\": 90, \"rows\": [{\"path\": \"a.js\", \"bytes\": "
            "null, "
            "\"found\": false}, {\"path\": \"a.js\", \"bytes\": 1, \"found\": true}], \"totals\": {}}",
            "wie schon die Zeile 1");
        // Versions are told as given, not rounded to the one this reads.
        row("version just above 1",
            "{\"formatVersion\": 1.0000000000000002, \"profile\": {\"index\": 4}, \"availability\": 90, "
            "\"rows\": [], \"totals\": {}}",
            "Version 1.0000000000000002; dieses Programm liest Version 1");
        // The length is given explicitly because the content holds zero bytes. Both layouts, with
        // and without the FF FE mark, must be refused naming UTF-16.
        row("UTF-16 with its mark", QByteArray("\xFF\xFE{\0\"\0", 6), "UTF-16");
        row("UTF-16 without a mark", QByteArray("{\0\"\0p\0", 6), "UTF-16");
    }

    void refused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, says);
        // Every refusal must give its reason and point to --format json as the accepted form.
        const Result<Baseline> result = ParseBaseline(content);
        QVERIFY2(result.failure().why().contains(says), qPrintable(result.failure().why()));
        QVERIFY(result.failure().why().contains(QStringLiteral("--format json")));
    }

    // PowerShell's Out-File -Encoding utf8 puts a byte order mark first.
    void byteOrderMarkRead()
    {
        const QByteArray report
            = "{\"formatVersion\": 1, \"profile\": {\"index\": 4}, \"availability\": 90, "
              "\"rows\": [{\"path\": \"a.js\", \"bytes\": 7, \"found\": true}], \"totals\": {}}";
        // The three bytes are the UTF-8 byte order mark; the report behind it must still read,
        // with 7 bytes in its one row.
        const Result<Baseline> read = ParseBaseline("\xEF\xBB\xBF" + report);
        QVERIFY2(read.ok(), read.ok() ? "" : qPrintable(read.failure().why()));
        QCOMPARE(read->rows.size(), size_t(1));
        QCOMPARE(read->rows[0].bytes, int64_t(7));
    }

    // What the report itself writes in other forms is refused too; version 1 is read.
    void otherReportsRefused()
    {
        write("a.js", 10);
        // A JSON report over all profiles is refused with a message that names that option; CSV
        // and the plain text report follow.
        QVERIFY(ParseBaseline(report({"--format", "json", "--all-profiles"}))
                    .failure()
                    .why()
                    .contains(QStringLiteral("--all-profiles")));
        QVERIFY(ParseBaseline(report({"--format", "csv"})).failure().why().contains(QStringLiteral("CSV")));
        QVERIFY(ParseBaseline(report({})).failure().why().contains(QStringLiteral("Textbericht")));
        QByteArray json = report({"--format", "json"});
        // The pretty report starts with "profile" at a two-space indent. Inserting an explicit
        // formatVersion 1 there must still be accepted.
        json.replace("{\n  \"profile\"", "{\n  \"formatVersion\": 1,\n  \"profile\"");
        QVERIFY(ParseBaseline(json).ok());
        // For an absent file the message names the file.
        QVERIFY(ReadBaseline(dir.filePath(QStringLiteral("fehlt.json")))
                    .failure()
                    .why()
                    .contains(QStringLiteral("fehlt.json")));
    }

    // The same report laid out anew (indented, keys in another order,
    // names with escapes) reads back to the same rows.
    void reformattedReportReads()
    {
        write("a.js", 100);
        write("\xC3\xA4 \"x\".css", 20); // "ä \"x\".css": escaped in JSON
        write("\xE4.txt", 50);
        const QByteArray compact = report({"--format", "json"});
        const Result<Baseline> first = ParseBaseline(compact);
        QVERIFY2(first.ok(), qPrintable(first.failure().why()));
        QJsonObject object = QJsonDocument::fromJson(compact).object();
        // An unknown member holding nested arrays and objects must be skipped without affecting
        // the rows.
        object.insert(QStringLiteral("zusatz"), QJsonArray{1, QJsonObject{{QStringLiteral("x"), true}}});
        QByteArray indented = QJsonDocument(object).toJson(QJsonDocument::Indented);
        // Escapes where Qt writes none.
        indented.replace("\xC3\xA4", "\\u00E4").replace("/a.js\"", "\\/\\u0061.js\"");
        QVERIFY(indented.contains("\\u00E4") && indented.contains("\\u0061.js"));
        const Result<Baseline> second = ParseBaseline(indented);
        QVERIFY2(second.ok(), qPrintable(second.failure().why()));
        QCOMPARE(second->rows.size(), first->rows.size());
        // Rows are compared by position, so the parse must keep the report's row order.
        for (size_t i = 0; i < first->rows.size(); ++i) {
            QCOMPARE(second->rows[i].path, first->rows[i].path);
            QCOMPARE(second->rows[i].bytes, first->rows[i].bytes);
        }
        QVERIFY(first->rows[0].path.endsWith("a.js"));

        // Trailing bytes and a report cut in half must both be refused.
        QVERIFY(!ParseBaseline(compact + "x").ok()); // something after the report
        QVERIFY(!ParseBaseline(compact.left(compact.size() / 2)).ok());
    }

    // A key given twice counts as its last, whatever the first one held.
    void keysGivenTwice_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("taken");
        // The bad row lacks "bytes" and is refused on its own; the good row is complete.
        const QByteArray good = "[{\"path\": \"a\", \"bytes\": 1, \"found\": true}]";
        const QByteArray bad = "[{\"path\": \"a\", \"found\": true}]";
        // Supplies availability and totals; each case adds its own profile and rows members.
        const auto report = [](const QByteArray &members) {
            return "{\"availability\": 90, \"totals\": {}, " + members + "}";
        };
        // A later valid "rows" replaces an invalid earlier one, while a later invalid member
        // spoils a valid earlier one.
        QTest::newRow("bad rows, then good ones")
            << report("\"profile\": {\"index\": 4}, \"rows\": " + bad + ", \"rows\": " + good) << true;
        QTest::newRow("good rows, then no list")
            << report("\"profile\": {\"index\": 4}, \"rows\": " + good + ", \"rows\": 3") << false;
        QTest::newRow("a profile, then none")
            << report("\"profile\": {\"index\": 4}, \"profile\": \"x\", \"rows\": " + good) << false;
        QTest::newRow("a profile, then one without its index")
            << report("\"profile\": {\"index\": 4}, \"profile\": {}, \"rows\": " + good) << false;
    }
    void keysGivenTwice()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, taken);
        const Result<Baseline> result = ParseBaseline(content);
        QVERIFY2(result.ok() == taken, qPrintable(result.failure().why()));
    }

    // A "\u" escape of half a surrogate pair reads as U+FFFD, and the
    // escape after it still counts: JSON allows such strings.
    void surrogateEscapes_data()
    {
        QTest::addColumn<QByteArray>("escaped");
        QTest::addColumn<QByteArray>("path");
        // A full pair joins into one four-byte UTF-8 character; a lone half becomes EF BF BD, the
        // UTF-8 form of U+FFFD.
        QTest::newRow("a pair") << QByteArray("\\ud83d\\ude00") << QByteArray("\xF0\x9F\x98\x80");
        QTest::newRow("high, at the end") << QByteArray("\\ud83d") << QByteArray("\xEF\xBF\xBD");
        QTest::newRow("high, then another escape")
            << QByteArray("\\ud83d\\u1e00") << QByteArray("\xEF\xBF\xBD\xE1\xB8\x80");
        QTest::newRow("high, then a pair")
            << QByteArray("\\ud83d\\ud83d\\ude00") << QByteArray("\xEF\xBF\xBD\xF0\x9F\x98\x80");
        QTest::newRow("low alone") << QByteArray("\\ude00x") << QByteArray("\xEF\xBF\xBDx");
    }
    void surrogateEscapes()
    {
        QFETCH(QByteArray, escaped);
        QFETCH(QByteArray, path);
        const Result<Baseline> result
            = ParseBaseline("{\"profile\": {\"index\": 4}, \"availability\": 90, \"rows\": [{\"path\": \""
                            + escaped + "\", \"bytes\": 1, \"found\": true}], \"totals\": {}}");
        QVERIFY2(result.ok(), qPrintable(result.failure().why()));
        QCOMPARE(result->rows.at(0).path, path);
    }

    void increaseLimits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("value");
        using K = IncreaseLimit::Kind;
        // The kind is stored as an int because the column holds plain ints.
        const auto row = [](const char *t, bool valid, K kind, double value) {
            QTest::newRow(t) << QString::fromUtf8(t) << valid << int(kind) << value;
        };
        row("5%", true, K::Percent, 5);
        row("5 %", true, K::Percent, 5);
        row("2,5%", true, K::Percent, 2.5);
        row("2.5%", true, K::Percent, 2.5);
        row("0%", true, K::Percent, 0);
        // KB counts 1024 bytes, and the unit's case does not matter: 10 KB = 10240.
        row("10KB", true, K::Bytes, 10240);
        row("10 KB", true, K::Bytes, 10240);
        row("10 kb", true, K::Bytes, 10240);
        // Comma or point as decimal mark: 1.5 × 1048576 = 1572864, and 2 GB = 2 × 1073741824.
        row("1,5 MB", true, K::Bytes, 1572864);
        row("500 B", true, K::Bytes, 500);
        row("2 GB", true, K::Bytes, 2147483648.0);
        row("0:00:02", true, K::Seconds, 2);
        // h:mm:ss read as seconds: 1 h 30 min = 5400.
        row("1:30:00", true, K::Seconds, 5400);
        row("5", false, K::Percent, 0); // a number without its unit is ambiguous
        row("-5%", false, K::Percent, 0);
        row("5 Prozent", false, K::Percent, 0);
        // Only the listed units are taken; "KiB", a short "0:2" and 60 seconds in the seconds
        // field are all refused.
        row("10 KiB", false, K::Percent, 0);
        row("0:2", false, K::Percent, 0);
        row("0:00:60", false, K::Percent, 0);
        row("", false, K::Percent, 0);
    }

    void increaseLimits()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, kind);
        QFETCH(double, value);
        // For refused text the optional is empty; kind and value are compared only when it holds a
        // limit.
        const std::optional<IncreaseLimit> limit = ParseIncreaseLimit(text);
        QCOMPARE(limit.has_value(), valid);
        if (valid) {
            QCOMPARE(int(limit->kind), kind);
            QCOMPARE(limit->value, value);
        }
    }

    void increaseVerdicts_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<qint64>("oldBytes");
        QTest::addColumn<qint64>("newBytes");
        QTest::addColumn<float>("oldSeconds");
        QTest::addColumn<float>("newSeconds");
        QTest::addColumn<bool>("over");
        const auto row
            = [](const char *name, const char *limit, qint64 ob, qint64 nb, float os, float ns, bool over) {
                  QTest::newRow(name) << QString::fromUtf8(limit) << ob << nb << os << ns << over;
              };
        // The limit is inclusive: 5 % of 1000 is 50, so 1050 is allowed and 1051 is over; 2,5 %
        // gives 25, so 1026 is over.
        row("per cent, exactly the limit", "5%", 1000, 1050, 0, 0, false);
        row("per cent, above", "5%", 1000, 1051, 0, 0, true);
        row("per cent, fraction", "2,5%", 1000, 1026, 0, 0, true);
        row("per cent, smaller", "0%", 1000, 900, 0, 0, false);
        // From 0 bytes any growth exceeds a percent limit, while 0 to 0 does not.
        row("per cent, from nothing", "50%", 0, 1, 0, 0, true);
        row("per cent, nothing to nothing", "0%", 0, 0, 0, 0, false);
        // 10KB is 10240, so 110240 exactly meets the limit and 110241 exceeds it.
        row("bytes, exactly", "10KB", 100000, 110240, 0, 0, false);
        row("bytes, one more", "10KB", 100000, 110241, 0, 0, true);
        // Whole seconds as the labels show them: 20.4 s shows 0:00:20, 22.5 s 0:00:22 (halves to even).
        row("time, shown +2", "0:00:02", 0, 0, 20.4f, 22.5f, false);
        row("time, shown +3", "0:00:02", 0, 0, 20.4f, 22.6f, true);
        // A shorter time is never over, even with a zero limit.
        row("time, shorter", "0:00:00", 0, 0, 30.0f, 10.0f, false);
    }

    void increaseVerdicts()
    {
        QFETCH(QString, limit);
        QFETCH(qint64, oldBytes);
        QFETCH(qint64, newBytes);
        QFETCH(float, oldSeconds);
        QFETCH(float, newSeconds);
        QFETCH(bool, over);
        // Only the four totals are set; the verdict is judged from them.
        Comparison c;
        c.oldBytes = oldBytes;
        c.newBytes = newBytes;
        c.oldSeconds = oldSeconds;
        c.newSeconds = newSeconds;
        // Dereferenced unchecked; each limit text in the table has a form the increaseLimits rows
        // accept.
        QCOMPARE(ExceedsIncrease(*ParseIncreaseLimit(limit), c), over);
    }
};

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestBaseline)
#include "tst_baseline.moc"
