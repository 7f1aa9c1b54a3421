/*
 * Checks the wire model: hand-built or worker-produced TransferSizes are paired with RowFacts
 * through WireRowOf into WireRow values, and those rows are summed in WireTotals. The tests then
 * read the byte sums, request counts, German size and duration texts, and load times from those
 * rows and totals. Data-driven slots pair a `_data` function that declares columns and rows with a
 * body that fetches them, and QTEST compares against the column of the same name. In the
 * precompressed test, ApplyPrecompressed has to run on the finished rows before they are added to
 * the totals.
 */
#include <QTemporaryDir>
#include <QTest>

#include "model/files/filesystem.h"
#include "model/wire/loadsimulation.h"
#include "model/wire/precompressed.h"
#include "model/wire/todayprofiles.h"
#include "model/wire/transfersizecache.h"
#include "model/wire/transfersizequeue.h"
#include "model/wire/wirechoice.h"
#include "model/wire/wiretotals.h"

// Registers ContentEncoding as a metatype so it can be used as a QTest column type in addColumn
// and QFETCH.
Q_DECLARE_METATYPE(ContentEncoding)

namespace {

// Builds a finished text entry whose first slot is the raw length and whose second is the gzip
// figure, as the rows below expect. The last two slots stay kUnknown, so a Brotli row built from
// it falls back to the raw length.
TransferSizes known(int64_t length, int64_t gzip, bool estimated = false)
{
    TransferSizes sizes;
    sizes.length = length;
    sizes.bytes = {length, gzip, TransferSizes::kUnknown, TransferSizes::kUnknown};
    sizes.kind = ContentKind::Text;
    sizes.estimated = estimated;
    return sizes;
}

} // namespace

