/*
 * Checks the pure figures behind the two sliders: the label and bytes-per-second for each rate
 * position, the availability factor, and how stored positions outside the range fall back to
 * defaults. Worked cases then chain these together. The effective rate is the profile rate times
 * the availability factor, the load time is bytes divided by that rate, and the sort key is that
 * time in tenths. No widget is involved, so the test runs without an application object.
 */
#include <QTest>

#include "model/figures/transferrates.h"

class TestTransferRates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rateSlider_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("label");
        QTest::addColumn<float>("bytesPerSecond");
        // A float column holds each rate, so the fractional value at position 4 is kept exactly.
        QTest::newRow("1") << 1 << "Modem 14,4 kBit" << 1575.0f;
        QTest::newRow("2") << 2 << "Modem 28,8 kBit" << 3150.0f;
        QTest::newRow("3") << 3 << "Modem 33,6 kBit" << 3675.0f;
        QTest::newRow("4 has a fraction") << 4 << "Modem 56 kBit" << 5293.75f;
        QTest::newRow("5") << 5 << "ISDN 56 kBit" << 7000.0f;
        QTest::newRow("6") << 6 << "ISDN 64 kBit" << 8000.0f;
        QTest::newRow("7") << 7 << "ISDN 2 x 56 kBit" << 14000.0f;
        QTest::newRow("8") << 8 << "ISDN 2 x 64 kBit" << 16000.0f;
        QTest::newRow("9") << 9 << "DSL 256 kBit" << 32000.0f;
        QTest::newRow("10") << 10 << "DSL 512 kBit" << 64000.0f;
        QTest::newRow("11") << 11 << "DSL 768 kBit" << 96000.0f;
    }
    void rateSlider()
    {
        QFETCH(int, position);
        QFETCH(QString, label);
        QFETCH(float, bytesPerSecond);
        QCOMPARE(ApplyReglerValue(SliderRate, int16_t(position)), label);
        QCOMPARE(BytesPerSecond(position), bytesPerSecond);
        // At 100 % the effective rate is the profile's own.
        QCOMPARE(EffectiveRate(position, 100), bytesPerSecond);
    }

    void availabilitySlider_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("label");
        QTest::addColumn<float>("factor");
        QTest::newRow("10") << 10 << "10 %" << 0.1f;
        QTest::newRow("90") << 90 << "90 %" << 0.9f;
        QTest::newRow("100 is exactly one") << 100 << "100 %" << 1.0f;
    }
    void availabilitySlider()
    {
        QFETCH(int, position);
        QFETCH(QString, label);
        QFETCH(float, factor);
        QCOMPARE(ApplyReglerValue(SliderAvailability, int16_t(position)), label);
        // The float nearest the per cent value: 0.9f is 0.89999998.
        QCOMPARE(ServerAvailability(position), factor);
    }

    // Slider 0 is the rate, valid from 1 to 11 with default 4. Slider 1 is availability, valid
    // from 10 to 100 with default 90. Any stored value outside its range gives the default, and
    // 65540 is judged as a whole int rather than cut to 16 bits.
    void validPositions_data()
    {
        QTest::addColumn<int>("slider");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("used");
        QTest::newRow("rate 9") << 0 << 9 << 9;
        QTest::newRow("rate 1") << 0 << 1 << 1;
        QTest::newRow("rate 11") << 0 << 11 << 11;
        QTest::newRow("rate 0") << 0 << 0 << 4;
        QTest::newRow("rate 12") << 0 << 12 << 4;
        QTest::newRow("rate -3") << 0 << -3 << 4;
        QTest::newRow("rate 65540 does not wrap") << 0 << 65540 << 4;
        QTest::newRow("avail 10") << 1 << 10 << 10;
        QTest::newRow("avail 100") << 1 << 100 << 100;
        QTest::newRow("avail 9") << 1 << 9 << 90;
        QTest::newRow("avail 101") << 1 << 101 << 90;
        QTest::newRow("avail 0") << 1 << 0 << 90;
    }
    void validPositions()
    {
        QFETCH(int, slider);
        QFETCH(int, stored);
        QFETCH(int, used);
        QCOMPARE(ValidReglerValue(SliderIndex(slider), stored), used);
    }

    void workedValues()
    {
        // 5293.75 × 0.9 gives 4764.375 bytes per second.
        const float rate = EffectiveRate(4, 90);
        QCOMPARE(rate, 4764.375f);
        QCOMPARE(LoadSeconds(100000, rate), 20.98911f);
        QCOMPARE(LoadSeconds(1048576, rate), 220.08679f);
        // 100000 / 4764.375 gives 20.98911 s, about 209.89 tenths, which becomes the key 210.
        QCOMPARE(LoadTenths(LoadSeconds(100000, rate)), int64_t(210));
        // An empty file takes no time at any rate.
        QCOMPARE(LoadSeconds(0, rate), 0.0f);

        QCOMPARE(EffectiveRate(1, 100), 1575.0f);
        QCOMPARE(LoadSeconds(1000000, EffectiveRate(1, 100)), 634.9206f);
        // 1575 × 0.1 is the lowest product of the two sliders.
        QCOMPARE(EffectiveRate(1, 10), 157.5f);     // the slowest setting
        QCOMPARE(EffectiveRate(11, 100), 96000.0f); // the fastest
    }

    void hugeFilesStayPositive()
    {
        // Lengths beyond 32 bits keep their true value.
        const int64_t threeGiB = int64_t(3) << 30;
        QCOMPARE(LoadSeconds(threeGiB, 157.5f), static_cast<float>(threeGiB / 157.5));
        // The float time (20452226 s) is what the key is made of.
        QCOMPARE(LoadTenths(LoadSeconds(threeGiB, 157.5f)), int64_t(204522260));
        // A terabyte at the slowest setting needs a key past 32 bits.
        QVERIFY(LoadTenths(LoadSeconds(int64_t(1) << 40, 157.5f)) > int64_t(INT32_MAX));
    }
};

// No QApplication is created, since only plain functions run.
QTEST_APPLESS_MAIN(TestTransferRates)
#include "tst_transferrates.moc"
