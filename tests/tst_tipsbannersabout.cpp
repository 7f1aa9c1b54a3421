#include <QDesktopServices>

#include "mainwindowfixture.h"
#include "services/banner.h"
#include "ui/about/infoform.h"
#include "ui/clickablepicture.h"

class TestTipsBannersAbout : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindowFixture> f;
    UrlCatcher catcher;

    QList<QWidget *> switchedControls() const
    {
        Form1 &w = *f->form;
        return {w.Liste, w.Btn.at(0), w.Btn.at(1), w.Btn.at(2), w.Btn.at(3), w.Btn.at(4),
                w.Btn.at(8), w.Btn.at(9), w.Btn.at(5), w.Btn.at(10), w.Progress,
                w.StatusPanel[0], w.StatusPanel[1]};
    }
    void checkAlwaysPresentTips() const
    {
        Form1 &w = *f->form;
        QCOMPARE(w.ToolTipCheck->toolTip(), QStringLiteral("Schaltet die automatischen Hinweise ein oder aus"));
        QCOMPARE(w.Image1->toolTip(),
                 QStringLiteral("Klicken Sie hier, um noch mehr interessante Fennek-Programme kennenzulernen ..."));
        QCOMPARE(w.Image2->toolTip(), QStringLiteral("Klicken Sie hier für die neuesten Infos des Quarkpost-Magazins!"));
    }
    static void clickOn(QWidget *w)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char *scheme : {"https", "mailto", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "handle");
    }
    void init()
    {
        catcher.urls.clear();
        f = std::make_unique<MainWindowFixture>();
        f->start();
    }
    void cleanup()
    {
        if (InfoForm::instance())
            delete InfoForm::instance();
        f.reset();
    }

    void toolTipsFollowTheCheckBox()
    {
        const QStringList texts = {
            "Ziehen Sie die Namen der zu prüfenden Dateien in diese Liste",
            "Löscht alle Dateinamen aus der obenstehenden Liste",
            "Markiert alle Dateien in der Liste als ausgewählt",
            "Löscht alle Dateimarkierungen",
            "Kehrt die aktuelle Dateiauswahl um",
            "Löscht alle markierten Dateinamen aus der obenstehenden Liste",
            "Startet die Bearbeitung aller markierten Dateien in der Liste",
            "Beendet das Programm",
            "Gibt Zusatzinfos über das Programm",
            "Startet die Online-Hilfe",
            "Zeigt den aktuellen Verarbeitungsstand an",
            "Kleine Statistik über die Dateien in der Liste",
            "Programmstatus und Hinweise für den Anwender",
        };
        const QList<QWidget *> controls = switchedControls();
        QCOMPARE(controls.size(), texts.size());
        auto check = [&](bool on) {
            for (int i = 0; i < controls.size(); ++i)
                QCOMPARE(controls[i]->toolTip(), on ? texts[i] : QString());
            checkAlwaysPresentTips();
        };
        QVERIFY(!f->form->ToolTipCheck->isChecked());
        check(false); // off at start
        clickOn(f->form->ToolTipCheck);
        check(true);
        clickOn(f->form->ToolTipCheck);
        check(false);
        QTest::keyClick(f->form->ToolTipCheck, Qt::Key_Space);
        check(true);
    }

    void bannerAge_data()
    {
        QTest::addColumn<QDateTime>("file");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<bool>("magazine");
        const QDateTime noon(QDate(2026, 12, 12), QTime(12, 0));
        QTest::newRow("60 days") << noon.addDays(-60) << noon << qint64(60) << true;
        QTest::newRow("61 days") << noon.addDays(-61) << noon << qint64(61) << false;
        QTest::newRow("60 days, late vs early")
            << QDateTime(QDate(2026, 10, 13), QTime(23, 59)) << QDateTime(QDate(2026, 12, 12), QTime(0, 1))
            << qint64(60) << true;
        QTest::newRow("61 days, early vs late")
            << QDateTime(QDate(2026, 10, 12), QTime(0, 1)) << QDateTime(QDate(2026, 12, 12), QTime(23, 59))
            << qint64(61) << false;
        QTest::newRow("yesterday 23:59 at 00:01")
            << QDateTime(QDate(2026, 12, 11), QTime(23, 59)) << QDateTime(QDate(2026, 12, 12), QTime(0, 1))
            << qint64(1) << true;
        QTest::newRow("today") << noon.addSecs(-3600) << noon << qint64(0) << true;
        QTest::newRow("in the future") << noon.addDays(400) << noon << qint64(-400) << true;
    }
    void bannerAge()
    {
        QFETCH(QDateTime, file);
        QFETCH(QDateTime, now);
        QFETCH(qint64, days);
        QFETCH(bool, magazine);
        QCOMPARE(CalendarDaysBetween(file, now), days);
        Form1 &w = *f->form;
        const QRect makerBox(Form1::tw(60), Form1::tw(60), Form1::tw(2505), Form1::tw(675));
        ChooseBanner(&w, file, now);
        QCOMPARE(w.Image2->isVisible(), magazine);
        QCOMPARE(w.Image1->isVisible(), !magazine);
        if (magazine)
            QCOMPARE(w.Image2->geometry(), makerBox);
        else
            QCOMPARE(w.Image1->geometry(), makerBox);
    }

    void unreadableProgramDateShowsTheMaker()
    {
        ChooseBanner(f->form.get(), std::nullopt, QDateTime::currentDateTime());
        QVERIFY(f->form->Image1->isVisible());
        QVERIFY(!f->form->Image2->isVisible());
    }

    void runningProgramsOwnDate()
    {
        // This test binary was just built: it is 0 days old, so the magazine shows.
        const std::optional<QDateTime> date = ProgramFileDate();
        QVERIFY(date.has_value());
        QCOMPARE(CalendarDaysBetween(*date, QDateTime::currentDateTime()), qint64(0));
        QVERIFY(f->form->Image2->isVisible());
    }

    void bannersOpenTheirSites()
    {
        Form1 &w = *f->form;
        QCOMPARE(w.Image1->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(w.Image2->cursor().shape(), Qt::BitmapCursor);
        ChooseBanner(&w, QDateTime::currentDateTime(), QDateTime::currentDateTime());
        clickOn(w.Image2);
        ChooseBanner(&w, QDateTime::currentDateTime().addDays(-100), QDateTime::currentDateTime());
        clickOn(w.Image1);
        QCOMPARE(catcher.urls, QList<QUrl>({QUrl("https://www.quarkpost.example"),
                                            QUrl("https://www.fennek-software.example")}));
    }

    void aboutPlacement_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("corner");
        QTest::newRow("640 x 480") << QSize(640, 480) << true;
        QTest::newRow("800 x 600") << QSize(800, 600) << false;
        QTest::newRow("1024 x 480") << QSize(1024, 480) << true;
        QTest::newRow("640 x 1024") << QSize(640, 1024) << true;
        QTest::newRow("641 x 481") << QSize(641, 481) << false;
    }
    void aboutPlacement()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, corner);
        QCOMPARE(InfoForm::PlaceInCorner(screen.width(), screen.height()), corner);
    }

    void aboutDialog()
    {
        Form1 &w = *f->form;
        w.Btn.at(5)->click();
        InfoForm *info = InfoForm::instance();
        QVERIFY(info);
        QVERIFY(info->isVisible());
        QVERIFY(!info->parentWidget()); // no owner
        QVERIFY(!info->isModal());
        QCOMPARE(info->windowTitle(), QStringLiteral("Ladograf - Info"));
        QCOMPARE(info->size(), QSize(Form1::tw(9390), Form1::tw(4875)));
        QCOMPARE(info->Btn.at(1)->text(), QStringLiteral("Fennek besuchen"));
        QCOMPARE(info->Btn.at(0)->text(), QStringLiteral("&Mail an Fennek schreiben"));
        QCOMPARE(info->Btn.at(3)->text(), QStringLiteral("&Schliessen"));
        QCOMPARE(info->Btn.at(1)->toolTip(), QStringLiteral("... startet Ihren Internet-Browser mit dem Ziel www.fennek-software.example/neu"));
        QCOMPARE(info->Btn.at(3)->toolTip(), QStringLiteral("... bringt Sie zurück zum Programm"));

        const QStringList blocks = info->Label.at(0)->text().split("\n\n");
        QCOMPARE(blocks.size(), 3);
        QCOMPARE(blocks[0], QStringLiteral("Ladograf (V1.5) – Praktische Ladezeitkontrolle für Webseiten"));
        QCOMPARE(blocks[1], QStringLiteral("Copyright © %1 Fennek Software").arg(QDate::currentDate().year()));
        QVERIFY(blocks[2].startsWith(QStringLiteral("Ladograf gehört zu einer ganzen Serie")));
        QVERIFY(blocks[2].contains(QStringLiteral("WWW.FENNEK-SOFTWARE.EXAMPLE. Mit einem Klick")));

        // A second click shows the same window and does not rebuild its text.
        info->Label.at(0)->setText("unverändert");
        w.Btn.at(5)->click();
        QCOMPARE(InfoForm::instance(), info);
        QCOMPARE(info->Label.at(0)->text(), QStringLiteral("unverändert"));
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(windows.begin(), windows.end(),
                               [](QWidget *t) { return qobject_cast<InfoForm *>(t) != nullptr; }),
                 1);

        // Esc and Enter trigger no button.
        info->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(info));
        QTest::keyClick(info, Qt::Key_Escape);
        QTest::keyClick(info, Qt::Key_Return);
        QVERIFY(info->isVisible());
        QVERIFY(catcher.urls.isEmpty());

        clickOn(info->Image1);
        info->Btn.at(1)->click();
        info->Btn.at(0)->click();
        info->BtnClick(2); // no such button
        QCOMPARE(catcher.urls.size(), 3);
        QCOMPARE(catcher.urls[0], QUrl("https://www.fennek-software.example"));
        QCOMPARE(catcher.urls[1], QUrl("https://www.fennek-software.example"));
        QCOMPARE(catcher.urls[2].scheme(), QStringLiteral("mailto"));
        QCOMPARE(catcher.urls[2].toString(QUrl::PrettyDecoded), InfoForm::MailAddress());
#ifdef Q_OS_LINUX
        QCOMPARE(InfoForm::MailAddress(),
                 "mailto:support@fennek-software.example?subject=Ladograf (V1.5) unter Linux " + WinVersionText());
#endif

        // Closing unloads it; the next showing loads the text again.
        QPointer<InfoForm> closed = info;
        info->Btn.at(3)->click();
        QTRY_VERIFY(closed.isNull());
        w.Btn.at(5)->click();
        QVERIFY(InfoForm::instance());
        QCOMPARE(InfoForm::instance()->Label.at(0)->text().split("\n\n").size(), 3);
    }

    void aboutOutlivesTheMainWindow()
    {
        f->form->Btn.at(5)->click();
        QPointer<InfoForm> info = InfoForm::instance();
        f->click(9); // "&Ende"
        QVERIFY(!f->form->isVisible());
        QVERIFY(info && info->isVisible());
        QVERIFY(QSettings(f->settings.file(), QSettings::IniFormat).contains("_Left"));
    }
};

QTEST_MAIN(TestTipsBannersAbout)
#include "tst_tipsbannersabout.moc"
