#include <QTest>

#include <chrono>
#include <cmath>
#include <vector>

#include "model/wire/loadsimulation.h"

Q_DECLARE_METATYPE(HttpVersion)
Q_DECLARE_METATYPE(LoadLink)
Q_DECLARE_METATYPE(std::vector<int64_t>)

namespace {

// The bench's large page set (bench/browser/pagesets.py) in the order the
// browser asked for it, as nginx sent it: the files, and their
// precompressed Brotli siblings where it had them.
const std::vector<int64_t> kLargeRaw
    = {17558, 232803, 85875, 6138, 80721, 87533, 44659, 130396, 15740, 15744, 17368, 15860, 415,  315, 465,
       375,   1507,   623,   458,  341,   517,   421,   141688, 54555, 21496, 12797, 6354,  4247, 433};
const std::vector<int64_t> kLargeBrotli
    = {4605, 22709, 10374, 1399, 21170, 27446, 14601, 130396, 15740, 15744, 17368, 15860, 240,  201, 253,
       237,  555,   357,   290,  158,   312,   253,   141688, 54555, 21496, 12797, 6354,  4247, 433};
const std::vector<int64_t> kSmallBrotli
    = {1544, 1399, 14601, 27446, 15744, 15860, 240, 201, 253, 237, 555, 54555, 4247, 433};

// The bench's links (FINDINGS.md): bytes per second and round trip.
const LoadLink kSlow4G{1638400.0 / 8.0, 0.150};
const LoadLink k4G{9000000.0 / 8.0, 0.170};
const LoadLink kCable{5000000.0 / 8.0, 0.028};

} // namespace

