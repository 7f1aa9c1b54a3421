#include <QSettings>
#include <QTest>

#include "testsupport.h"

class TestSettings : public QObject
{
    Q_OBJECT

private:
    QString stored(const QString &key) const { return m_settings->stored(key); }

    std::unique_ptr<TemporarySettings> m_settings;

private Q_SLOTS:
    void init() { m_settings = std::make_unique<TemporarySettings>(); }
    void cleanup() { m_settings.reset(); }

    void valuesAreStoredAsText()
    {
        QCOMPARE(GetProgSetting("Regler0", 4), QStringLiteral("4"));
        QCOMPARE(GetProgSetting("_Top", -1), QStringLiteral("-1"));
        SaveProgSetting("Regler0", 11);
        SaveProgSetting("_Left", 1215.0f);
        SaveProgSetting("_Top", 1215.5f);
        SaveProgSetting("Neg", -1);
        QCOMPARE(GetProgSetting("Regler0", 4), QStringLiteral("11"));
        QCOMPARE(stored("_Left"), QStringLiteral("1215"));
        QCOMPARE(stored("_Top"), QStringLiteral("1215.5"));
        QCOMPARE(stored("Neg"), QStringLiteral("-1"));
        SaveProgSetting("Regler0", 9);
        QCOMPARE(GetProgSetting("Regler0", 4), QStringLiteral("9"));
        // The store is written through at once.
        QVERIFY(QFile::exists(m_settings->file()));
    }

    void wholeNumberFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<int>("number");
        QTest::newRow("plain") << "11" << true << 11;
        QTest::newRow("empty") << "" << true << 0;
        QTest::newRow("letters") << "abc" << true << 0;
        QTest::newRow("leading number") << " 12abc" << true << 12;
        QTest::newRow("4.5 to even") << "4.5" << true << 4;
        QTest::newRow("5.5 to even") << "5.5" << true << 6;
        QTest::newRow("-2.5 to even") << "-2.5" << true << -2;
        QTest::newRow("comma ends the number") << "1,5" << true << 1;
        QTest::newRow("fraction only") << ".6" << true << 1;
        QTest::newRow("exponent") << "1e3" << true << 1000;
        QTest::newRow("sign only") << "-" << true << 0;
        QTest::newRow("negative") << "-1" << true << -1;
        QTest::newRow("int max") << "2147483647" << true << 2147483647;
        QTest::newRow("int min") << "-2147483648" << true << int(-2147483647 - 1);
        QTest::newRow("just too large") << "2147483647.5" << false << 0;
        QTest::newRow("far too large") << "99999999999" << false << 0;
        QTest::newRow("overflowing exponent") << "1e999" << false << 0;
        QTest::newRow("many digits") << QString(400, QLatin1Char('9')) << false << 0;
        // Too small for a double is not too large: it rounds to 0.
        QTest::newRow("vanishing exponent") << "1e-999" << true << 0;
        QTest::newRow("vanishing negative") << "-1d-44412444124144" << true << 0;
        QTest::newRow("vanishing fraction") << "0." + QString(400, QLatin1Char('0')) + "1" << true << 0;
    }
    void wholeNumberFromText()
    {
        QFETCH(QString, text);
        QFETCH(bool, fits);
        QFETCH(int, number);
        const std::optional<int32_t> result = WholeNumberFromText(text);
        QCOMPARE(result.has_value(), fits);
        if (fits)
            QCOMPARE(*result, number);
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
