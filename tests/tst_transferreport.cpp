/*
 * Runs the report tool against a small fixture site in a temporary folder and reads its text, CSV,
 * JSON and Markdown output back to check the figures over the wire. initTestCase writes the site
 * once and keeps the page, picture and script bytes as fields, so each case can compute the sizes
 * it expects from the fixture's reference compressors. Cases that need other content create their
 * own folders or a budget file beside the site in the same temporary folder, so the site's own
 * report does not change between cases. Data-driven cases put their options in front of the site
 * path, and most compare a modelled report with the plain one to show that only the asked-for
 * parts differ.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include "csvreader.h"
#include "model/wire/loadsimulation.h"
#include "report/report.h"
#include "reportrun.h"
#include "transferfixtures.h"

// QTest data columns need these types registered as metatypes before addColumn can hold them.
Q_DECLARE_METATYPE(HttpVersion)
Q_DECLARE_METATYPE(Compression)

namespace {

// Returns an empty object when the bytes are not valid JSON, so later lookups yield undefined
// values and the comparisons fail instead of reading a half-parsed document.
QJsonObject jsonOf(const QByteArray &out)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(out, &error);
    return error.error == QJsonParseError::NoError ? document.object() : QJsonObject();
}

// Bytes per second that the cases use for the report's default connection. budgetFollowsTheModel
// checks that the raw site takes between 8.5 and 9.5 seconds at this rate, and the budget rows
// depend on that.
constexpr double kWorkedRate = 4764.375; // profile 4, "Modem 56 kBit", at 90 %

} // namespace

// The report's options for the figures over the wire: read back by the
// CSV and JSON parsers, against the compression libraries' sizes and the
// request model's worked figures, the budget by the model, and the
// report without them as it always was.
class TestTransferReport : public QObject
{
    Q_OBJECT

private:
    // Holds the site and every other folder or file the cases create; it is removed when the test
    // object goes.
    QTemporaryDir dir;
    // The exact bytes written into the site, kept so the expected sizes can be computed without
    // reading the files back.
    QByteArray html, png, noise;
    QString site;
    // The site path in the file system's encoding, as the tool takes it on its command line.
    QByteArray sitePath;

    // A failed QVERIFY here returns from this helper alone, so the caller carries on with the
    // failure already recorded.
    void write(const QString &name, const QByteArray &data)
    {
        QFile file(QDir(site).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(data), data.size());
    }
    // Expected sent bytes for the site: the page at the fixture's reference size for the encoding,
    // the picture and the script at their own length, as compressedSizes expects of their rows.
    // The empty stylesheet adds nothing.
    int64_t sent(ContentEncoding encoding) const
    {
        return reference(encoding, html) + png.size() + noise.size();
    }

private Q_SLOTS:
    // A page that compresses, a picture that travels as it is, a script
    // where compressing saves nothing, an empty file and a folder.
    void initTestCase()
    {
        // Without a valid temporary folder every later path would point to a folder that does not
        // exist.
        QVERIFY(dir.isValid());
        site = dir.filePath(QStringLiteral("seite"));
        // mkpath creates "seite" and its "bilder" subfolder in one call; logo.png goes into the
        // subfolder, which gives the report a folder row.
        QVERIFY(QDir().mkpath(site + QStringLiteral("/bilder")));
        html = page(400);
        png = pngBytes();
        // Bytes that no encoding makes smaller, so their row keeps the raw length in every
        // compressed column.
        noise = randomBytes(6000, 11);
        write(QStringLiteral("index.html"), html);
        write(QStringLiteral("bilder/logo.png"), png);
        write(QStringLiteral("zufall.js"), noise);
        // An empty file still counts as one request in modelledTotals, where the total is four:
        // page, picture, script and this file.
        write(QStringLiteral("leer.css"), QByteArray());
        // Encoded once here and reused by every case.
        sitePath = QFile::encodeName(site);
    }

    // "raw" and "main" are the defaults: the report they give is today's,
    // byte for byte, in every form.
    void defaultsAreTodaysReport_data()
    {
        QTest::addColumn<QList<QByteArray>>("format");
        QTest::newRow("text") << QList<QByteArray>{};
        QTest::newRow("csv") << QList<QByteArray>{"--format", "csv"};
        QTest::newRow("json") << QList<QByteArray>{"--format", "json"};
        QTest::newRow("all profiles") << QList<QByteArray>{"--all-profiles"};
    }
    void defaultsAreTodaysReport()
    {
        QFETCH(QList<QByteArray>, format);
        // The plain run and the run that names the defaults must give byte-identical output for
        // each format row.
        const Report plain = report(format + QList<QByteArray>{sitePath});
        const Report named
            = report(format + QList<QByteArray>{"--encoding", "raw", "--connections", "main", sitePath});
        QCOMPARE(plain.status, kReportOk);
        QCOMPARE(named.status, kReportOk);
        QCOMPARE(named.out, plain.out);
        // Modelled reports print a "Modell" line (see modelledTotals), so its absence shows that
        // the defaults add no model.
        QVERIFY(!plain.out.contains("Modell"));
    }

    // --compressed adds three cells and whether they are estimates at the
    // end of each CSV row, and the same keys to each JSON row; everything
    // else stays as it was.
    void compressedSizes()
    {
        // The plain CSV is the baseline: every original cell must come back unchanged in the same
        // row.
        const Report plainCsv = report({"--format", "csv", sitePath});
        const Report csv = report({"--compressed", "--format", "csv", sitePath});
        QCOMPARE(csv.status, kReportOk);
        const std::optional<QList<QStringList>> before = ParseCsv(plainCsv.out);
        const std::optional<QList<QStringList>> after = ParseCsv(csv.out);
        QVERIFY(before && after);
        QCOMPARE(after->size(), before->size());
        // The width of the plain header; the compressed report must add exactly four columns after
        // it.
        const qsizetype columns = before->first().size();
        QCOMPARE(after->first().mid(columns),
                 QStringList({"gzipBytes", "brotliBytes", "zstdBytes", QString::fromUtf8("Geschätzt")}));
        // Picks the three cells before the last one, which are gzip, Brotli and zstd; the last
        // cell is the estimate flag. With 10 plain columns a record has 14 cells, and this reads
        // cells 10 to 12.
        const auto numbers = [](const QStringList &record) {
            QList<qint64> n;
            for (const QString &cell : record.mid(record.size() - 4, 3))
                n.append(cell.toLongLong());
            return n;
        };
        bool sawHtml = false, sawPng = false, sawNoise = false;
        for (qsizetype i = 0; i < after->size(); ++i) {
            const QStringList &record = after->at(i);
            QCOMPARE(record.size(), columns + 4);
            QCOMPARE(record.mid(0, columns), before->at(i));
            // Row 0 is the header, whose last cell is the column name, not a flag. No site file
            // reaches the sampling threshold, so each data row reads "nein".
            if (i > 0)
                QCOMPARE(record.last(), QStringLiteral("nein"));
            const QString &path = record.first();
            if (path.endsWith(QStringLiteral("index.html"))) {
                sawHtml = true;
                QCOMPARE(numbers(record),
                         QList<qint64>({gzipReference(html), brotliReference(html), zstdReference(html)}));
            } else if (path.endsWith(QStringLiteral("logo.png"))) {
                sawPng = true;
                QCOMPARE(numbers(record), QList<qint64>({png.size(), png.size(), png.size()}));
            } else if (path.endsWith(QStringLiteral("zufall.js"))) {
                sawNoise = true;
                QCOMPARE(numbers(record), QList<qint64>({noise.size(), noise.size(), noise.size()}));
            } else if (path.isEmpty() && i > 0) { // the totals
                QCOMPARE(numbers(record),
                         QList<qint64>({sent(ContentEncoding::Gzip), sent(ContentEncoding::Brotli),
                                        sent(ContentEncoding::Zstd)}));
            }
        }
        // Each file row must have been seen; otherwise a renamed or missing row would pass
        // silently.
        QVERIFY(sawHtml && sawPng && sawNoise);

        const QJsonObject plainJson = jsonOf(report({"--format", "json", sitePath}).out);
        const QJsonObject json = jsonOf(report({"--compressed", "--format", "json", sitePath}).out);
        const QJsonArray plainRows = plainJson.value("rows").toArray();
        const QJsonArray rows = json.value("rows").toArray();
        QCOMPARE(rows.size(), plainRows.size());
        const QStringList keys = {"gzipBytes", "brotliBytes", "zstdBytes"};
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QJsonObject row = rows.at(i).toObject();
            if (row.value("path").toString().endsWith(QStringLiteral("index.html")))
                QCOMPARE(row.value("brotliBytes").toInteger(), brotliReference(html));
            for (const QString &key : keys) {
                // Each key must be present as a number; it is then removed so that the rest of the
                // row can be compared with the plain row.
                QVERIFY2(row.value(key).isDouble(), qPrintable(key));
                row.remove(key);
            }
            // take removes the flag and returns it; a row without it returns undefined and fails
            // this comparison.
            QCOMPARE(row.take("estimated"), QJsonValue(false));
            // After the added keys are removed, the row must equal the plain report's row exactly,
            // so nothing else changed.
            QCOMPARE(row, plainRows.at(i).toObject());
        }
        // Totals follow the same rule as the rows: the three sums, an estimate flag that is false,
        // and otherwise the plain totals.
        QJsonObject totals = json.value("totals").toObject();
        QCOMPARE(totals.value("zstdBytes").toInteger(), sent(ContentEncoding::Zstd));
        for (const QString &key : keys)
            totals.remove(key);
        QCOMPARE(totals.take("estimated"), QJsonValue(false));
        QCOMPARE(totals, plainJson.value("totals").toObject());
    }

    // A file over 64 MiB is estimated from samples: each form marks its
    // row and the totals as estimates, and an exact row as none.
    void estimatesAreMarked_data()
    {
        QTest::addColumn<QList<QByteArray>>("options");
        QTest::newRow("gzip, CSV") << QList<QByteArray>{"--encoding", "gzip", "--format", "csv"};
        QTest::newRow("gzip, JSON") << QList<QByteArray>{"--encoding", "gzip", "--format", "json"};
        QTest::newRow("compressed, CSV") << QList<QByteArray>{"--compressed", "--format", "csv"};
        QTest::newRow("compressed, JSON") << QList<QByteArray>{"--compressed", "--format", "json"};
        QTest::newRow("compressed with round trips, CSV")
            << QList<QByteArray>{"--compressed", "--rtt", "100", "--format", "csv"};
        QTest::newRow("compressed with round trips, JSON")
            << QList<QByteArray>{"--compressed", "--rtt", "100", "--format", "json"};
    }
    void estimatesAreMarked()
    {
        QFETCH(QList<QByteArray>, options);
        // The folder is shared by all six data rows and is built only on the first one.
        const QString folder = dir.filePath(QStringLiteral("gross"));
        if (!QFile::exists(folder)) {
            QVERIFY(QDir().mkpath(folder));
            QFile big(folder + QStringLiteral("/gross.html"));
            QVERIFY(big.open(QIODevice::WriteOnly));
            big.write(html);
            // Resizing past the written page pads the file with zero bytes up to 64 MiB plus one,
            // that is 67,108,865 bytes.
            QVERIFY(big.resize((qint64(64) << 20) + 1)); // sparse: no disk, and over the limit by a byte
            QFile small(folder + QStringLiteral("/klein.html"));
            QVERIFY(small.open(QIODevice::WriteOnly));
            // A copy of the page, far below the threshold, gives the one row that must be marked
            // exact.
            small.write(html);
        }
        const Report r = report(options + QList<QByteArray>{QFile::encodeName(folder)});
        QCOMPARE(r.status, kReportOk);
        // By file name ("" for the totals): whether its figures are estimates.
        QMap<QString, bool> estimated;
        if (options.contains("csv")) {
            const std::optional<QList<QStringList>> csv = ParseCsv(r.out);
            // Header, the two file rows and the totals: four records.
            QVERIFY(csv && csv->size() == 4);
            const qsizetype column = csv->first().indexOf(QString::fromUtf8("Geschätzt"));
            QVERIFY(column > 0);
            for (const QStringList &record : csv->mid(1)) {
                QVERIFY(record.at(column) == QStringLiteral("ja")
                        || record.at(column) == QStringLiteral("nein"));
                // Keyed by the last path segment; the totals row's empty path gives the empty key
                // the expected map uses.
                estimated.insert(record.first().section(QLatin1Char('/'), -1),
                                 record.at(column) == QStringLiteral("ja"));
            }
        } else {
            const QJsonObject json = jsonOf(r.out);
            for (const QJsonValue row : json.value("rows").toArray()) {
                const QJsonObject object = row.toObject();
                QVERIFY(object.value("estimated").isBool());
                estimated.insert(object.value("path").toString().section(QLatin1Char('/'), -1),
                                 object.value("estimated").toBool());
                if (options.contains("--compressed")
                    && object.value("path").toString().endsWith("gross.html"))
                    QVERIFY(object.value("gzipBytes").toInteger() < (qint64(1) << 20));
            }
            QVERIFY(json.value("totals").toObject().value("estimated").isBool());
            estimated.insert(QString(), json.value("totals").toObject().value("estimated").toBool());
        }
        // QMap equality also needs exactly these three keys, so an extra or missing row fails as
        // well.
        const QMap<QString, bool> expected{{QString(), true}, {"gross.html", true}, {"klein.html", false}};
        QCOMPARE(estimated, expected);
    }

    // The model's totals: four requests (a folder is none), the bytes sent,
    // and with round trips the load simulation of those requests in the
    // list's order at the rate the availability leaves.
    void modelledTotals_data()
    {
        QTest::addColumn<QList<QByteArray>>("options");
        QTest::addColumn<ContentEncoding>("encoding");
        QTest::addColumn<double>("bytesPerSecond");
        // Seconds, not milliseconds: 150 ms on the command line is 0.150 here.
        QTest::addColumn<double>("rtt"); // 0: no round trips
        QTest::addColumn<HttpVersion>("http");
        QTest::newRow("Brotli, 150 ms, HTTP/2")
            << QList<QByteArray>{"--encoding", "br", "--rtt", "150", "--http", "2"} << ContentEncoding::Brotli
            << kWorkedRate << 0.150 << HttpVersion::Http2;
        QTest::newRow("gzip, 40 ms, HTTP/1.1")
            << QList<QByteArray>{"--encoding", "gzip", "--rtt", "40", "--http", "1.1"}
            << ContentEncoding::Gzip << kWorkedRate << 0.040 << HttpVersion::Http11;
        // LTE: 12,000 kbit/s of 1000 bit, 70 ms of its own.
        QTest::newRow("zstd, LTE, its own round trip, HTTP/3")
            << QList<QByteArray>{"--encoding", "zstd",  "--connections", "today",  "--profile",
                                 "LTE",        "--rtt", "profile",       "--http", "3"}
            << ContentEncoding::Zstd << 12000.0 * 1000 / 8 * 0.9 << 0.070 << HttpVersion::Http3;
        // Today's default profile is Lighthouse's "Slow 4G"; no round trips.
        QTest::newRow("raw, today's default, no round trips")
            << QList<QByteArray>{"--connections", "today"} << ContentEncoding::Raw << 1638.4 * 1000 / 8 * 0.9
            << 0.0 << HttpVersion::Http2;
    }
    void modelledTotals()
    {
        QFETCH(QList<QByteArray>, options);
        QFETCH(ContentEncoding, encoding);
        QFETCH(double, bytesPerSecond);
        QFETCH(double, rtt);
        QFETCH(HttpVersion, http);
        // Sorting by name fixes the row order, which is also the order the load simulation takes
        // the requests in.
        const Report r = report(options + QList<QByteArray>{"--format", "json", "--sort", "name", sitePath});
        QCOMPARE(r.status, kReportOk);
        const QJsonObject json = jsonOf(r.out);
        const QJsonObject totals = json.value("totals").toObject();
        // With raw encoding the sent bytes are the raw sum; otherwise the page counts at its
        // reference compressed size.
        const int64_t bytes
            = encoding == ContentEncoding::Raw ? html.size() + png.size() + noise.size() : sent(encoding);
        QCOMPARE(totals.value("sentBytes").toInteger(), bytes);
        // "bytes" is always the raw sum, whatever the encoding.
        QCOMPARE(totals.value("bytes").toInteger(), qint64(html.size() + png.size() + noise.size()));
        const QJsonObject transferInfo = json.value("transfer").toObject();
        QCOMPARE(transferInfo.value("requests").toInteger(), qint64(4));
        // Without round trips the time is the bytes divided by the rate; for the raw default that
        // is the site's total size over 184,320 bytes per second.
        double expected = double(bytes) / bytesPerSecond;
        if (rtt > 0.0) {
            // The files in the list's order (by name), the folder no request.
            std::vector<int64_t> bodies;
            for (const QJsonValue row : json.value("rows").toArray()) {
                const QString path = row.toObject().value("path").toString();
                // The folder row is skipped; the empty stylesheet stays in as a request with a
                // body of 0 bytes, which makes four bodies.
                if (!path.endsWith(QStringLiteral("bilder")) && !path.endsWith(QStringLiteral("bilder/")))
                    bodies.push_back(row.toObject().value("sentBytes").toInteger());
            }
            QCOMPARE(bodies.size(), size_t(4));
            expected = LoadSeconds(bodies, 0, 0, LoadLink{bytesPerSecond, rtt}, http);
            QCOMPARE(transferInfo.value("wireBytes").toInteger(), qint64(PageWireBytes(bodies, http)));
            // The round-trip share is the modelled total minus the pure transfer time, compared to
            // within 1e-9 seconds.
            QVERIFY(qAbs(transferInfo.value("roundTripSeconds").toDouble()
                         - (expected - double(bytes) / bytesPerSecond))
                    < 1e-9);
        }
        // On failure both values are printed with 17 significant digits, enough to show a
        // difference at this tolerance.
        QVERIFY2(qAbs(totals.value("seconds").toDouble() - expected) < 1e-9,
                 qPrintable(QString::number(totals.value("seconds").toDouble(), 'g', 17)
                            + QStringLiteral(" ≠ ") + QString::number(expected, 'g', 17)));

        // The text report says it is a model, and the CSV reads back with
        // the same total.
        const Report text = report(options + QList<QByteArray>{sitePath});
        QVERIFY(text.out.contains("Modell, keine Messung: "));
        const std::optional<QList<QStringList>> csv
            = ParseCsv(report(options + QList<QByteArray>{"--format", "csv", sitePath}).out);
        QVERIFY(csv);
        // The last CSV record is the totals row, recognised by its empty first cell.
        QCOMPARE(csv->last().first(), QString());
        // The totals row must carry the same formatted time as the JSON totals.
        QCOMPARE(csv->last().contains(totals.value("time").toString()), true);

        // The rows' seconds are transfer time alone; with round trips the
        // totals line says what the model adds to them, so they add up.
        const QStringList &header = csv->first();
        const qsizetype seconds = header.indexOf(QStringLiteral("Sekunden"));
        // This column appears only with round trips; its header text must match exactly, or
        // indexOf returns -1.
        const qsizetype added
            = header.indexOf(QStringLiteral("Umlaufzeiten, Verbindungsaufbau und Langsamstart (Sekunden)"));
        QVERIFY(seconds > 0);
        QCOMPARE(added >= 0, rtt > 0.0);
        double sum = 0.0;
        // The file rows lie between the header and the totals; with round trips their added cell
        // stays empty, because only the totals row carries the model's share.
        for (const QStringList &record : csv->mid(1, csv->size() - 2)) {
            sum += record.at(seconds).toDouble();
            if (added >= 0)
                QCOMPARE(record.at(added), QString());
        }
        if (added >= 0)
            sum += csv->last().at(added).toDouble();
        const double total = csv->last().at(seconds).toDouble();
        // A relative tolerance, since the totals differ by orders of magnitude between the LTE and
        // modem rows.
        QVERIFY2(qAbs(sum - total) < 1e-9 * total, qPrintable(QStringLiteral("%1 ≠ %2").arg(sum).arg(total)));
    }

    // A server compressing on the fly sends its level's bytes, in each form,
    // and says so in the model line and the JSON; --server static is the
    // report without it.
    void serverOnTheFly_data()
    {
        QTest::addColumn<QList<QByteArray>>("options");
        // A level of 0 marks a static server, which sends precompressed bytes.
        QTest::addColumn<Compression>("sent");
        QTest::newRow("gzip, nginx's default")
            << QList<QByteArray>{"--encoding", "gzip", "--server", "dynamic"}
            << Compression{ContentEncoding::Gzip, 1};
        QTest::newRow("gzip 6") << QList<QByteArray>{"--encoding", "gzip",    "--server",
                                                     "dynamic",    "--level", "6"}
                                << Compression{ContentEncoding::Gzip, 6};
        QTest::newRow("Brotli 5, with round trips")
            << QList<QByteArray>{"--encoding", "br", "--server", "dynamic", "--level", "5", "--rtt", "100"}
            << Compression{ContentEncoding::Brotli, 5};
        QTest::newRow("zstd, static") << QList<QByteArray>{"--encoding", "zstd", "--server", "static"}
                                      << Compression{ContentEncoding::Zstd, 0};
    }
    void serverOnTheFly()
    {
        QFETCH(QList<QByteArray>, options);
        QFETCH(Compression, sent);
        // The page counts at the level the server compresses on the fly; the picture and the
        // script at their own length.
        const int64_t bytes = reference(sent, html) + png.size() + noise.size();
        const Report json = report(options + QList<QByteArray>{"--format", "json", sitePath});
        QCOMPARE(json.status, kReportOk);
        const QJsonObject object = jsonOf(json.out);
        QCOMPARE(object.value("totals").toObject().value("sentBytes").toInteger(), bytes);
        const QJsonObject transferInfo = object.value("transfer").toObject();
        const QString name = EncodingDisplayName(sent.encoding);
        // For Brotli at level 5 this gives "Brotli Stufe 5 beim Senden, "; a static server gives
        // just the name and a comma.
        const QString model = sent.level == 0
                                  ? name + QStringLiteral(", ")
                                  : name + QStringLiteral(" Stufe %1 beim Senden, ").arg(sent.level);
        QVERIFY2(transferInfo.value("model").toString().startsWith(model),
                 qPrintable(transferInfo.value("model").toString()));
        // An absent key reads as an empty string, so static reports must leave "server" out or
        // empty.
        QCOMPARE(transferInfo.value("server").toString(),
                 sent.level == 0 ? QString() : QStringLiteral("dynamic"));
        // An absent key reads as 0, which matches a level of 0 for the static row.
        QCOMPARE(transferInfo.value("level").toInt(), sent.level);

        const Report text = report(options + QList<QByteArray>{sitePath});
        QVERIFY2(QString::fromUtf8(text.out).contains(QStringLiteral("Modell, keine Messung: ") + model),
                 text.out.constData());
        const Report markdown = report(options + QList<QByteArray>{"--format", "markdown", sitePath});
        QVERIFY2(QString::fromUtf8(markdown.out).contains(model), markdown.out.constData());
        const std::optional<QList<QStringList>> csv
            = ParseCsv(report(options + QList<QByteArray>{"--format", "csv", sitePath}).out);
        QVERIFY(csv);
        // The CSV totals row must hold the same sent bytes as the JSON.
        QVERIFY(csv->last().contains(QString::number(bytes)));
        if (sent.level == 0) {
            // The first two options are "--encoding zstd" alone, so "--server static" must give
            // byte-identical JSON to leaving it out.
            const Report plain = report(options.mid(0, 2) + QList<QByteArray>{"--format", "json", sitePath});
            QCOMPARE(json.out, plain.out);
        }
    }

    // Precompressed siblings are what a static server sends; one that
    // compresses on the fly compresses their file itself, and still nobody
    // requests the siblings.
    void siblingsOnlyForAStaticServer()
    {
        const QString folder = dir.filePath(QStringLiteral("vorab"));
        QVERIFY(QDir().mkpath(folder));
        const QByteArray js = prose(30000, 23);
        // Random bytes of a fixed length: the static server's figure is this file's length,
        // whatever it holds.
        const QByteArray gz = randomBytes(777, 3); // its length is what counts
        for (const auto &[name, data] : {std::pair{"app.js", js}, std::pair{"app.js.gz", gz}}) {
            QFile file(QDir(folder).filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(data), data.size());
        }
        const QByteArray path = QFile::encodeName(folder);
        // Returns the sent bytes and the request count of the folder's JSON totals.
        const auto sentOf = [&](const QList<QByteArray> &options) {
            const QJsonObject json
                = jsonOf(report(options + QList<QByteArray>{"--format", "json", path}).out);
            return std::pair{json.value("totals").toObject().value("sentBytes").toInteger(),
                             json.value("transfer").toObject().value("requests").toInteger()};
        };
        // A static server sends the sibling's 777 bytes for app.js, and the sibling is not a
        // request of its own.
        QCOMPARE(sentOf({"--encoding", "gzip"}), std::pair(qint64(gz.size()), qint64(1)));
        // On the fly, gzip without --level compresses at level 1, as in serverOnTheFly's first
        // row; the sibling is still not requested.
        QCOMPARE(sentOf({"--encoding", "gzip", "--server", "dynamic"}),
                 std::pair(qint64(gzipReference(js, 1)), qint64(1)));
    }

    // --budget follows the chosen model: round trips can break a budget
    // the raw figures keep, and compression can keep one they break.
    void budgetFollowsTheModel_data()
    {
        QTest::addColumn<QList<QByteArray>>("options");
        QTest::addColumn<int>("status");
        // The site's raw time at "Modem 56 kBit" is about 9 s.
        QTest::newRow("raw over") << QList<QByteArray>{"--budget", "0:00:08"} << kReportOverBudget;
        QTest::newRow("gzip under") << QList<QByteArray>{"--budget", "0:00:08", "--encoding", "gzip"}
                                    << kReportOk;
        QTest::newRow("raw under") << QList<QByteArray>{"--budget", "0:00:10"} << kReportOk;
        QTest::newRow("gzip under, in hundredths")
            << QList<QByteArray>{"--budget", "0:00:07,50", "--encoding", "gzip"} << kReportOk;
        QTest::newRow("gzip over, in hundredths")
            << QList<QByteArray>{"--budget", "0:00:00,50", "--encoding", "gzip"} << kReportOverBudget;
        // With 1000 ms round trips over HTTP/1.1, the model pushes the roughly 9 s past the 10 s
        // that the raw figures keep.
        QTest::newRow("round trips over")
            << QList<QByteArray>{"--budget", "0:00:10", "--rtt", "1000", "--http", "1.1"}
            << kReportOverBudget;
    }
    void budgetFollowsTheModel()
    {
        QFETCH(QList<QByteArray>, options);
        QFETCH(int, status);
        // Guards the assumption the rows rely on; if the fixture's sizes change, this fails first
        // with the actual time.
        const double rawSeconds = double(html.size() + png.size() + noise.size()) / kWorkedRate;
        QVERIFY2(rawSeconds > 8.5 && rawSeconds < 9.5, qPrintable(QString::number(rawSeconds)));
        QVERIFY(double(sent(ContentEncoding::Gzip)) / kWorkedRate < 7.5);
        const Report r = report(options + QList<QByteArray>{sitePath});
        QCOMPARE(r.status, status);
        // The over-budget message goes to the error output and appears only when the status says
        // so.
        QCOMPARE(QString::fromUtf8(r.err).contains(QStringLiteral("überschreitet das Zeitbudget")),
                 status == kReportOverBudget);
        if (options.contains("--rtt"))
            QVERIFY(
                QString::fromUtf8(r.err).contains(QStringLiteral("mit Umlaufzeiten (1000 ms, HTTP/1.1)")));
    }

    // A budget file's "encoding" counts each file as the server sends it:
    // the page compressed, the picture as it is.
    void budgetFileCountsWhatTheServerSends_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<int64_t>("counted");
        QTest::addColumn<int>("status");
        // One byte under the page's raw size, so the raw page exceeds it and a smaller compressed
        // page fits.
        const QByteArray underRaw = QByteArray::number(html.size() - 1);
        QTest::newRow("page raw") << "{\"path\": \"*.html\", \"maxBytes\": " + underRaw + "}"
                                  << int64_t(html.size()) << kReportOverBudget;
        QTest::newRow("page in Brotli")
            << "{\"path\": \"*.html\", \"maxBytes\": " + underRaw + ", \"encoding\": \"br\"}"
            << reference(ContentEncoding::Brotli, html) << kReportOk;
        // The picture travels as it is under gzip, so it is counted at its raw size and exceeds a
        // limit one byte under it.
        QTest::newRow("picture in gzip")
            << "{\"path\": \"bilder/\", \"maxBytes\": " + QByteArray::number(png.size() - 1)
                   + ", \"encoding\": \"gzip\"}"
            << int64_t(png.size()) << kReportOverBudget;
        // A limit of 1 byte fails for any site; the row checks the counted total, which is the
        // whole site as zstd sends it.
        QTest::newRow("everything in zstd")
            << QByteArray("{\"path\": \"**\", \"maxBytes\": 1, \"encoding\": \"zstd\"}")
            << sent(ContentEncoding::Zstd) << kReportOverBudget;
    }
    void budgetFileCountsWhatTheServerSends()
    {
        QFETCH(QByteArray, entry);
        QFETCH(int64_t, counted);
        QFETCH(int, status);
        // Written beside the site, not inside it, so the budget file is not itself part of the
        // report. Truncate lets each row replace the previous entry.
        QFile file(dir.filePath(QStringLiteral("budgets.json")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The tool reads a list of entries, so the single entry goes inside an array.
        file.write("[" + entry + "]");
        file.close();
        const Report r = report({"--budget-file", QFile::encodeName(file.fileName()), sitePath});
        QCOMPARE(r.status, status);
        const QString out = QString::fromUtf8(r.out);
        // The report names the bytes it counted for the entry, which shows whether the server's
        // encoding was applied.
        QVERIFY2(out.contains(QStringLiteral("(%1 Bytes), erlaubt").arg(counted)), qPrintable(out));
        if (entry.contains("\"br\""))
            QVERIFY(out.contains(QStringLiteral("(mit Brotli)")));
    }

    void usageErrors_data()
    {
        QTest::addColumn<QList<QByteArray>>("options");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown encoding")
            << QList<QByteArray>{"--encoding", "deflate"} << QStringLiteral("Unbekannte Kodierung 'deflate'");
        QTest::newRow("round trip 0 ms")
            << QList<QByteArray>{"--rtt", "0"} << QStringLiteral("ganze Zahl von 1 bis 3000");
        QTest::newRow("round trip in seconds")
            << QList<QByteArray>{"--rtt", "0.15"} << QStringLiteral("ganze Zahl von 1 bis 3000");
        QTest::newRow("own round trips of the eleven")
            << QList<QByteArray>{"--rtt", "profile"} << QStringLiteral("nur mit --connections today");
        QTest::newRow("HTTP/1.0") << QList<QByteArray>{"--rtt", "100", "--http", "1.0"}
                                  << QStringLiteral("Unbekannte HTTP-Version '1.0'");
        QTest::newRow("HTTP without round trips")
            << QList<QByteArray>{"--http", "2"} << QStringLiteral("--http gilt nur mit --rtt");
        QTest::newRow("unknown connections")
            << QList<QByteArray>{"--connections", "tomorrow"} << QStringLiteral("Unbekannte Verbindungen");
        QTest::newRow("today's seventh") << QList<QByteArray>{"--connections", "today", "--profile", "7"}
                                         << QStringLiteral("Unbekannte Verbindung '7'");
        QTest::newRow("an eleven's name among today's")
            << QList<QByteArray>{"--connections", "today", "--profile", "ISDN"}
            << QStringLiteral("Unbekannte Verbindung 'ISDN'");
        QTest::newRow("compressed profiles") << QList<QByteArray>{"--compressed", "--all-profiles"}
                                             << QStringLiteral("--compressed gilt für die Zeilen");
        QTest::newRow("unknown server") << QList<QByteArray>{"--encoding", "gzip", "--server", "cdn"}
                                        << QStringLiteral("Unbekannte Art 'cdn' für --server");
        QTest::newRow("raw on the fly") << QList<QByteArray>{"--server", "dynamic"}
                                        << QStringLiteral("--server dynamic gilt nur mit --encoding");
        QTest::newRow("level of a static server") << QList<QByteArray>{"--encoding", "gzip", "--level", "6"}
                                                  << QStringLiteral("--level gilt nur mit --server dynamic");
        // Only the levels that a server uses on the fly are accepted, here 1 and 6 for gzip.
        QTest::newRow("gzip 9 on the fly")
            << QList<QByteArray>{"--encoding", "gzip", "--server", "dynamic", "--level", "9"}
            << QStringLiteral("Unbekannte Stufe '9' für gzip: erlaubt sind 1 und 6.");
        QTest::newRow("zstd 19 on the fly")
            << QList<QByteArray>{"--encoding", "zstd", "--server", "dynamic", "--level", "19"}
            << QStringLiteral("Unbekannte Stufe '19' für zstd: erlaubt ist 3.");
        QTest::newRow("level as a word")
            << QList<QByteArray>{"--encoding", "br", "--server", "dynamic", "--level", "vier"}
            << QStringLiteral("Unbekannte Stufe 'vier' für Brotli: erlaubt sind 4 und 5.");
        QTest::newRow("a page on the fly")
            << QList<QByteArray>{"--encoding", "gzip", "--server", "dynamic", "--page", "index.html"}
            << QStringLiteral("--server dynamic gilt nur für die Zeilen");
    }
    void usageErrors()
    {
        QFETCH(QList<QByteArray>, options);
        QFETCH(QString, message);
        const Report r = report(options + QList<QByteArray>{sitePath});
        QCOMPARE(r.status, kReportUsageError);
        // A usage error writes nothing to the normal output, only the message to the error output.
        QVERIFY(r.out.isEmpty());
        QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    }
};

// Builds main with a core application and no GUI, which is enough for the report and its files.
QTEST_GUILESS_MAIN(TestTransferReport)
#include "tst_transferreport.moc"