class TestLoadSimulation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Body, header, 22 B per 16 KB TLS record, 9 B per 8 KB HTTP/2 frame;
    // 52 B per segment of 1448.
    void responseBytes_data()
    {
        QTest::addColumn<qint64>("body");
        QTest::addColumn<HttpVersion>("http");
        QTest::addColumn<qint64>("payload");
        QTest::addColumn<qint64>("wire");
        // 10000 + 106 + 22 + 2 x 9 = 10146, in 8 segments.
        QTest::newRow("10 KB, 2") << qint64(10000) << HttpVersion::Http2 << qint64(10146) << qint64(10562);
        // 10000 + 243 + 22 = 10265, in 8 segments.
        QTest::newRow("10 KB, 1.1") << qint64(10000) << HttpVersion::Http11 << qint64(10265) << qint64(10681);
        // 20000 + 106 + 2 x 22 + 3 x 9 = 20177, in 14 segments.
        QTest::newRow("20 KB, 2") << qint64(20000) << HttpVersion::Http2 << qint64(20177) << qint64(20905);
        QTest::newRow("HTTP/3 frames as HTTP/2")
            << qint64(20000) << HttpVersion::Http3 << qint64(20177) << qint64(20905);
        // A record and a frame end exactly at their limits.
        QTest::newRow("16 KB, 2") << qint64(16384) << HttpVersion::Http2 << qint64(16384 + 106 + 22 + 18)
                                  << qint64(16530 + 12 * 52);
        QTest::newRow("empty body: headers alone")
            << qint64(0) << HttpVersion::Http11 << qint64(243) << qint64(295);
    }
    void responseBytes()
    {
        QFETCH(qint64, body);
        QFETCH(HttpVersion, http);
        QFETCH(qint64, payload);
        QFETCH(qint64, wire);
        QCOMPARE(qint64(ResponsePayloadBytes(body, http)), payload);
        QCOMPARE(qint64(ResponseWireBytes(body, http)), wire);
    }

    // Per connection: SYN-ACK 60, the handshake flight 780, what the
    // server sends once and two segments' headers.
    void pageWireBytes()
    {
        const std::vector<int64_t> ten(10, 10000);
        QCOMPARE(qint64(PageWireBytes(ten, HttpVersion::Http2)), qint64(10 * 10562 + (60 + 780 + 680 + 104)));
        QCOMPARE(qint64(PageWireBytes(ten, HttpVersion::Http11)),
                 qint64(10 * 10681 + 6 * (60 + 780 + 545 + 104)));
        const std::vector<int64_t> two(2, 10000);
        QCOMPARE(ConnectionsFor(2, HttpVersion::Http11), 2);
        QCOMPARE(qint64(PageWireBytes(two, HttpVersion::Http11)),
                 qint64(2 * 10681 + 2 * (60 + 780 + 545 + 104)));
        QCOMPARE(qint64(PageWireBytes({}, HttpVersion::Http2)), qint64(0));
    }

    // Worked values: ten files of 10,000 bytes, checked against the
    // reference simulation bench/browser/refmodel.py with the same figures.
    void workedSeconds_data()
    {
        QTest::addColumn<LoadLink>("link");
        QTest::addColumn<HttpVersion>("http");
        QTest::addColumn<double>("seconds");
        QTest::newRow("Langsames 4G, 2") << kSlow4G << HttpVersion::Http2 << 1.3139082031249998;
        QTest::newRow("Langsames 4G, 1.1") << kSlow4G << HttpVersion::Http11 << 1.1084931640624998;
        QTest::newRow("Kabel, 2") << kCable << HttpVersion::Http2 << 0.34591760000000094;
        QTest::newRow("Kabel, 1.1") << kCable << HttpVersion::Http11 << 0.3784312000000001;
    }
    void workedSeconds()
    {
        QFETCH(LoadLink, link);
        QFETCH(HttpVersion, http);
        QFETCH(double, seconds);
        const std::vector<int64_t> ten(10, 10000);
        QCOMPARE(LoadSeconds(ten, 0, 0, link, http), seconds);
    }

    // The medians the bench measured with Chromium (bench/browser/results.md):
    // the model within 5 %.
    void benchMedians_data()
    {
        QTest::addColumn<std::vector<int64_t>>("bodies");
        QTest::addColumn<LoadLink>("link");
        QTest::addColumn<HttpVersion>("http");
        QTest::addColumn<double>("measured");
        QTest::newRow("large raw, Langsames 4G, 2") << kLargeRaw << kSlow4G << HttpVersion::Http2 << 5.671;
        QTest::newRow("large br, Langsames 4G, 2") << kLargeBrotli << kSlow4G << HttpVersion::Http2 << 3.367;
        QTest::newRow("large raw, 4G, 2") << kLargeRaw << k4G << HttpVersion::Http2 << 2.093;
        QTest::newRow("large br, 4G, 2") << kLargeBrotli << k4G << HttpVersion::Http2 << 1.579;
        QTest::newRow("large raw, 4G, 1.1") << kLargeRaw << k4G << HttpVersion::Http11 << 2.066;
        QTest::newRow("large raw, Kabel, 2") << kLargeRaw << kCable << HttpVersion::Http2 << 1.820;
        QTest::newRow("large br, Kabel, 2") << kLargeBrotli << kCable << HttpVersion::Http2 << 1.085;
        QTest::newRow("small br, Kabel, 2") << kSmallBrotli << kCable << HttpVersion::Http2 << 0.422;
        QTest::newRow("small br, 4G, 2") << kSmallBrotli << k4G << HttpVersion::Http2 << 1.172;
        QTest::newRow("small br, Langsames 4G, 1.1")
            << kSmallBrotli << kSlow4G << HttpVersion::Http11 << 1.390;
    }
    void benchMedians()
    {
        QFETCH(std::vector<int64_t>, bodies);
        QFETCH(LoadLink, link);
        QFETCH(HttpVersion, http);
        QFETCH(double, measured);
        const double ratio = LoadSeconds(bodies, 0, 0, link, http) / measured;
        QVERIFY2(std::abs(ratio - 1.0) <= 0.05, qPrintable(QString::number(ratio)));
    }

    // QUIC saves the TCP handshake's round trip; a slower link or a longer
    // round trip never makes a page faster.
    void orderings()
    {
        const double h2 = LoadSeconds(kLargeBrotli, 0, 0, k4G, HttpVersion::Http2);
        const double h3 = LoadSeconds(kLargeBrotli, 0, 0, k4G, HttpVersion::Http3);
        QVERIFY(std::abs(h2 - h3 - k4G.rttSeconds) < 0.01);
        LoadLink slower = k4G;
        slower.bytesPerSecond *= 0.9;
        QVERIFY(LoadSeconds(kLargeBrotli, 0, 0, slower, HttpVersion::Http2) > h2);
        LoadLink farther = k4G;
        farther.rttSeconds += 0.05;
        QVERIFY(LoadSeconds(kLargeBrotli, 0, 0, farther, HttpVersion::Http2) > h2);
        QVERIFY(LoadSeconds(kLargeBrotli, 0, 0, k4G, HttpVersion::Http2) == h2); // deterministic
    }

    // Beyond what the simulation takes, the rest follows at the link's
    // rate: a list of 100,000 files costs little and lands near its bytes
    // at the rate, and a request list cut in two gives what it gives whole.
    void longListsAreBounded_data()
    {
        QTest::addColumn<HttpVersion>("http");
        QTest::newRow("2") << HttpVersion::Http2;
        QTest::newRow("1.1") << HttpVersion::Http11;
    }
    void longListsAreBounded()
    {
        QFETCH(HttpVersion, http);
        const std::vector<int64_t> many(100000, 20000);
        const auto start = std::chrono::steady_clock::now();
        const double seconds = LoadSeconds(many, 0, 0, kCable, http);
        const double elapsed
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double transfer = double(PageWireBytes(many, http)) / kCable.bytesPerSecond;
        QVERIFY2(seconds > transfer && seconds < transfer * 1.01,
                 qPrintable(QString::number(seconds / transfer)));
        QVERIFY2(elapsed < 0.5, qPrintable(QString::number(elapsed)));
        const std::vector<int64_t> first(many.begin(), many.begin() + kSimulatedRequests);
        QCOMPARE(LoadSeconds(first, int64_t(many.size()) - kSimulatedRequests,
                             20000 * (int64_t(many.size()) - kSimulatedRequests), kCable, http),
                 seconds);
    }

    // One huge file: its first bytes simulated, the rest at the rate.
    void hugeFile()
    {
        const std::vector<int64_t> one{int64_t(1) << 30};
        const double seconds = LoadSeconds(one, 0, 0, kCable, HttpVersion::Http2);
        const double transfer = double(one[0]) / kCable.bytesPerSecond;
        QVERIFY(seconds > transfer && seconds < transfer * 1.05);
    }

    // A link too slow for its round trip still gives a finite figure.
    void slowLinkFinishes()
    {
        const std::vector<int64_t> files(20, 30000);
        const LoadLink modem{56000.0 / 8.0, 0.6};
        const double seconds = LoadSeconds(files, 0, 0, modem, HttpVersion::Http11);
        QVERIFY(std::isfinite(seconds));
        QVERIFY(seconds > 600000.0 / modem.bytesPerSecond);
        QCOMPARE(LoadSeconds({}, 0, 0, modem, HttpVersion::Http2), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestLoadSimulation)
#include "tst_loadsimulation.moc"