// What one row and a selection cost over the wire while the workers are
// still at it and once they are done, and the model's times and texts.
class TestWireTotals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A figure not worked out yet is never less than the final one.
    void rows_data()
    {
        QTest::addColumn<qint64>("length");
        // Found rows get the length and a fixed modification stamp. Missing rows get length 0 and
        // RowFacts::kMissing.
        QTest::addColumn<int>("state"); // 0 found, 1 missing
        // 0 nothing, 1 gzip known, 2 folder, 3 unreadable, 4 estimated,
        // 5 figures of a replaced file (19 MB where the pass found 5000
        // bytes), 6 a file that kept changing while it was read
        QTest::addColumn<int>("cached");
        QTest::addColumn<ContentEncoding>("encoding");
        // Decides whether an unseen 0-byte entry still counts as a request: with round trips it
        // might be a folder, so the row is not final.
        QTest::addColumn<bool>("roundTrips");
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<bool>("request");
        QTest::addColumn<bool>("final");
        QTest::addColumn<bool>("estimated");

        const auto raw = ContentEncoding::Raw;
        const auto gzip = ContentEncoding::Gzip;
        const auto brotli = ContentEncoding::Brotli;
        // Raw needs no cached sizes: sent is the 5000-byte length and already final.
        QTest::newRow("unkomprimiert needs no worker")
            << qint64(5000) << 0 << 0 << raw << true << qint64(5000) << true << true << false;
        // No worker result yet, so the 5000 raw bytes stand as an upper bound rather than the
        // final figure.
        QTest::newRow("gzip not yet: the raw length, not final")
            << qint64(5000) << 0 << 0 << gzip << false << qint64(5000) << true << false << false;
        // known(5000, 1200) supplies the gzip slot, so 1200 bytes are sent and final.
        QTest::newRow("gzip known") << qint64(5000) << 0 << 1 << gzip << false << qint64(1200) << true << true
                                    << false;
        // The Brotli slot is kUnknown, so the row reports 5000 and stays not final.
        QTest::newRow("gzip known, Brotli not yet")
            << qint64(5000) << 0 << 1 << brotli << false << qint64(5000) << true << false << false;
        // Final, but flagged as estimated because known() was called with estimated true.
        QTest::newRow("estimated") << qint64(5000) << 0 << 4 << gzip << false << qint64(1200) << true << true
                                   << true;
        QTest::newRow("0 bytes unseen, no round trips")
            << qint64(0) << 0 << 0 << gzip << false << qint64(0) << true << true << false;
        // It may be a folder: counted as a request until a worker looked.
        QTest::newRow("0 bytes unseen, round trips")
            << qint64(0) << 0 << 0 << raw << true << qint64(0) << true << false << false;
        // All slots are zeroed and folder is set, so the row is final, sends nothing and makes no
        // request.
        QTest::newRow("folder: no request")
            << qint64(0) << 0 << 2 << gzip << true << qint64(0) << false << true << false;
        // An unreadable file sends its raw length and is still counted as final.
        QTest::newRow("unreadable: as it is, final")
            << qint64(5000) << 0 << 3 << gzip << true << qint64(5000) << true << true << false;
        // A missing row is not found, sends 0 bytes and makes no request.
        QTest::newRow("not found: nothing")
            << qint64(0) << 1 << 0 << gzip << true << qint64(0) << false << true << false;
        // Sent is never above what the pass measured, nor claimed exact.
        QTest::newRow("replaced since the pass: raw, marked")
            << qint64(5000) << 0 << 5 << gzip << true << qint64(5000) << true << true << true;
        // The file kept changing while it was read, so the row sends the raw 5000 bytes and flags
        // them as estimated.
        QTest::newRow("kept changing: raw, marked")
            << qint64(5000) << 0 << 6 << gzip << true << qint64(5000) << true << true << true;
        // With Raw the raw length is exact anyway, so nothing is flagged as estimated or changed.
        QTest::newRow("kept changing, unkomprimiert: as it is")
            << qint64(5000) << 0 << 6 << raw << true << qint64(5000) << true << true << false;
    }
    void rows()
    {
        QFETCH(qint64, length);
        QFETCH(int, state);
        QFETCH(int, cached);
        QFETCH(ContentEncoding, encoding);
        QFETCH(bool, roundTrips);
        // Found rows carry the length and a fixed stamp; other rows carry 0 and kMissing, so
        // row.found must equal state == 0.
        const RowFacts facts{state == 0 ? length : 0, state == 0 ? int64_t(1700000000) : RowFacts::kMissing};
        TransferSizes sizes = known(length, 1200, cached == 4);
        if (cached == 2) {
            sizes.bytes.fill(0);
            sizes.folder = true;
        }
        sizes.unreadable = cached == 3;
        // The cache holds 19.1 MB in every slot while the facts say 5000 bytes. The row must still
        // send only 5000 and mark it as estimated.
        if (cached == 5) {
            sizes.length = 19'100'000;
            sizes.bytes = {19'100'000, 19'100'000, 19'100'000, 19'100'000};
        }
        if (cached == 6) {
            sizes.bytes.fill(length);
            sizes.unsettled = true;
        }
        // A cached value of 0 passes nullptr, meaning no worker has looked at the file yet.
        const WireRow row = WireRowOf(facts, cached ? &sizes : nullptr, encoding, roundTrips);
        QTEST(qint64(row.sentBytes), "sent");
        QTEST(row.request, "request");
        QTEST(row.known, "final");
        QTEST(row.estimated, "estimated");
        QCOMPARE(row.found, state == 0);
        // changed is expected only for the replaced or unsettled cases, and only when a compressed
        // encoding was asked for.
        QCOMPARE(row.changed, (cached == 5 || cached == 6) && encoding != ContentEncoding::Raw);
    }

    // Precompressed siblings: app.js, app.js.br and app.js.gz are one
    // request, of the size the encoding's sibling has (or app.js's own
    // figure where there is none).
    void precompressedSiblings_data()
    {
        QTest::addColumn<ContentEncoding>("encoding");
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<bool>("final");
        QTest::newRow("Brotli: app.js.br") << ContentEncoding::Brotli << qint64(26800) << true;
        QTest::newRow("gzip: app.js.gz") << ContentEncoding::Gzip << qint64(31000) << true;
        QTest::newRow("zstd: app.js compressed") << ContentEncoding::Zstd << qint64(28000) << true;
        // Raw sends app.js's own 253,000 bytes, and the siblings add nothing.
        QTest::newRow("unkomprimiert: app.js") << ContentEncoding::Raw << qint64(25300 * 10) << true;
    }
    void precompressedSiblings()
    {
        QFETCH(ContentEncoding, encoding);
        const std::vector<std::string_view> paths
            = {"site/app.js", "site/app.js.br", "site/app.js.gz", "site/other.js.gz", "site/lone.css.br"};
        // Each path maps to the index of its uncompressed base in the list, or -1. other.js.gz and
        // lone.css.br have no base in the selection, and app.js itself is a base.
        const std::vector<int> owners = PrecompressedOwners(paths);
        QCOMPARE(owners, std::vector<int>({-1, 0, 0, -1, -1}));
        TransferSizes app;
        app.length = 253000;
        // The zstd figure of 28,000 sits in the last slot, and the zstd row expects exactly that,
        // since no .zst sibling exists.
        app.bytes = {253000, 70000, 60000, 28000};
        app.kind = ContentKind::Text;
        TransferSizes sibling;
        // Siblings are Compressed: every slot holds the file's own length, filled in by the loop.
        sibling.kind = ContentKind::Compressed;
        std::vector<WireRow> rows;
        const int64_t lengths[] = {253000, 26800, 31000, 900, 700};
        for (size_t i = 0; i < paths.size(); ++i) {
            const RowFacts facts{lengths[i], 1700000000};
            TransferSizes sizes = i == 0 ? app : sibling;
            if (i > 0) {
                sizes.length = lengths[i];
                sizes.bytes.fill(lengths[i]);
            }
            rows.push_back(WireRowOf(facts, &sizes, encoding, true));
        }
        // Must run after all rows exist and before totals are summed. It gives app.js the matching
        // sibling's size and zeroes what the siblings send.
        ApplyPrecompressed(rows, owners, paths, encoding);
        WireTotals totals;
        for (const WireRow &row : rows)
            totals.add(row);
        QTEST(qint64(rows[0].sentBytes), "sent");
        QTEST(rows[0].known, "final");
        QVERIFY(rows[1].sibling && rows[2].sibling && !rows[3].sibling && !rows[4].sibling);
        QCOMPARE(rows[1].sentBytes + rows[2].sentBytes, int64_t(0));
        // app.js, and the two whose file is not in the selection.
        QCOMPARE(totals.requests, int64_t(3));
        QCOMPARE(totals.sentBytes, rows[0].sentBytes + 900 + 700);
        // Raw bytes still count every file in the selection, siblings included.
        QCOMPARE(totals.rawBytes, int64_t(253000 + 26800 + 31000 + 900 + 700));
    }

    // The selection's sums: what is not final makes them an upper bound.
    void totalsAreUpperBoundsUntilFinal()
    {
        WireTotals totals;
        const TransferSizes a = known(10000, 2500);
        // The second row has no sizes, so its 4000 raw bytes go into sent. The third is missing
        // and counts neither as a file nor as a request. So sent is 2500 + 4000 = 6500.
        totals.add(WireRowOf({10000, 1}, &a, ContentEncoding::Gzip, true));
        totals.add(WireRowOf({4000, 1}, nullptr, ContentEncoding::Gzip, true));
        totals.add(WireRowOf({0, RowFacts::kMissing}, nullptr, ContentEncoding::Gzip, true));
        QCOMPARE(totals.files, 2);
        QCOMPARE(totals.known, 1);
        QVERIFY(!totals.complete());
        QCOMPARE(totals.rawBytes, int64_t(14000));
        QCOMPARE(totals.sentBytes, int64_t(6500));
        QCOMPARE(totals.requests, int64_t(2));
        // 14,000 / 1024 ≈ 13.67 shows as "13,7 KB", and 6500 / 1024 ≈ 6.35 shows as "6,3 KB".
        // "höchstens" (at most) appears because one row is not final.
        QCOMPARE(WireSizeText(totals, ContentEncoding::Gzip),
                 QStringLiteral("13,7 KB, davon höchstens 6,3 KB über das Netz mit gzip"));

        WireTotals done;
        const TransferSizes b = known(4000, 1000, true);
        done.add(WireRowOf({10000, 1}, &a, ContentEncoding::Gzip, true));
        done.add(WireRowOf({4000, 1}, &b, ContentEncoding::Gzip, true));
        QVERIFY(done.complete());
        QVERIFY(done.sentBytes <= totals.sentBytes);
        // 2500 + 1000 = 3500 bytes ≈ 3,4 KB. The "≈" comes from b being estimated.
        QCOMPARE(WireSizeText(done, ContentEncoding::Gzip),
                 QStringLiteral("13,7 KB, davon ≈ 3,4 KB über das Netz mit gzip"));
        QCOMPARE(WireSizeText(done, ContentEncoding::Raw),
                 QStringLiteral("13,7 KB, unkomprimiert über das Netz"));
    }

    // Worked figures: 41,200 bytes in 10 files. Without round trips, the
    // bytes at the rate; with them, the load simulation at the rate the
    // availability leaves and the profile's or the chosen round trip.
    void modelSeconds_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("profile"); // index in the set
        QTest::addColumn<bool>("roundTrips");
        QTest::addColumn<int>("rttMs");
        QTest::addColumn<double>("seconds");
        // Ten files of 4120 bytes, 41,200 in all, matching the totals the body builds.
        const std::vector<int64_t> ten(10, 4120);
        const auto load = [&](double bytesPerSecond, double rtt) {
            // The link rate is cut to 90 %, the same availability the body passes to
            // WireTotalSeconds, and the round trip is given in seconds.
            return LoadSeconds(ten, 0, 0, LoadLink{bytesPerSecond * 0.9, rtt}, HttpVersion::Http2);
        };
        // Modem 56 kBit: 42,350 bit/s = 5293.75 B/s, at 90 %.
        QTest::newRow("Modem 56, no round trips") << 0 << 3 << false << 150 << 41200.0 / (5293.75 * 0.9);
        // This profile has no round trip of its own, so the chosen 150 ms applies.
        QTest::newRow("Modem 56, 150 ms, HTTP/2") << 0 << 3 << true << 150 << load(5293.75, 0.15);
        // Slow 4G: 1638.4 kbit/s = 204,800 B/s, its own 150 ms.
        QTest::newRow("Langsames 4G, its own round trip")
            << 1 << 1 << true << int(WireChoice::kOwnRtt) << load(204800.0, 0.15);
        // kOwnRtt takes the profile's own 4 ms; 2,500,000 B/s is the 20 Mbit/s of its label.
        QTest::newRow("Glasfaser, its own 4 ms")
            << 1 << 5 << true << int(WireChoice::kOwnRtt) << load(2500000.0, 0.004);
        // A chosen 100 ms replaces the profile's own 4 ms.
        QTest::newRow("Glasfaser, 100 ms for all") << 1 << 5 << true << 100 << load(2500000.0, 0.1);
    }
    void modelSeconds()
    {
        QFETCH(int, set);
        QFETCH(int, profile);
        QFETCH(bool, roundTrips);
        QFETCH(int, rttMs);
        QFETCH(double, seconds);
        WireChoice choice;
        choice.encoding = ContentEncoding::Brotli;
        choice.profiles = ProfileSet(set);
        choice.roundTrips = roundTrips;
        choice.rttMs = rttMs;
        choice.http = HttpVersion::Http2;
        WireTotals totals;
        for (int i = 0; i < 10; ++i) {
            const TransferSizes s = known(10000, 4120);
            TransferSizes brotli = s;
            // known() leaves the Brotli slot kUnknown, so it is set here to make every row final
            // at 4120 bytes.
            brotli.bytes[size_t(EncodingIndex(ContentEncoding::Brotli))] = 4120;
            totals.add(WireRowOf({10000, 1}, &brotli, ContentEncoding::Brotli, roundTrips));
        }
        QCOMPARE(totals.sentBytes, int64_t(41200));
        const std::vector<WireProfile> profiles = WireProfiles(choice.profiles);
        // Set 0 yields eleven profiles and set 1 yields six.
        QCOMPARE(profiles.size(), size_t(set == 0 ? 11 : 6));
        // QCOMPARE on doubles is fuzzy, so the model only has to match the load formula to within
        // rounding.
        QCOMPARE(WireTotalSeconds(totals, profiles[size_t(profile)], 90, choice), seconds);
    }

    void texts_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        // The format is hours:minutes:seconds with a comma and hundredths.
        QTest::newRow("zero") << 0.0 << "0:00:00,00";
        QTest::newRow("fraction") << 0.4535 << "0:00:00,45";
        // 0.125 rounds half to even, giving ,12 rather than ,13.
        QTest::newRow("half a hundredth to even") << 0.125 << "0:00:00,12";
        // 59.996 rounds to 60.00 seconds, which carries into one full minute.
        QTest::newRow("rounds into the next minute") << 59.996 << "0:01:00,00";
        // 3723.5 s is 1 h, 2 min and 3.5 s.
        QTest::newRow("hours") << 3723.5 << "1:02:03,50";
    }
    void texts()
    {
        QFETCH(double, seconds);
        QTEST(WireDurationText(seconds), "text");
    }

    void profileLabels()
    {
        const std::vector<WireProfile> today = WireProfiles(ProfileSet::Today);
        QStringList labels;
        for (const WireProfile &p : today)
            labels.append(WireProfileLabel(p));
        QCOMPARE(labels, QStringList({"3G (1,6 Mbit/s, 150 ms)", "Langsames 4G (1,6384 Mbit/s, 150 ms)",
                                      "Kabel (5 Mbit/s, 28 ms)", "4G (9 Mbit/s, 170 ms)",
                                      "LTE (12 Mbit/s, 70 ms)", "Glasfaser (20 Mbit/s, 4 ms)"}));
        // The eleven have no round trip of their own: their names as the slider shows them.
        QCOMPARE(WireProfileLabel(WireProfiles(ProfileSet::MainWindow)[3]), QStringLiteral("Modem 56 kBit"));
        // Below 100 % availability today's names say what is left of the
        // bandwidth, the rate the model computes with; the eleven keep theirs.
        QCOMPARE(WireProfileLabel(today[1], 90),
                 QStringLiteral("Langsames 4G (1,47 von 1,6384 Mbit/s, 150 ms)"));
        // 5 × 0.55 = 2.75 Mbit/s left at 55 % availability.
        QCOMPARE(WireProfileLabel(today[2], 55), QStringLiteral("Kabel (2,75 von 5 Mbit/s, 28 ms)"));
        // 20 × 0.9 = 18, shown without decimals.
        QCOMPARE(WireProfileLabel(today[5], 90), QStringLiteral("Glasfaser (18 von 20 Mbit/s, 4 ms)"));
        QCOMPARE(WireProfileLabel(today[1], 100), labels[1]);
        QCOMPARE(WireProfileLabel(WireProfiles(ProfileSet::MainWindow)[3], 90),
                 QStringLiteral("Modem 56 kBit"));
    }

    // The workers tell a folder (no request) from an empty file (one).
    void foldersAreKnownAsFolders()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("bilder")));
        QFile empty(dir.filePath(QStringLiteral("leer.txt")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        const std::string folder = QFile::encodeName(dir.filePath(QStringLiteral("bilder"))).toStdString();
        const std::string file = QFile::encodeName(empty.fileName()).toStdString();
        TransferSizeCache cache;
        // Afterwards the cache is expected to hold the folder's entry under the length and
        // modification time that StatPath reports.
        const std::vector<TransferSizes> sizes = WorkOutTransferSizes({folder, file}, cache);
        QVERIFY(sizes[0].folder && !sizes[0].unreadable && sizes[0].complete());
        QVERIFY(!sizes[1].folder && sizes[1].complete());
        const FileFacts facts = StatPath(folder);
        const std::optional<TransferSizes> looked = cache.lookup(folder, facts.length, facts.modified);
        QVERIFY(looked && looked->folder);
        QCOMPARE(WireRowOf({facts.length, facts.modified}, &*looked, ContentEncoding::Raw, true).request,
                 false);
        // An empty file has length 0, yet it still costs one request.
        QCOMPARE(WireRowOf({0, facts.modified}, &sizes[1], ContentEncoding::Raw, true).request, true);
    }
};

// Runs the tests under a QCoreApplication without a GUI. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestWireTotals)
#include "tst_wiretotals.moc"
