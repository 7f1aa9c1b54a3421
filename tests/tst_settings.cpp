#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <cstdlib>

#include "testsupport.h"

namespace {

constexpr char kWriterVariable[] = "LADOGRAF_TEST_SETTINGS_WRITER";

// This program run again as another instance (FILE;KEY;ROUNDS in the
// variable): writes KEY in rounds, reads each value back, and ends with
// the number of rounds whose value it did not find.
[[maybe_unused]] const int writerStatus = [] {
    const QList<QByteArray> order = qgetenv(kWriterVariable).split(';');
    if (order.size() != 3)
        return 0;
    SetSettingsFile(QFile::decodeName(order[0]));
    const QString key = QString::fromLatin1(order[1]);
    int lost = 0;
    for (int round = 0; round < order[2].toInt(); ++round) {
        SaveProgSetting(key, 100 + round);
        if (GetProgSetting(key, -1) != QString::number(100 + round))
            ++lost;
        SaveProgSettingText(key + QStringLiteral("_Text"), QStringLiteral("Runde %1").arg(100 + round));
    }
    SetSettingsFile(QString());
    std::exit(std::min(lost, 100));
}();

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private:
    QString stored(const QString &key) const { return m_settings->stored(key); }

    std::unique_ptr<TemporarySettings> m_settings;

private Q_SLOTS:
    void init() { m_settings = std::make_unique<TemporarySettings>(); }
    void cleanup() { m_settings.reset(); }

    // Two instances writing at once lose nothing: each finds its own
    // values after every round, and the file keeps both instances' last.
    void twoInstancesWriteAtOnce()
    {
        const int rounds = 60;
        QList<QProcess *> writers;
        for (const char *key : {"Regler0", "Regler1"}) {
            auto *writer = new QProcess(this);
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kWriterVariable),
                               m_settings->file()
                                   + QStringLiteral(";%1;%2").arg(QLatin1String(key)).arg(rounds));
            writer->setProcessEnvironment(environment);
            writer->setProcessChannelMode(QProcess::ForwardedChannels);
            writers.append(writer);
        }
        for (QProcess *writer : writers)
            writer->start(QCoreApplication::applicationFilePath(), {});
        for (QProcess *writer : writers) {
            QVERIFY(writer->waitForFinished(120000));
            QCOMPARE(writer->exitStatus(), QProcess::NormalExit);
            QCOMPARE(writer->exitCode(), 0);
        }
        const QString last = QString::number(100 + rounds - 1);
        QCOMPARE(stored("Regler0"), last);
        QCOMPARE(stored("Regler1"), last);
        QCOMPARE(stored("Regler0_Text"), QStringLiteral("Runde ") + last);
        QCOMPARE(stored("Regler1_Text"), QStringLiteral("Runde ") + last);
        qDeleteAll(writers);
    }

    // The same race made certain: another instance writes while this one
    // holds a change (a batch, as at start-up), to a file of the same
    // length within the same tick of the file system's clock. This one's
    // write must not put back what it had read before.
    void aWriteInBetweenIsKept()
    {
        SaveProgSetting("Regler0", 3);
        SaveProgSetting("Regler1", 199);
        SaveProgSettingText("Regler1_Text", QStringLiteral("Runde 199"));
        const qint64 length = QFileInfo(m_settings->file()).size();
        const QDateTime seen = QFileInfo(m_settings->file()).lastModified();
        {
            SettingsBatch batch;
            SaveProgSetting("Regler0", 4);
            QProcess other;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kWriterVariable),
                               m_settings->file() + QStringLiteral(";Regler1;1"));
            other.setProcessEnvironment(environment);
            other.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(other.waitForFinished(60000));
            QCOMPARE(other.exitCode(), 0);
            // Read as bytes: a QSettings on the file here would share this
            // instance's copy, and write it.
            QFile written(m_settings->file());
            QVERIFY(written.open(QIODevice::ReadOnly));
            const QByteArray bytes = written.readAll();
            QVERIFY2(bytes.contains("Regler1=100") && bytes.contains("Regler1_Text=Runde 100"),
                     bytes.constData());
            QCOMPARE(bytes.size(), length);
            // The same tick: the file's time as this instance last saw it.
            QFile file(m_settings->file());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.setFileTime(seen, QFileDevice::FileModificationTime));
            QCOMPARE(GetProgSetting("Regler0", 0), QStringLiteral("4"));
        }
        QCOMPARE(stored("Regler0"), QStringLiteral("4"));
        QCOMPARE(stored("Regler1"), QStringLiteral("100"));
        QCOMPARE(GetProgSetting("Regler1", 0), QStringLiteral("100"));
    }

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
