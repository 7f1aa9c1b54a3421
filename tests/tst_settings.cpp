#include <QScreen>
#include <QSettings>
#include <QTest>

#include "testsupport.h"

class TestSettings : public QObject
{
    Q_OBJECT

private:
    QString stored(const QString &key) const
    {
        return QSettings(m_settings->file(), QSettings::IniFormat).value(key).toString();
    }
    QPoint centredPosition(const QWidget &w) const
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const double tpp = TwipsPerPixelX();
        const int left = CenterOffset(screen.width() * tpp, w.frameGeometry().width() * tpp);
        const int top = CenterOffset(screen.height() * tpp, w.frameGeometry().height() * tpp);
        return QPoint(qRound(left / tpp), qRound(top / tpp));
    }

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

    void centerOffset_data()
    {
        QTest::addColumn<double>("difference");
        QTest::addColumn<int>("offset");
        QTest::newRow("1001") << 1001.0 << 500;
        QTest::newRow("-1001") << -1001.0 << -500;
        QTest::newRow("1000.5") << 1000.5 << 500;
        QTest::newRow("1001.5") << 1001.5 << 501;
        QTest::newRow("0") << 0.0 << 0;
    }
    void centerOffset()
    {
        QFETCH(double, difference);
        QFETCH(int, offset);
        QCOMPARE(CenterOffset(10000.0 + difference, 10000.0), offset);
    }

    void twipsFollowTheScreen()
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        QCOMPARE(TwipsPerPixelX(), 1440.0 / screen->logicalDotsPerInchX());
        QCOMPARE(ScreenWidthTwips(), screen->geometry().width() * TwipsPerPixelX());
    }

    void restoreFormPos_data()
    {
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<QPoint>("pixels");
        const double tpp = TwipsPerPixelX();
        const QString screenHeight = QString::number(ScreenHeightTwips());
        const QString screenWidth = QString::number(ScreenWidthTwips());
        QTest::newRow("nothing stored") << QString() << QString() << true << QPoint();
        QTest::newRow("corner 0 0 is accepted") << "0" << "0" << false << QPoint(0, 0);
        QTest::newRow("stored place")
            << QString::number(30 * tpp) << QString::number(45 * tpp) << false << QPoint(45, 30);
        QTest::newRow("top at screen height") << screenHeight << "0" << true << QPoint();
        QTest::newRow("left at screen width") << "0" << screenWidth << true << QPoint();
        QTest::newRow("negative top") << "-15" << "0" << true << QPoint();
        QTest::newRow("only top stored") << "0" << QString() << true << QPoint();
        QTest::newRow("not a number") << "abc" << "0" << false << QPoint(0, 0);
        QTest::newRow("too large for 32 bits") << "99999999999" << "0" << true << QPoint();
    }
    void restoreFormPos()
    {
        QFETCH(QString, top);
        QFETCH(QString, left);
        QFETCH(bool, centred);
        QFETCH(QPoint, pixels);
        {
            QSettings store(m_settings->file(), QSettings::IniFormat);
            if (!top.isNull())
                store.setValue("_Top", top);
            if (!left.isNull())
                store.setValue("_Left", left);
        }
        QWidget window;
        window.resize(400, 300);
        window.move(123, 77);
        RestoreFormPos(&window);
        QCOMPARE(window.frameGeometry().topLeft(), centred ? centredPosition(window) : pixels);
    }

    void saveFormPosWritesTopThenLeft()
    {
        QWidget window;
        window.resize(400, 300);
        window.move(20, 10);
        SaveFormPos(&window);
        const double tpp = TwipsPerPixelX();
        QCOMPARE(stored("_Top"), QString::number(10 * tpp));
        QCOMPARE(stored("_Left"), QString::number(20 * tpp));
        // What was saved comes back.
        window.move(300, 200);
        RestoreFormPos(&window);
        QCOMPARE(window.frameGeometry().topLeft(), QPoint(20, 10));
    }

    void centerFormIsNotClamped()
    {
        QWidget window;
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        window.resize(screen.width() + 200, 100);
        CenterForm(&window);
        QCOMPARE(window.frameGeometry().left(), -100);
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
