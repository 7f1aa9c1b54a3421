/*
 * Unit tests for the formatting helpers: byte sizes, durations, zero-padded hex numbers, version
 * texts, and local date texts and sort keys. Each data-driven pair fills a QTest table in its
 * _data slot, and the matching slot fetches each row, calls one helper and compares the exact
 * string. The expected texts use a comma as the decimal separator and a day.month.year date
 * layout. The date rows depend on the time zone set for the run, so they hold only under that
 * setting.
 */
#include <QTest>

#include <algorithm>

#include "model/figures/format.h"
#include "model/list/listcolumns.h"
#include "report/output/reportwriters.h"

class TestFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatBytes_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("fixed");
        QTest::addColumn<QString>("text");
        // These rows use one decimal and drop a zero decimal. Units step by 1024, and a value
        // stays in its unit until the rounded figure reaches the next one. So 1048575 is 1023,999
        // KB and prints "1024 KB" rather than "1 MB". Nothing goes above TB, so 5·1024 TB prints
        // "5120 TB".
        const QList<QPair<double, QString>> optional = {
            {0, "0 Byte"},
            {999, "999 Byte"},
            {1000, "1000 Byte"},
            {1023, "1023 Byte"},
            {1024, "1 KB"},
            {1280, "1,3 KB"},
            {1536, "1,5 KB"},
            {1000000, "976,6 KB"},
            {1048575, "1024 KB"},
            {1048576, "1 MB"},
            {123456789, "117,7 MB"},
            {1073741824, "1 GB"},
            {1099511627776.0, "1 TB"},
            {3221225472.0, "3 GB"}, // beyond 32 bits
            {1126, "1,1 KB"},       // 1,0996 rounds down
            {1075, "1 KB"},         // 1,0498 keeps no zero decimal
            {5.0 * 1099511627776.0 * 1024, "5120 TB"},
        };
        // Each row's name is its size printed without decimals, so the names stay distinct only
        // while no size repeats.
        for (const auto &c : optional)
            QTest::addRow("%.0f optional", c.first) << c.first << 1 << 0 << c.second;
        // With fixed at -1 the zero decimals are kept: 1024 is exactly 1 KB and still prints "1,0
        // KB".
        QTest::newRow("fixed keeps the zero") << 1024.0 << 1 << -1 << "1,0 KB";
        QTest::newRow("fixed two places") << 1536.0 << 2 << -1 << "1,50 KB";
        // 1536 is 1,5 KB and 2560 is 2,5 KB, and they round to 2 and 3. Ties here go away from
        // zero, unlike the half-to-even seconds of FormatDuration.
        QTest::newRow("no decimals, half away from zero") << 1536.0 << 0 << 0 << "2 KB";
        QTest::newRow("no decimals, 2,5 KB") << 2560.0 << 0 << 0 << "3 KB";
        QTest::newRow("two optional decimals") << 1280.0 << 2 << 0 << "1,25 KB";
        // 1280 is exactly 1,25 KB, so two places give "1,25" and one place rounds that tie up to
        // "1,3".
        QTest::newRow("1,25 to one place is 1,3") << 1280.0 << 1 << -1 << "1,3 KB";
        // Digits of any length, near and beyond 64 bits.
        QTest::newRow("1e30") << 1e30 << 1 << 0 << "909494701772928204,8 TB";
        QTest::newRow("1e31") << 1e31 << 1 << 0 << "9094947017729281228,8 TB";
        QTest::newRow("1e30, three places") << 1e30 << 3 << -1 << "909494701772928319,488 TB";
    }
    void formatBytes()
    {
        QFETCH(double, size);
        QFETCH(int, decimals);
        QFETCH(int, fixed);
        QFETCH(QString, text);
        QCOMPARE(FormatBytes(size, int16_t(decimals), int16_t(fixed)), text);
    }

    void formatDuration_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "0:00:00";
        // Halves of a second round to even: 0.5 gives 0, while 1.5 and 2.5 both give 2. 59.5
        // rounds to 60 and carries into the minutes.
        QTest::newRow("0.5 to even") << 0.5 << "0:00:00";
        QTest::newRow("1.5 to even") << 1.5 << "0:00:02";
        QTest::newRow("2.5 to even") << 2.5 << "0:00:02";
        QTest::newRow("20.98911") << 20.98911 << "0:00:21";
        QTest::newRow("59.5") << 59.5 << "0:01:00";
        QTest::newRow("65") << 65.0 << "0:01:05";
        QTest::newRow("3599.4") << 3599.4 << "0:59:59";
        QTest::newRow("3599.6") << 3599.6 << "1:00:00";
        QTest::newRow("86399") << 86399.0 << "23:59:59";
        // Hours are not folded into days, so 90000 s prints as 25 hours.
        QTest::newRow("90000") << 90000.0 << "25:00:00";
        QTest::newRow("past 32 bits") << 2147483648.0 << "596523:14:08";
        // 9223372036854775807 s is 2562047788015215 h plus 1807 s (30 min 7 s). The 1e30 row
        // expects the same text, so a larger count is clamped instead of overflowing.
        QTest::newRow("largest 64-bit count") << 9223372036854775807.0 << "2562047788015215:30:07";
        QTest::newRow("beyond 64 bits saturates") << 1e30 << "2562047788015215:30:07";
    }
    void formatDuration()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(FormatDuration(seconds), text);
    }

    void padNumber_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << 8 << "00000000";
        // Values print as uppercase hexadecimal padded with zeros to the width: 1536 is 0x600,
        // giving "00000600".
        QTest::newRow("1536") << qint64(1536) << 8 << "00000600";
        QTest::newRow("210") << qint64(210) << 8 << "000000D2";
        QTest::newRow("100000") << qint64(100000) << 8 << "000186A0";
        QTest::newRow("int max") << qint64(2147483647) << 8 << "7FFFFFFF";
        // The width is a minimum and a longer number is never cut: 4096 in width 2 gives "1000",
        // and 4294967296 in width 8 needs nine digits.
        QTest::newRow("wider than width") << qint64(4096) << 2 << "1000";
        // -1 prints as the 32-bit pattern FFFFFFFF, the same text that 4294967295 gives below.
        QTest::newRow("-1 as 32 bits") << qint64(-1) << 8 << "FFFFFFFF";
        QTest::newRow("2 GiB") << qint64(2147483648LL) << 8 << "80000000";
        QTest::newRow("4 GiB - 1") << qint64(4294967295LL) << 8 << "FFFFFFFF";
        QTest::newRow("4 GiB needs nine digits") << qint64(4294967296LL) << 8 << "100000000";
    }
    void padNumber()
    {
        QFETCH(qint64, value);
        QFETCH(int, width);
        QFETCH(QString, text);
        QCOMPARE(PadNumber(value, width), text);
    }

    void versionText_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("revision");
        QTest::addColumn<QString>("text");
        // Every row uses major 1 and minor 5. The flag values choose between the " (V...)" form,
        // the bare form and an empty text, and decide whether the revision appears as a number or
        // a letter.
        QTest::newRow("256") << 256 << 2 << " (V1.5)";
        QTest::newRow("0") << 0 << 2 << " (V1.5.2)";
        QTest::newRow("257") << 257 << 2 << "1.5";
        QTest::newRow("1") << 1 << 2 << "1.5.2";
        QTest::newRow("2") << 2 << 2 << "";
        QTest::newRow("rev 99") << 256 << 99 << " (V1.5)";
        // In the letter form, revisions below 100 show no letter. From 100 on, the letter follows
        // revision/100 rounded half to even: 150 (1,5) and 250 (2,5) both give "b", while 251
        // gives "c".
        QTest::newRow("rev 100") << 256 << 100 << " (V1.5a)";
        QTest::newRow("rev 149") << 256 << 149 << " (V1.5a)";
        QTest::newRow("rev 150") << 256 << 150 << " (V1.5b)";
        QTest::newRow("rev 250 to even") << 256 << 250 << " (V1.5b)";
        QTest::newRow("rev 251") << 256 << 251 << " (V1.5c)";
    }
    void versionText()
    {
        QFETCH(int, flags);
        QFETCH(int, revision);
        QFETCH(QString, text);
        QCOMPARE(VersionText(flags, 1, 5, revision), text);
    }

    void programVersion()
    {
        // The build's own version numbers reach the text.
        const QString major = QString::number(LADOGRAF_VERSION_MAJOR);
        const QString minor = QString::number(LADOGRAF_VERSION_MINOR);
        QCOMPARE(VersionText(kVersionInParentheses | kVersionRevisionAsLetter),
                 " (V" + major + "." + minor + ")");
        QCOMPARE(VersionText(kVersionPlain), QStringLiteral(LADOGRAF_VERSION_TEXT));
    }

    void dateTexts()
    {
        // TZ is set for the test run, so the local fields are known.
        const QDateTime local(QDate(2002, 3, 5), QTime(14, 7, 9));
        const LocalDateTime t = LocalFromEpoch(local.toSecsSinceEpoch());
        QCOMPARE(DateDisplayText(t), QStringLiteral("05.03.2002 14:07:09"));
        QCOMPARE(DateKeyText(t), QStringLiteral("20020305140709"));
        QCOMPARE(DateKeyNumber(t), int64_t(20020305140709LL));
        // Converting the key number back must give the same display text, so the 14-digit key
        // keeps every field down to the second.
        QCOMPARE(DateDisplayText(FromDateKeyNumber(DateKeyNumber(t))), DateDisplayText(t));

        const LocalDateTime late
            = LocalFromEpoch(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)).toSecsSinceEpoch());
        QCOMPARE(DateDisplayText(late), QStringLiteral("31.12.2026 23:59:59"));
        // Comparing key texts as strings keeps time order because the fields run from year down to
        // second at fixed widths.
        QVERIFY(DateKeyText(t) < DateKeyText(late));
    }

    void datesBeyondTheFourDigitYears_data()
    {
        // Seconds since the epoch (UTC), shown in Berlin's time.
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("iso");
        // Builds UTC epoch seconds as days from DaysFromCivil times 86400 plus the time of day,
        // with no time zone involved.
        const auto utc = [](int year, int month, int day, int h, int m, int s) {
            return qint64(DaysFromCivil(year, month, day)) * 86400 + h * 3600 + m * 60 + s;
        };
        // Years past 9999 and year 0 carry an explicit "+" in both texts and negative years a "-",
        // while year 1 shows as plain "0001". The early rows expect the offset +00:53:28.
        QTest::newRow("the last second of 9999 is 10000 in Berlin")
            << utc(9999, 12, 31, 23, 59, 59) << "01.01.+10000 00:59:59"
            << "+10000-01-01T00:59:59+01:00";
        QTest::newRow("year 12026") << utc(12026, 6, 3, 12, 0, 0) << "03.06.+12026 14:00:00"
                                    << "+12026-06-03T14:00:00+02:00";
        QTest::newRow("the year 1 fits") << utc(1, 1, 1, 12, 0, 0) << "01.01.0001 12:53:28"
                                         << "0001-01-01T12:53:28+00:53:28";
        QTest::newRow("year 0") << utc(0, 6, 1, 0, 0, 0) << "01.06.+0000 00:53:28"
                                << "0000-06-01T00:53:28+00:53:28";
        QTest::newRow("year -100") << utc(-100, 9, 22, 0, 0, 0) << "22.09.-0100 00:53:28"
                                   << "-0100-09-22T00:53:28+00:53:28";
    }
    void datesBeyondTheFourDigitYears()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, shown);
        QFETCH(QString, iso);
        // Only length and modified are set; both the ColDate cell text and the ISO text are
        // derived from modified.
        RowFacts facts;
        facts.length = 1;
        facts.modified = seconds;
        QCOMPARE(CellText("/x", facts, ColDate, 1.0f), shown);
        QCOMPARE(IsoLocalTime(facts), iso);
        // Whatever the year, the key keeps the times' order.
        RowFacts later = facts;
        later.modified = seconds + 1;
        QVERIFY(DateKey(facts) < DateKey(later));
    }

    void keysOfAllYearsInOrder()
    {
        std::vector<int64_t> keys;
        // The seconds are listed in ascending order, from half the smallest to half the largest
        // 64-bit value, so the keys must come out sorted too.
        for (const qint64 seconds :
             {qint64(INT64_MIN / 2), qint64(-300000000000LL), qint64(-62167219200LL), qint64(0),
              qint64(253402300799LL), qint64(317000000000LL), qint64(INT64_MAX / 2)}) {
            RowFacts facts;
            facts.modified = seconds;
            keys.push_back(DateKey(facts));
        }
        QVERIFY(std::is_sorted(keys.begin(), keys.end()));
        QVERIFY(keys.front() > KeyValue(RowFacts(), ColDateKey, 1.0f)); // rows without a date come first
    }
};

// QTEST_APPLESS_MAIN runs the slots without creating an application object, so none of these tests
// may rely on widgets or an event loop.
QTEST_APPLESS_MAIN(TestFormat)
#include "tst_format.moc"
