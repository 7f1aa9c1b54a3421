/*
 * Checks the window placement helpers on the offscreen test screen, whose size and dpi
 * initTestCase asserts before anything else: CenterOffset rounding, twip–pixel conversion,
 * RestoreFormPos reading "_Top" and "_Left" from a TemporarySettings store, SaveFormPos, and
 * CenterForm. Each test gets a fresh settings store from init, which cleanup drops, so stored
 * positions never carry over between rows.
 */
#include <QScreen>
#include <QSettings>
#include <QTest>

#include "services/formposition.h"
#include "testsupport.h"
#include "ui/placement.h"
#include "ui/twips.h"

// Window placement on the offscreen test screen (800 x 800 pixels, 96 dpi).
class TestPlacement : public QObject
{
    Q_OBJECT

private:
    QString stored(const QString &key) const { return m_settings->stored(key); }
    std::unique_ptr<TemporarySettings> m_settings;

private Q_SLOTS:
    // Every expected pixel and twip value below rests on this screen size and dpi.
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(800, 800));
        QCOMPARE(QGuiApplication::primaryScreen()->logicalDotsPerInchX(), 96.0);
    }
    void init() { m_settings = std::make_unique<TemporarySettings>(); }
    void cleanup() { m_settings.reset(); }

    void centerOffset_data()
    {
        QTest::addColumn<double>("difference");
        QTest::addColumn<int>("offset");
        // The offset is half the difference: 500.5 gives 500, 500.25 gives 500, 500.75 gives 501
        // and −500.5 gives −500.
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
        // The test screen: 800 x 800 pixels at 96 dpi, 15 twips a pixel.
        QCOMPARE(TwipsPerPixelX(), 15.0);
        QCOMPARE(TwipsPerPixelY(), 15.0);
        QCOMPARE(TwipsToPixelsX(1500), 100);
        // 7.5 / 15 = 0.5 rounds to 0 and 22.5 / 15 = 1.5 rounds to 2.
        QCOMPARE(TwipsToPixelsY(7.5), 0); // half a pixel: to even
        QCOMPARE(TwipsToPixelsY(22.5), 2);
        // 800 pixels × 15 twips = 12000 twips on each axis.
        QCOMPARE(ScreenWidthTwips(), 12000.0);
        QCOMPARE(ScreenHeightTwips(), 12000.0);
    }

    void restoreFormPos_data()
    {
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<QPoint>("pixels");
        // Values are in twips; "675" left and "450" top give 45 and 30 pixels. 0 to 11999 is
        // accepted (11999 / 15 rounds to 800), while 12000, a negative value, a lone top or a
        // value too large for 32 bits falls back to centring; "abc" reads as 0 and is accepted.
        QTest::newRow("nothing stored") << QString() << QString() << true << QPoint();
        QTest::newRow("corner 0 0 is accepted") << "0"
                                                << "0" << false << QPoint(0, 0);
        QTest::newRow("stored place") << "450"
                                      << "675" << false << QPoint(45, 30);
        QTest::newRow("last twip on the screen") << "11999"
                                                 << "11999" << false << QPoint(800, 800);
        QTest::newRow("top at screen height") << "12000"
                                              << "0" << true << QPoint();
        QTest::newRow("left at screen width") << "0"
                                              << "12000" << true << QPoint();
        QTest::newRow("negative top") << "-15"
                                      << "0" << true << QPoint();
        QTest::newRow("only top stored") << "0" << QString() << true << QPoint();
        QTest::newRow("not a number") << "abc"
                                      << "0" << false << QPoint(0, 0);
        QTest::newRow("too large for 32 bits") << "99999999999"
                                               << "0" << true << QPoint();
    }
    void restoreFormPos()
    {
        QFETCH(QString, top);
        QFETCH(QString, left);
        QFETCH(bool, centred);
        QFETCH(QPoint, pixels);
        {
            QSettings store(m_settings->file(), QSettings::IniFormat);
            // A null QString means the key is left out of the file entirely.
            if (!top.isNull())
                store.setValue("_Top", top);
            if (!left.isNull())
                store.setValue("_Left", left);
        }
        QWidget window;
        window.resize(400, 300);
        // 123, 77 is neither the centred place nor any expected point, so a pass shows that
        // RestoreFormPos moved the window.
        window.move(123, 77);
        RestoreFormPos(&window);
        // Centred: (800 - 400) px = 6000 twips, halved 3000, 200 px; (800 - 300) px, 250 px.
        QCOMPARE(window.frameGeometry().topLeft(), centred ? QPoint(200, 250) : pixels);
    }

    void saveFormPosWritesTopThenLeft()
    {
        QWidget window;
        window.resize(400, 300);
        window.move(20, 10);
        // 10 px × 15 = 150 twips top and 20 px × 15 = 300 twips left.
        SaveFormPos(&window);
        QCOMPARE(stored("_Top"), QStringLiteral("150"));
        QCOMPARE(stored("_Left"), QStringLiteral("300"));
        // What was saved comes back.
        window.move(300, 200);
        RestoreFormPos(&window);
        QCOMPARE(window.frameGeometry().topLeft(), QPoint(20, 10));
    }

    void aWindowLargerThanTheScreenStaysWithinReach()
    {
        // Centred, a window 200 px wider and 100 px taller than the screen
        // would start at -100, -50, its title bar out of reach.
        QWidget window;
        window.resize(1000, 900);
        // Both coordinates are clamped to 0 instead of the negative centred values.
        CenterForm(&window);
        QCOMPARE(window.frameGeometry().topLeft(), QPoint(0, 0));
        // A smaller one is centred as ever.
        window.resize(400, 300);
        CenterForm(&window);
        QCOMPARE(window.frameGeometry().topLeft(), QPoint(200, 250));
    }
};

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
