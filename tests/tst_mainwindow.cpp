/*
 * Drives the main window through MainWindowFixture, which is built fresh in init() and released in
 * cleanup() so every test begins with a new fixture. A test seeds settings keys with store()
 * before f->start(), because start() is where the window reads them. It then works the window
 * through the fixture's buttons, sliders, file drops and tab keys. It checks the texts, selection,
 * stored keys and geometry that result. Buttons are addressed by index; the captions map in
 * layout() ties each index to its caption, which is how the other tests' clicks can be read.
 */
#include <QDesktopServices>
#include <QSettings>

#include "mainwindowfixture.h"
#include "model/figures/transferrates.h"
#include "services/shell.h"

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Created anew for each test, so nothing a test sets up on the window or the fixture is left
    // for the next test.
    std::unique_ptr<MainWindowFixture> f;

    // Reads a key back as the window stored it, through the fixture's own settings access.
    QString stored(const QString &key) const { return f->settings.stored(key); }
    void store(const QString &key, const QString &value) const
    {
        // The temporary QSettings is destroyed at the end of the statement, which writes the value
        // to the INI file before the window is started and reads it.
        QSettings(f->settings.file(), QSettings::IniFormat).setValue(key, value);
    }

private Q_SLOTS:
    void init() { f = std::make_unique<MainWindowFixture>(); }
    void cleanup() { f.reset(); }

    // With no stored keys, the window starts with its defaults and writes them back.
    void firstStart()
    {
        f->start();
        Form1 &w = *f->form;
        QCOMPARE(w.windowTitle(), QStringLiteral("Ladograf"));
        // Rate slider position 4 is the one labelled "Modem 56 kBit"; availability starts at 90.
        QCOMPARE(f->slider(0)->value(), 4);
        QCOMPARE(f->sliderLabel(0)->text(), QStringLiteral("Modem 56 kBit"));
        QCOMPARE(f->slider(1)->value(), 90);
        QCOMPARE(f->sliderLabel(1)->text(), QStringLiteral("90 %"));
        QCOMPARE(f->hintText(), QStringLiteral("Ziehen Sie die zu prüfenden Dateien in die obige Liste ..."));
        QCOMPARE(f->countText(), QStringLiteral("0 Dateien, davon 0 ausgewählt"));
        QCOMPARE(f->totalText(), QStringLiteral("( keine Auswahl )"));
        // Buttons 4 ("Aus&gew. löschen") and 8 ("&Neuberechnung") stay disabled while the list is
        // empty.
        QVERIFY(!f->button(4)->isEnabled());
        QVERIFY(!f->button(8)->isEnabled());
        QCOMPARE(f->progress()->value(), 0);
        QCOMPARE(w.cursor().shape(), Qt::ArrowCursor); // default pointer
        // Both keys are written during every start.
        QCOMPARE(stored("Regler0"), QStringLiteral("4"));
        QCOMPARE(stored("Regler1"), QStringLiteral("90"));
        // No stored place: centred on the 800 x 800 test screen, by the frame (the
        // offscreen frame adds 2 px a side: 629 x 410). Left: (800 - 629) px = 2565
        // twips, halved 1282, 85 px; top: (800 - 410) px = 5850 twips, 2925, 195 px.
        QCOMPARE(w.frameGeometry().size(), QSize(629, 410));
        QCOMPARE(w.frameGeometry().topLeft(), QPoint(85, 195));
        QVERIFY(w.isVisible());
    }

    // Stored slider keys are kept only when they lie in range; anything else falls back to the
    // defaults 4 and 90 instead of being clamped.
    void storedSliders_data()
    {
        QTest::addColumn<QString>("regler0");
        QTest::addColumn<QString>("regler1");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("availability");
        QTest::newRow("11 and 10") << "11"
                                   << "10" << 11 << 10;
        QTest::newRow("1 and 100") << "1"
                                   << "100" << 1 << 100;
        // Below the minima (1 and 10) both fall back to the defaults; clamping would have given 1
        // and 10.
        QTest::newRow("0 and 9") << "0"
                                 << "9" << 4 << 90;
        // Above the maxima (11 and 100) both fall back to the defaults, not to 11 and 100.
        QTest::newRow("12 and 101") << "12"
                                    << "101" << 4 << 90;
        QTest::newRow("abc and empty") << "abc"
                                       << "" << 4 << 90;
        // Halves round to even: 4.5 gives 4, 55.5 gives 56, and on the next row 5.5 gives 6 and
        // 54.5 gives 54.
        QTest::newRow("4.5 to even") << "4.5"
                                     << "55.5" << 4 << 56;
        QTest::newRow("5.5 to even") << "5.5"
                                     << "54.5" << 6 << 54;
        QTest::newRow("too large for 32 bits") << "99999999999"
                                               << "-99999999999" << 4 << 90;
        // These are also the figures a 16-bit wrap would give (65540 − 65536 = 4, 65626 − 65536 =
        // 90), and they are the defaults as well.
        QTest::newRow("wraps in 16 bits") << "65540"
                                          << "65626" << 4 << 90;
    }
    // Besides the slider positions, the availability label and both keys must show the value that
    // was actually used, not the one that was stored.
    void storedSliders()
    {
        QFETCH(QString, regler0);
        QFETCH(QString, regler1);
        QFETCH(int, rate);
        QFETCH(int, availability);
        store("Regler0", regler0);
        store("Regler1", regler1);
        f->start();
        QCOMPARE(f->slider(0)->value(), rate);
        QCOMPARE(f->slider(1)->value(), availability);
        QCOMPARE(f->sliderLabel(1)->text(), QString::number(availability) + " %");
        QCOMPARE(stored("Regler0"), QString::number(rate));
        QCOMPARE(stored("Regler1"), QString::number(availability));
    }

    // A stored place of 0 and 0 overrides the centring that firstStart checks, and puts the frame
    // at the screen's origin.
    void storedPlace()
    {
        store("_Top", "0");
        store("_Left", "0");
        f->start();
        QCOMPARE(f->form->frameGeometry().topLeft(), QPoint(0, 0));
    }

    void layout()
    {
        f->start();
        Form1 &w = *f->form;
        // 9375 x 6090 twips; 625 x 406 pixels at 96 dpi.
        QCOMPARE(w.size(), QSize(625, 406));
        // Equal minimum and maximum sizes make the window a fixed size, matching the missing
        // maximize button.
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);

        const QMap<int, QString> captions
            = {{0, "Liste l&öschen"},   {1, "Alle aus&wählen"}, {2, "&Keine Auswahl"}, {3, "Ausw. &umkehren"},
               {4, "Aus&gew. löschen"}, {5, "&Info"},           {8, "&Neuberechnung"}, {9, "&Ende"},
               {10, "H&ilfe"}};
        // Exactly nine push buttons, one per caption; indices 6 and 7 are absent on purpose, as
        // the next check confirms.
        QCOMPARE(int(w.findChildren<QPushButton *>().size()), int(captions.size()));
        for (auto it = captions.begin(); it != captions.end(); ++it) {
            QPushButton *b = f->button(it.key());
            QCOMPARE(b->text(), it.value());
            // No button is default or auto-default, so Enter in the list never fires one of them.
            QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(it.value()));
        }
        QVERIFY(!w.findChild<QPushButton *>("Btn6") && !w.findChild<QPushButton *>("Btn7"));

        QCOMPARE(f->control<QGroupBox>("Frame1")->title(),
                 QStringLiteral("Liste der zu prüfenden Dateien (Mit der Maus hier hineinziehen... )"));
        QCOMPARE(f->control<QGroupBox>("Frame2")->title(), QStringLiteral("Steuerung"));
        QCOMPARE(f->tipsCheck()->text(), QStringLiteral("Autom. Tipps"));
        QVERIFY(!f->tipsCheck()->isChecked());
        const QStringList headings = {"Transferrate", "Serververfügbarkeit", "Gesamtladezeit"};
        for (int i = 0; i < 3; ++i) {
            const QLabel *heading = f->control<QLabel>(QStringLiteral("Label1_%1").arg(i));
            QCOMPARE(heading->text(), headings[i]);
            QVERIFY(heading->font().italic());
            QCOMPARE(heading->palette().color(QPalette::WindowText), QColor(Qt::yellow));
            QCOMPARE(heading->palette().color(QPalette::Window), QColor(Qt::black));
        }
        // Rate slider runs over 1 to 11 with a page step of 2; availability over 10 to 100 with a
        // page step of 10.
        QCOMPARE(f->slider(0)->minimum(), 1);
        QCOMPARE(f->slider(0)->maximum(), 11);
        QCOMPARE(f->slider(0)->singleStep(), 1);
        QCOMPARE(f->slider(0)->pageStep(), 2);
        QCOMPARE(f->slider(1)->minimum(), 10);
        QCOMPARE(f->slider(1)->maximum(), 100);
        QCOMPARE(f->slider(1)->pageStep(), 10);

        // What the header shows: four titled columns and the untitled
        // spacer; the key columns behind them never show and cannot be
        // dragged or resized into view.
        QHeaderView *header = f->liste()->header();
        QStringList shown;
        for (int c = 0; c < header->count(); ++c) {
            if (!header->isSectionHidden(c))
                shown << f->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        }
        QCOMPARE(shown, QStringList({"Dateiname", "Größe", "Datum", "Dauer h:mm:ss", ""}));
        QVERIFY(!header->sectionsMovable());
        // Figure columns hold their longest texts uncut.
        const QFontMetrics metrics(f->liste()->font());
        // The widths are measured against the widest texts each column can hold, in the list's own
        // font.
        QVERIFY(header->sectionSize(1) > metrics.horizontalAdvance("nicht gefunden"));
        QVERIFY(header->sectionSize(2) > metrics.horizontalAdvance("28.08.2026 28:28:28"));
        QVERIFY(header->sectionSize(3) > metrics.horizontalAdvance("Dauer h:mm:ss"));
        QVERIFY(header->sectionSize(0) >= 100); // 1500 twips
        // The spacer fills the rest: no horizontal scroll bar on an empty list.
        QVERIFY(!f->liste()->horizontalScrollBar()->isVisible());

        // Keyboard order, and then the banner that shows.
        QWidget *banner = f->banner(1)->isVisible() ? f->banner(1) : f->banner(2);
        QWidget *order[] = {f->liste(),    f->button(1),   f->button(2), f->button(3), f->button(4),
                            f->button(0),  f->tipsCheck(), f->slider(0), f->slider(1), f->button(8),
                            f->button(10), f->button(5),   f->button(9), banner};
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->liste()));
        for (QWidget *next : order) {
            // Tab goes only to enabled widgets, so a disabled button is skipped instead of being
            // expected to take focus.
            if (next == f->liste() || !next->isEnabled())
                continue; // disabled buttons are passed over
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        // One more Tab after the last widget wraps focus back to the list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->liste()));
    }

    void workedPass()
    {
        // 100000 bytes shows as 97,7 KB (100000 / 1024 = 97.66).
        const QString path = f->makeFile("seite.htm", 100000, QDateTime(QDate(2002, 3, 5), QTime(14, 7, 9)));
        f->start();
        f->dropPaths({path});
        // After the four shown columns and the empty spacer come the hidden key columns: the date
        // as yyyyMMddhhmmss, the size as eight hex digits (0x186A0 = 100000), and a further hex
        // key.
        QCOMPARE(f->rowTexts(0), QStringList({path, "97,7 KB", "05.03.2002 14:07:09", "0:00:21", "",
                                              "20020305140709", "000186A0", "000000D2"}));
        QCOMPARE(f->countText(), QStringLiteral("1 Datei, davon 1 ausgewählt"));
        QCOMPARE(f->totalText(), QStringLiteral("0:00:21 für 97,7 KB"));
        QVERIFY(f->button(4)->isEnabled());
        QVERIFY(f->button(8)->isEnabled());
        QCOMPARE(f->progress()->value(), 0);
        QCOMPARE(f->form->cursor().shape(), Qt::ArrowCursor);
    }

    // Zero-byte files are counted as selected but give no total; only a file with bytes does.
    void passCountsAndTotals()
    {
        const QString empty1 = f->makeFile("leer1.txt", 0);
        const QString empty2 = f->makeFile("leer2.txt", 0);
        const QString big = f->makeFile("gross.bin", 1048576);
        f->start();
        f->dropPaths({empty1, empty2});
        // Only empty files selected: no time, though two rows are selected.
        QCOMPARE(f->countText(), QStringLiteral("2 Dateien, davon 2 ausgewählt"));
        QCOMPARE(f->totalText(), QStringLiteral("( keine Auswahl )"));
        QVERIFY(f->button(4)->isEnabled());
        QCOMPARE(f->rowTexts(0).mid(1), QStringList({"0 Byte", f->rowTexts(0)[2], "0:00:00", "",
                                                     f->rowTexts(0)[5], "00000000", "00000000"}));
        // Button 2 ("&Keine Auswahl") clears the selection, so only the file dropped next ends up
        // selected.
        f->click(2); // none selected
        f->dropPaths({big});
        QCOMPARE(f->countText(), QStringLiteral("3 Dateien, davon 1 ausgewählt"));
        // 1 MB takes 0:03:40 at the default sliders; the doubled file below takes twice as long,
        // 0:07:20.
        QCOMPARE(f->totalText(), QStringLiteral("0:03:40 für 1 MB"));
        // Unselected rows are recalculated too.
        QCOMPARE(f->rowTexts(f->rowOf(empty1))[1], QStringLiteral("0 Byte"));

        // A file that grew shows its new size after the next pass.
        QFile grow(big);
        QVERIFY(grow.open(QIODevice::Append));
        grow.write(QByteArray(1048576, 'x'));
        grow.close();
        // Button 1 ("Alle aus&wählen") runs a pass, and the pass rereads each file's size from
        // disk.
        f->click(1);
        QCOMPARE(f->rowTexts(f->rowOf(big))[1], QStringLiteral("2 MB"));
        QCOMPARE(f->totalText(), QStringLiteral("0:07:20 für 2 MB"));
    }

    void slidersRecalculateAndStore()
    {
        const QString path = f->makeFile("bild.jpg", 100000);
        f->start();

        // With an empty list a move changes the label and the key, nothing else.
        f->statusPanel(1)->setText("unverändert");
        f->slider(0)->setValue(11);
        QCOMPARE(f->sliderLabel(0)->text(), QStringLiteral("DSL 768 kBit"));
        QCOMPARE(stored("Regler0"), QStringLiteral("11"));
        QCOMPARE(f->statusPanel(1)->text(), QStringLiteral("unverändert"));

        f->slider(0)->setValue(4);
        f->dropPaths({path});
        f->click(2); // no row selected: rows still follow the sliders
        QCOMPARE(f->rowTexts(0)[3], QStringLiteral("0:00:21"));
        // The spy counts dataChanged signals, and a single slider step must cause exactly one
        // pass.
        QSignalSpy passes(f->model(), &QAbstractItemModel::dataChanged);
        // PageUp adds the page step of 10, taking the slider from 90 to 100.
        QTest::keyClick(f->slider(1), Qt::Key_PageUp); // 90 -> 100
        QCOMPARE(f->slider(1)->value(), 100);
        QCOMPARE(f->sliderLabel(1)->text(), QStringLiteral("100 %"));
        QCOMPARE(stored("Regler1"), QStringLiteral("100"));
        QCOMPARE(passes.count(), 1);
        QCOMPARE(f->rowTexts(0)[1], QStringLiteral("97,7 KB")); // size unchanged
        QCOMPARE(f->rowTexts(0)[3], QStringLiteral("0:00:19")); // 100000 / 5293.75
        QCOMPARE(f->rowTexts(0)[7], QStringLiteral("000000BD"));
        // Home jumps to the minimum, position 1, which is labelled "Modem 14,4 kBit" and makes the
        // same file take 0:01:03.
        QTest::keyClick(f->slider(0), Qt::Key_Home);
        QCOMPARE(f->sliderLabel(0)->text(), QStringLiteral("Modem 14,4 kBit"));
        QCOMPARE(f->rowTexts(0)[3], QStringLiteral("0:01:03"));
        QCOMPARE(stored("Regler0"), QStringLiteral("1"));
    }

    // The selection buttons and delete hand focus back to the list; the recalculation button keeps
    // focus on itself.
    void buttons()
    {
        QStringList paths;
        for (int i = 0; i < 4; ++i)
            paths << f->makeFile(QString("d%1.txt").arg(i), 1000 * (i + 1));
        f->start();
        Form1 &w = *f->form;
        f->dropPaths(paths);
        QCOMPARE(f->selection(), QList<bool>({true, true, true, true}));

        auto checkFocusOnList
            = [&]() { QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->liste())); };
        // Focus is first put on "&Ende", so the check after each click proves that the clicked
        // button moved focus to the list.
        f->button(9)->setFocus();
        f->click(2);
        QCOMPARE(f->selection(), QList<bool>({false, false, false, false}));
        QCOMPARE(f->countText(), QStringLiteral("4 Dateien, davon 0 ausgewählt"));
        QVERIFY(!f->button(4)->isEnabled() && !f->button(8)->isEnabled());
        checkFocusOnList();

        f->model()->setSelected(0, true);
        f->model()->setSelected(2, true);
        f->button(9)->setFocus();
        // Button 3 ("Ausw. &umkehren") inverts the selection: rows 0 and 2 selected become rows 1
        // and 3.
        f->click(3);
        QCOMPARE(f->selection(), QList<bool>({false, true, false, true}));
        QCOMPARE(f->countText(), QStringLiteral("4 Dateien, davon 2 ausgewählt"));
        checkFocusOnList();

        const QStringList kept = {f->rowPaths()[0], f->rowPaths()[2]};
        // Button 4 deletes the selected rows 1 and 3, leaving rows 0 and 2 in their order, none
        // selected.
        f->click(4); // alternate rows
        QCOMPARE(f->rowPaths(), kept);
        QCOMPARE(f->countText(), QStringLiteral("2 Dateien, davon 0 ausgewählt"));
        checkFocusOnList();

        f->button(8)->setEnabled(true);
        f->click(1);
        QCOMPARE(f->selection(), QList<bool>({true, true}));
        f->button(8)->setFocus();
        // "&Neuberechnung" leaves focus where it was, unlike the selection buttons above.
        f->click(8);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->button(8)));

        // Deleting every row keeps the hint; clearing the list shows the empty-list hint.
        w.UserInfo("vorher");
        f->click(4);
        QCOMPARE(f->model()->rowCount(), 0);
        QCOMPARE(f->hintText(), QStringLiteral("vorher"));
        QCOMPARE(f->countText(), QStringLiteral("0 Dateien, davon 0 ausgewählt"));
        QCOMPARE(f->totalText(), QStringLiteral("( keine Auswahl )"));
        f->click(0);
        QCOMPARE(f->hintText(), QStringLiteral("Ziehen Sie die zu prüfenden Dateien in die obige Liste ..."));
        f->dropPaths(paths);
        f->click(0);
        QCOMPARE(f->model()->rowCount(), 0);
        QCOMPARE(f->countText(), QStringLiteral("0 Dateien, davon 0 ausgewählt"));
        checkFocusOnList();
    }

    // hilfe.htm is preferred over index.htm; with neither file, a message box is shown instead of
    // a URL.
    void helpButton_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("opened"); // empty: the not-found message
        QTest::newRow("hilfe.htm and index.htm") << QStringList{"hilfe.htm", "index.htm"} << "hilfe.htm";
        QTest::newRow("only index.htm") << QStringList{"index.htm"} << "index.htm";
        QTest::newRow("neither") << QStringList{} << "";
    }
    void helpButton()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, opened);
        QTemporaryDir programDir;
        for (const QString &name : files) {
            QFile file(programDir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The handler catches every file URL that QDesktopServices is asked to open, so nothing
        // outside the test opens and the URL can be checked.
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "handle");
        // The program directory is pointed at the temporary directory that holds the help files,
        // and reset right after the click.
        SetAppPathOverride(programDir.path());
        f->start();
        SeenMessageBox box;
        if (opened.isEmpty())
            AnswerNextMessageBox(&box);
        f->click(10);
        SetAppPathOverride(QString());
        QDesktopServices::unsetUrlHandler("file");
        if (opened.isEmpty()) {
            QVERIFY(box.seen);
            QCOMPARE(box.text, QStringLiteral("Die Online-Hilfe konnte leider nicht gefunden werden ..."));
            QVERIFY(catcher.urls.isEmpty());
        } else {
            QVERIFY(!box.seen); // no confirmation from the button
            QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(programDir.filePath(opened))});
        }
    }

    void closingSavesThePlace()
    {
        f->start();
        // At 15 twips a pixel, the move to (100, 50) is stored as _Left 1500 and _Top 750.
        f->form->move(100, 50);
        // Button 9 ("&Ende") closes the window, and the place is written to the settings on the
        // way out.
        f->click(9);
        QVERIFY(!f->form->isVisible());
        // 15 twips a pixel at 96 dpi.
        QCOMPARE(stored("_Top"), QStringLiteral("750"));
        QCOMPARE(stored("_Left"), QStringLiteral("1500"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
