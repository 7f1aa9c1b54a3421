/*
 * Checks the main window's tool tips, its banner choice and banner clicks, and the about window,
 * all by driving real widgets. Each case gets a fresh MainWindowFixture, built in init and
 * destroyed in cleanup. Before the fixture starts, init sends every https, mailto and file address
 * that desktop services would open to the UrlCatcher, so a case can compare the addresses in click
 * order instead of launching anything. The banner rule is tested both as pure functions, with
 * fixed times, and on the running window, whose choice depends on the age of the test executable
 * itself.
 */
#include <QDesktopServices>

#include "mainwindowfixture.h"
#include "services/banner.h"
#include "services/shell.h"
#include "ui/about/infoform.h"
#include "ui/clickablepicture.h"

class TestTipsBannersAbout : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init and dropped by cleanup, so no window state carries from one case to the
    // next.
    std::unique_ptr<MainWindowFixture> f;
    // Receives each opened address through its handle slot; init empties its list before every
    // case.
    UrlCatcher catcher;

    // The order must match the texts list in toolTipsFollowTheCheckBox item for item, because the
    // check pairs them by index.
    QList<QWidget *> switchedControls() const
    {
        return {f->liste(),    f->button(0),      f->button(1),     f->button(2), f->button(3),
                f->button(4),  f->button(8),      f->button(9),     f->button(5), f->button(10),
                f->progress(), f->statusPanel(1), f->statusPanel(2)};
    }
    // These three tips stay whether the check box is on or off, so check() compares them in both
    // states.
    void checkAlwaysPresentTips() const
    {
        QCOMPARE(f->tipsCheck()->toolTip(),
                 QStringLiteral("Schaltet die automatischen Hinweise ein oder aus"));
        QCOMPARE(f->banner(1)->toolTip(),
                 QStringLiteral(
                     "Klicken Sie hier, um noch mehr interessante Fennek-Programme kennenzulernen ..."));
        QCOMPARE(f->banner(2)->toolTip(),
                 QStringLiteral("Klicken Sie hier für die neuesten Infos des Quarkpost-Magazins!"));
    }
    // Clicks the middle of the widget's own rectangle, so small or offset widgets are still hit.
    static void clickOn(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

private Q_SLOTS:
    // Removes the handlers so desktop services stop calling the catcher once the test object goes
    // away.
    void cleanupTestCase()
    {
        for (const char *scheme : {"https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    void init()
    {
        // Every case catches what is opened (one that takes the catcher away
        // gets it back here, even when it failed).
        for (const char *scheme : {"https", "mailto", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "handle");
        catcher.urls.clear();
        f = std::make_unique<MainWindowFixture>();
        f->start();
    }
    // Destroys the main window after each case, whatever the case left open.
    void cleanup() { f.reset(); }

    // The check box starts unchecked. A mouse click and the Space key both toggle it. When it is
    // on, every switched control shows its text; when it is off, each one shows an empty tip.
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
        // Guards the index pairing: 13 controls against 13 texts.
        QCOMPARE(controls.size(), texts.size());
        auto check = [&](bool on) {
            for (int i = 0; i < controls.size(); ++i)
                QCOMPARE(controls[i]->toolTip(), on ? texts[i] : QString());
            checkAlwaysPresentTips();
        };
        QVERIFY(!f->tipsCheck()->isChecked());
        check(false); // off at start
        clickOn(f->tipsCheck());
        check(true);
        clickOn(f->tipsCheck());
        check(false);
        QTest::keyClick(f->tipsCheck(), Qt::Key_Space);
        check(true);
    }

    // Age is counted in calendar days, not in 24-hour spans. 23:59 one day to 00:01 the next
    // counts as 1 day although only two minutes pass. Files 60 days old or less choose the
    // magazine and 61 days choose the maker. A file dated in the future gives negative days, -400,
    // and so still gets the magazine.
    void bannerAge_data()
    {
        QTest::addColumn<QDateTime>("file");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<bool>("magazine");
        // A fixed moment keeps the results independent of the clock the test runs on.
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
        QCOMPARE(ChooseBanner(file, now), magazine ? Banner::Magazine : Banner::Maker);
    }

    void unreadableProgramDateShowsTheMaker()
    {
        // When the program's date cannot be read there is no age to compare, and the maker banner
        // is chosen.
        QCOMPARE(ChooseBanner(std::nullopt, QDateTime::currentDateTime()), Banner::Maker);
    }

    void runningProgramsOwnDate()
    {
        // The window chose by the date of this very program file.
        const std::optional<QDateTime> date = ProgramFileDate();
        QVERIFY(date.has_value());
        // ProgramFileDate must equal the last-modified time of the running executable.
        QCOMPARE(*date, QFileInfo(QCoreApplication::applicationFilePath()).lastModified());
        const bool magazine = CalendarDaysBetween(*date, QDateTime::currentDateTime()) <= 60;
        // Exactly one banner is visible, chosen by the same 60-day rule applied to the current
        // time.
        QCOMPARE(f->banner(2)->isVisible(), magazine);
        QCOMPARE(f->banner(1)->isVisible(), !magazine);
        // Whichever shows, it fills the maker's box: 60, 60, 2505, 675 twips.
        QCOMPARE((magazine ? f->banner(2) : f->banner(1))->geometry(), QRect(4, 4, 167, 45));
    }

    void bannersOpenTheirSites()
    {
        // Both banners carry a bitmap cursor rather than a standard shape.
        QCOMPARE(f->banner(1)->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(f->banner(2)->cursor().shape(), Qt::BitmapCursor);
        // Both react to a click, whichever the window shows.
        for (int number : {1, 2})
            f->banner(number)->setVisible(true);
        clickOn(f->banner(2));
        clickOn(f->banner(1));
        // The caught addresses follow the click order, banner 2 before banner 1.
        QCOMPARE(catcher.urls, QList<QUrl>({QUrl("https://www.quarkpost.example"),
                                            QUrl("https://www.fennek-software.example")}));
    }

    // Unsetting the handlers removes the catcher; init restores it for the next case.
    void withoutAnOpenerTheUserIsTold()
    {
        // With no program to open a web address, a mail, the help or a
        // folder (no xdg-open), each way there says so instead of nothing.
        for (const char *scheme : {"https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        const QString told = QStringLiteral(
            "Es ist kein Programm eingerichtet, das dies öffnen kann.\nUnter Linux öffnet xdg-open aus dem "
            "Paket xdg-utils Webseiten, Mails und Ordner mit den Programmen der Arbeitsumgebung.");
        // The help way needs a help file beside the program. An empty one in a temporary folder is
        // enough once SetAppPathOverride points the program path there.
        QTemporaryDir programDir; // with the help file
        QFile help(programDir.filePath(QStringLiteral("hilfe.htm")));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.close();
        SetAppPathOverride(programDir.path());
        const std::vector<std::pair<const char *, std::function<void()>>> ways = {
            {"banner", [&]() { clickOn(f->banner(1)->isVisible() ? f->banner(1) : f->banner(2)); }},
            {"help", [&]() { f->click(BtnHelp); }},
            {"about: mail",
             [&]() {
                 f->click(BtnInfo);
                 InfoForm::instance()->Btn.at(InfoForm::BtnMail)->click();
             }},
        };
        for (const auto &[what, go] : ways) {
            // A fresh box per way, armed before the action, so a message left over from one way
            // cannot count for the next.
            SeenMessageBox box;
            AnswerNextMessageBox(&box);
            go();
            // The way's name is the failure message, so a failure shows which way stayed silent.
            QVERIFY2(box.seen, what);
            QCOMPARE(box.text, told);
        }
        // The override is cleared before programDir goes out of scope and deletes the folder.
        SetAppPathOverride(QString());
        // Deletes the about window opened by the mail way, so it does not stay open after this
        // case.
        delete InfoForm::instance();
    }

    void aboutPlacement_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("corner");
        // In these rows the corner is chosen when the width is at most 640 or the height at most
        // 480. For example, 1024 x 480 gives true, while 641 x 481 gives false.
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
        QCOMPARE(InfoForm::placeInCorner(screen.width(), screen.height()), corner);
    }

    void aboutDialog()
    {
        // The expected title suffix is " (V" plus major and minor version, with a leading space so
        // it joins the name directly.
        const QString version
            = QStringLiteral(" (V%1.%2)").arg(LADOGRAF_VERSION_MAJOR).arg(LADOGRAF_VERSION_MINOR);
        f->button(5)->click();
        InfoForm *info = InfoForm::instance();
        QVERIFY(info);
        QVERIFY(info->isVisible());
        // Having no parent makes it a top-level window of its own; aboutOutlivesTheMainWindow
        // relies on this.
        QVERIFY(!info->parentWidget()); // no owner
        QVERIFY(!info->isModal());
        QCOMPARE(info->windowTitle(), QStringLiteral("Ladograf - Info"));
        QCOMPARE(info->size(), QSize(626, 325)); // 9390 x 4875 twips
        QCOMPARE(info->Btn.at(1)->text(), QStringLiteral("Fennek besuchen"));
        QCOMPARE(info->Btn.at(0)->text(), QStringLiteral("&Mail an Fennek schreiben"));
        QCOMPARE(info->Btn.at(3)->text(), QStringLiteral("&Schliessen"));
        QCOMPARE(info->Btn.at(1)->toolTip(),
                 QStringLiteral(
                     "... startet Ihren Internet-Browser mit dem Ziel www.fennek-software.example/neu"));
        QCOMPARE(info->Btn.at(3)->toolTip(), QStringLiteral("... bringt Sie zurück zum Programm"));

        const QStringList blocks = info->Label.at(0)->text().split("\n\n");
        QCOMPARE(blocks.size(), 3);
        QCOMPARE(blocks[0],
                 "Ladograf" + version + QStringLiteral(" – Praktische Ladezeitkontrolle für Webseiten"));
        QCOMPARE(blocks[1],
                 QStringLiteral("Copyright © %1 Fennek Software").arg(QDate::currentDate().year()));
        QVERIFY(blocks[2].startsWith(QStringLiteral("Ladograf gehört zu einer ganzen Serie")));
        QVERIFY(blocks[2].contains(QStringLiteral("WWW.FENNEK-SOFTWARE.EXAMPLE. Mit einem Klick")));

        // A second click shows the same window and does not rebuild its text.
        info->Label.at(0)->setText("unverändert");
        f->button(5)->click();
        QCOMPARE(InfoForm::instance(), info);
        QCOMPARE(info->Label.at(0)->text(), QStringLiteral("unverändert"));
        const QWidgetList windows = QApplication::topLevelWidgets();
        // Only one InfoForm exists among the top-level windows, so the second click reused the
        // first window.
        QCOMPARE(std::count_if(windows.begin(), windows.end(),
                               [](QWidget *t) { return qobject_cast<InfoForm *>(t) != nullptr; }),
                 1);

        // Esc and Enter trigger no button.
        info->activateWindow();
        // Key events reach the dialog only once it is the active window. Without this wait, Esc
        // and Return could go elsewhere, and the check would prove nothing.
        QVERIFY(QTest::qWaitForWindowActive(info));
        QTest::keyClick(info, Qt::Key_Escape);
        QTest::keyClick(info, Qt::Key_Return);
        QVERIFY(info->isVisible());
        QVERIFY(catcher.urls.isEmpty());

        clickOn(info->Image1);
        info->Btn.at(1)->click();
        info->Btn.at(0)->click();
        // Three addresses in click order: the picture, then the visit button, then the mail
        // button.
        QCOMPARE(catcher.urls.size(), 3);
        QCOMPARE(catcher.urls[0], QUrl("https://www.fennek-software.example"));
        QCOMPARE(catcher.urls[1], QUrl("https://www.fennek-software.example"));
        QCOMPARE(catcher.urls[2].scheme(), QStringLiteral("mailto"));
        // PrettyDecoded turns the URL back into the readable form that mailAddress returns.
        QCOMPARE(catcher.urls[2].toString(QUrl::PrettyDecoded), InfoForm::mailAddress());
#ifdef Q_OS_LINUX
        QCOMPARE(InfoForm::mailAddress(), "mailto:support@fennek-software.example?subject=Ladograf" + version
                                              + " unter Linux " + SystemVersionText());
#endif

        // Closing unloads it; the next showing loads the text again.
        QPointer<InfoForm> closed = info;
        info->Btn.at(3)->click();
        // The window may be destroyed only after pending events run, so the check retries until
        // the pointer clears.
        QTRY_VERIFY(closed.isNull());
        f->button(5)->click();
        QVERIFY(InfoForm::instance());
        // A fresh window builds its text again, so the marker set earlier is gone and the three
        // blocks are back.
        QCOMPARE(InfoForm::instance()->Label.at(0)->text().split("\n\n").size(), 3);
    }

    // Ending the main window with button 9 leaves the parentless about window open, and ending
    // still writes the settings, as the _Left key shows.
    void aboutOutlivesTheMainWindow()
    {
        f->button(5)->click();
        QPointer<InfoForm> info = InfoForm::instance();
        f->click(9); // "&Ende"
        QVERIFY(!f->form->isVisible());
        QVERIFY(info && info->isVisible());
        QVERIFY(QSettings(f->settings.file(), QSettings::IniFormat).contains("_Left"));
    }
};

// QTEST_MAIN creates the application the widgets need. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestTipsBannersAbout)
#include "tst_tipsbannersabout.moc"
