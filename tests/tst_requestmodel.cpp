/*
 * Data-driven Qt tests pin down the request timing model. RoundTrips counts the round trips for a
 * number of requests and an HTTP version, and WireSeconds adds the transfer time to those round
 * trips. The other slots check the HTTP version names and the ordered table of today's network
 * profiles. Each _data slot fills named columns that its paired slot fetches row by row, so column
 * names and types must match between the two.
 */
#include <QTest>

#include <algorithm>

#include "model/wire/requestmodel.h"
#include "model/wire/todayprofiles.h"

// HttpVersion has to be registered as a metatype so that QTest::addColumn and QFETCH can carry it
// in the data table.
Q_DECLARE_METATYPE(HttpVersion)

class TestRequestModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Handshakes once, then rounds of six over HTTP/1.1 or one round.
    void roundTrips_data()
    {
        QTest::addColumn<qint64>("requests");
        QTest::addColumn<HttpVersion>("http");
        QTest::addColumn<qint64>("roundTrips");
        QTest::newRow("no file, no round trip") << qint64(0) << HttpVersion::Http11 << qint64(0);
        QTest::newRow("no file over HTTP/3") << qint64(0) << HttpVersion::Http3 << qint64(0);
        QTest::newRow("1 file, 1.1") << qint64(1) << HttpVersion::Http11 << qint64(3);
        QTest::newRow("6 files fill one round") << qint64(6) << HttpVersion::Http11 << qint64(3);
        QTest::newRow("7 files need a second") << qint64(7) << HttpVersion::Http11 << qint64(4);
        QTest::newRow("10 files, 1.1") << qint64(10) << HttpVersion::Http11 << qint64(4);
        QTest::newRow("13 files, 1.1") << qint64(13) << HttpVersion::Http11 << qint64(5);
        QTest::newRow("10 files, 2") << qint64(10) << HttpVersion::Http2 << qint64(3);
        QTest::newRow("10000 files, 2") << qint64(10000) << HttpVersion::Http2 << qint64(3);
        QTest::newRow("10 files, 3") << qint64(10) << HttpVersion::Http3 << qint64(2);
        // With HTTP/1.1 the rows fit two fixed trips plus one per started group of six requests:
        // 10000 / 6 is 1666.67, rounded up to 1667, giving 1669. HTTP/2 stays at three and HTTP/3
        // at two however many requests there are. Zero requests give zero for every version.
        QTest::newRow("10000 files, 1.1") << qint64(10000) << HttpVersion::Http11 << qint64(2 + 1667);
    }
    void roundTrips()
    {
        QFETCH(qint64, requests);
        QFETCH(HttpVersion, http);
        QFETCH(qint64, roundTrips);
        QCOMPARE(qint64(RoundTrips(requests, http)), roundTrips);
    }

    // Worked figures: 10 files at 150 ms.
    void workedSeconds_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<qint64>("requests");
        QTest::addColumn<double>("bytesPerSecond");
        QTest::addColumn<double>("availability");
        QTest::addColumn<double>("rtt");
        QTest::addColumn<HttpVersion>("http");
        QTest::addColumn<double>("seconds");
        QTest::newRow("round trips alone, 1.1: 4 x 0.15")
            << 0.0 << qint64(10) << 200000.0 << 1.0 << 0.15 << HttpVersion::Http11 << 0.6;
        QTest::newRow("round trips alone, 2: 3 x 0.15")
            << 0.0 << qint64(10) << 200000.0 << 1.0 << 0.15 << HttpVersion::Http2 << 0.45;
        QTest::newRow("round trips alone, 3: 2 x 0.15")
            << 0.0 << qint64(10) << 200000.0 << 1.0 << 0.15 << HttpVersion::Http3 << 0.3;
        // 41,200 bytes over Slow 4G (204,800 B/s) at 90 %: 0.22352430... s.
        QTest::newRow("Slow 4G, 90 %, HTTP/2") << 41200.0 << qint64(10) << 204800.0 << 0.9 << 0.15
                                               << HttpVersion::Http2 << 41200.0 / 184320.0 + 0.45;
        QTest::newRow("no round trips: the transfer time alone")
            << 161100.0 << qint64(10) << 5000.0 << 0.5 << 0.0 << HttpVersion::Http11 << 64.44;
        QTest::newRow("nothing selected")
            << 0.0 << qint64(0) << 5000.0 << 1.0 << 0.15 << HttpVersion::Http11 << 0.0;
    }
    void workedSeconds()
    {
        QFETCH(double, bytes);
        QFETCH(qint64, requests);
        QFETCH(double, bytesPerSecond);
        QFETCH(double, availability);
        QFETCH(double, rtt);
        QFETCH(HttpVersion, http);
        QFETCH(double, seconds);
        const double got
            = WireSeconds(bytes, requests, bytesPerSecond, availability, RequestModel{rtt, http});
        // The sums are floating point, so they are compared within 1e-12 rather than exactly; on
        // failure the value is printed with 17 significant digits so the last bits show.
        QVERIFY2(std::abs(got - seconds) < 1e-12, qPrintable(QString::number(got, 'g', 17)));
    }

    void httpNames()
    {
        for (HttpVersion version : {HttpVersion::Http11, HttpVersion::Http2, HttpVersion::Http3})
            QVERIFY(HttpFromOptionName(HttpOptionName(version)) == version);
        QCOMPARE(HttpOptionName(HttpVersion::Http11), QStringLiteral("1.1"));
        QCOMPARE(HttpDisplayName(HttpVersion::Http2), QStringLiteral("HTTP/2"));
        QVERIFY(!HttpFromOptionName(u"1"));
        // Option names are short forms such as "1.1". A bare prefix like "1" or the display form
        // "HTTP/2" must not parse, so HttpFromOptionName gives an empty result for both.
        QVERIFY(!HttpFromOptionName(u"HTTP/2"));
    }

    // Ordered by bandwidth for the chart; a kbit is 1000 bit.
    void todayProfiles()
    {
        QVERIFY(std::is_sorted(
            kTodayProfiles.begin(), kTodayProfiles.end(),
            [](const TodayProfile &a, const TodayProfile &b) { return a.kbitPerSecond < b.kbitPerSecond; }));
        // Index 1 is Slow 4G only because the table is sorted by bandwidth, which the check above
        // establishes first.
        const TodayProfile &slow4g = kTodayProfiles[1];
        QCOMPARE(TodayProfileName(slow4g), QStringLiteral("Langsames 4G"));
        QCOMPARE(slow4g.bytesPerSecond(), 204800.0);
        QCOMPARE(slow4g.rttSeconds(), 0.15);
        QCOMPARE(kTodayProfiles.front().bytesPerSecond(), 200000.0);
        QCOMPARE(kTodayProfiles.back().bytesPerSecond(), 2500000.0);
    }
};

// Runs without creating an application object; these checks create no widgets and use no event
// loop.
QTEST_APPLESS_MAIN(TestRequestModel)
#include "tst_requestmodel.moc"
