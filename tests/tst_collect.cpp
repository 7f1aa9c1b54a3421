/*
 * Drives the main window through MainWindowFixture and checks how dropped, pasted or refused paths
 * become rows in the list. init builds and starts a fresh fixture for every test, and cleanup
 * destroys it. Each test creates files and folders with the fixture, drops their paths, then
 * compares row paths, selection, cell texts, hint and count texts and message boxes. atFirstYield
 * queues an action that runs at the first point where a running drop lets window events through.
 * This lets tests clear the list, paste, drop again or close the window in the middle of a drop.
 */
#include <QClipboard>
#include <QTimer>

#include "mainwindowfixture.h"
#include "model/figures/format.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// QTEST_MAIN runs each private slot as a test function, with init before it and cleanup after it.
class TestCollect : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init for each test, so rows, selection and the window's row count since opening
    // start anew in every test.
    std::unique_ptr<MainWindowFixture> f;

    // Runs `action` at the first yield of the next drop.
    void atFirstYield(std::function<void()> action)
    {
        // A zero-delay timer only fires once the event loop runs, and dropPaths returns only after
        // the drop ends, so the action lands at the drop's first yield; with the form as context,
        // the call is dropped if the form is destroyed first.
        QTimer::singleShot(0, f->form.get(), std::move(action));
    }

private Q_SLOTS:
    void init()
    {
        // Every test body starts from a new, started fixture.
        f = std::make_unique<MainWindowFixture>();
        f->start();
    }
    // Destroys the fixture so no window or model outlives the test.
    void cleanup() { f.reset(); }

    void folderTree()
    {
        const QString top = f->makeFolder("site");
        const QString a = f->makeFile("site/index.html", 10);
        const QString b = f->makeFile("site/css/style.css", 20);
        const QString c = f->makeFile("site/img/deep/er/bild.png", 30);
        // Dot names under the dropped folder, a file here and a folder holding a file on the next
        // line, must not produce rows.
        const QString dotFile = f->makeFile("site/.htaccess", 5);
        f->makeFile("site/.git/config", 5);
        // An empty subfolder still gets a row of its own.
        const QString empty = f->makeFolder("site/leer");
        const QString sep = QDir::separator();

        // Counts dataChanged emissions so the check below can demand a single one for the whole
        // drop.
        QSignalSpy passes(f->model(), &QAbstractItemModel::dataChanged);
        f->dropPaths({top});
        // Three files plus the five subfolders css, img, deep, er and leer make 8 rows; the
        // dropped folder top itself is absent.
        QStringList expected = {a,
                                b,
                                c,
                                top + sep + "css",
                                top + sep + "img",
                                top + sep + "img" + sep + "deep",
                                top + sep + "img" + sep + "deep" + sep + "er",
                                empty};
        // Case-insensitive sorting matches the order the list uses after a drop.
        expected.sort(Qt::CaseInsensitive);
        // No row for the dropped folder itself, none for dot names inside it;
        // sorted by path after the drop, every new row selected.
        QCOMPARE(f->rowPaths(), expected);
        QCOMPARE(f->selection(), QList<bool>(expected.size(), true));
        QCOMPARE(f->hintText(), QStringLiteral("Eintragung beendet"));
        QCOMPARE(f->countText(), QStringLiteral("8 Dateien, davon 8 ausgewählt"));
        // 10 + 20 + 30 = 60 bytes; the dot files are not rows and folders count 0.
        QCOMPARE(f->totalText(), QStringLiteral("0:00:00 für 60 Byte"));
        QCOMPARE(passes.count(), 1);
        // Folder rows show length 0.
        QCOMPARE(f->rowTexts(f->rowOf(empty))[1], QStringLiteral("0 Byte"));
        // The progress bar is back at 0 once the drop has ended.
        QCOMPARE(f->progress()->value(), 0);

        // The same dot-file dropped by itself does get a row.
        f->dropPaths({dotFile});
        QVERIFY(f->rowOf(dotFile) >= 0);

        // An empty folder adds nothing, and the drop still ends as usual.
        f->click(0);
        f->dropPaths({empty});
        QCOMPARE(f->model()->rowCount(), 0);
        QCOMPARE(f->hintText(), QStringLiteral("Eintragung beendet"));
        QCOMPARE(f->countText(), QStringLiteral("0 Dateien, davon 0 ausgewählt"));
    }

    void duplicatesInAnotherLetterCase()
    {
        // Duplicates in another spelling only exist where paths compare without regard to case.
        if (PlatformPathIdentity() == PathIdentity::Exact)
            QSKIP("a case-sensitive file system: another spelling is another file");
        const QString path = f->makeFile("Seite.HTM", 10);
        f->dropPaths({path});
        f->click(2); // deselect
        // Sets the hint to a known text, so the check below shows that even a drop adding nothing
        // replaces it.
        f->form->UserInfo("vorher");
        // All three spellings name the already listed file, so none adds a row and the deselected
        // row stays deselected.
        f->dropPaths({path.toLower(), path.toUpper(), path});
        QCOMPARE(f->rowPaths(), QStringList{path});
        QCOMPARE(f->selection(), QList<bool>{false}); // selection untouched
        QCOMPARE(f->hintText(), QStringLiteral("Eintragung beendet"));
        // containsPath finds the row under an upper-case spelling but does not match a longer path
        // sharing the same prefix.
        QCOMPARE(f->model()->list().containsPath(NativePath(path.toUpper()).toStdString()), true);
        QCOMPARE(f->model()->list().containsPath(NativePath(path + "x").toStdString()), false);
    }

    void caseInsensitiveBeyondAscii()
    {
        if (PlatformPathIdentity() == PathIdentity::Exact)
            QSKIP("a case-sensitive file system: another spelling is another file");
        // Umlauts check that case folding is not limited to ASCII letters.
        const QString path = f->makeFile(QStringLiteral("Äpfel-Öl.txt"), 10);
        f->dropPaths({path});
        QVERIFY(f->model()->list().containsPath(NativePath(path.toUpper()).toStdString()));
        QVERIFY(f->model()->list().containsPath(NativePath(path.toLower()).toStdString()));
    }

    void textIsRefused()
    {
        const QString path = f->makeFile("da.txt", 10);
        f->dropPaths({path});
        // Unlike a finished drop, a refused drop must leave this hint in place, as checked below.
        f->form->UserInfo("vorher");
        const QString count = f->countText();
        QMimeData text;
        text.setText(path);
        // Registers box to record and answer the next message box, so the modal dialog does not
        // block the test.
        SeenMessageBox box;
        AnswerNextMessageBox(&box);
        f->drop(&text);
        QVERIFY(box.seen);
        QCOMPARE(box.text, QStringLiteral("Bitte nur Datei- und Verzeichnisnamen in die Liste ziehen."));
        QCOMPARE(box.title, QStringLiteral("Ladograf"));
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.buttonCount, 1);
        QCOMPARE(f->model()->rowCount(), 1);
        QCOMPARE(f->hintText(), QStringLiteral("vorher"));
        QCOMPARE(f->countText(), count);

        // Web addresses are no file list either.
        QMimeData web;
        // A web URL is not a local path and is refused with the same kind of box.
        web.setUrls({QUrl("https://www.quarkpost.example/")});
        SeenMessageBox second;
        AnswerNextMessageBox(&second);
        f->drop(&web);
        QVERIFY(second.seen);
        QCOMPARE(f->model()->rowCount(), 1);
    }

    void questionMarkPaths()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows names cannot hold a question mark");
#endif
        // The name with '?' is reported with its full path and skipped, while the valid file in
        // the same drop is still added.
        const QString odd = f->makeFile("was?.txt", 10);
        const QString fine = f->makeFile("gut.txt", 10);
        SeenMessageBox box;
        AnswerNextMessageBox(&box);
        f->dropPaths({odd, fine});
        QVERIFY(box.seen);
        QCOMPARE(box.text,
                 QStringLiteral("Der Verzeichnisname '") + odd
                     + QStringLiteral("'\nenthält ungültige Zeichen und wird daher nicht berücksichtigt."));
        // The box for a single refused name carries no icon, unlike the information box for text.
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.title, QStringLiteral("Ladograf"));
        QCOMPARE(f->rowPaths(), QStringList{fine});
    }

    void manyRefusedNamesOneMessage()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows names cannot hold a question mark");
#endif
        // A mirrored web site has many names with "?": one message for the
        // drop, with how many and the first few, not one box a name.
        QStringList paths;
        // Zero-padded numbers 00 to 19 make paths[0] to paths[4] the first five names in the
        // message.
        for (int i = 0; i < 20; ++i)
            paths << f->makeFile(QString("seite.php?id=%1").arg(i, 2, 10, QChar('0')), 10);
        const QString fine = f->makeFile("gut.txt", 10);
        QStringList boxes;
        // Polls every 10 ms for a modal message box, records its text and presses Ok, so every box
        // shown during the drop gets counted.
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&]() {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxes << box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        answer.start();
        f->dropPaths(paths + QStringList{fine});
        // Gives a second box, if one were shown, time to appear and be counted.
        QTest::qWait(50);
        QCOMPARE(boxes.size(), 1);
        QStringList lines = boxes.first().split(QLatin1Char('\n'));
        QCOMPARE(
            lines.first(),
            QStringLiteral("20 Namen enthalten ungültige Zeichen und werden daher nicht berücksichtigt:"));
        QCOMPARE(lines.mid(1, 5),
                 QStringList({"'" + paths[0] + "'", "'" + paths[1] + "'", "'" + paths[2] + "'",
                              "'" + paths[3] + "'", "'" + paths[4] + "'"}));
        QCOMPARE(lines.last(), QStringLiteral("… und 15 weitere."));
        QCOMPARE(f->rowPaths(), QStringList{fine});
        QCOMPARE(f->hintText(), QStringLiteral("Eintragung beendet"));
    }

    // The progress maximum counts the three dropped entries, not the 12 rows they yield: 10 files
    // from the folder plus two files, with no row for the folder itself.
    void progressCountsDroppedEntries()
    {
        const QString folder = f->makeFolder("viele");
        for (int i = 0; i < 10; ++i)
            f->makeFile(QString("viele/%1.txt").arg(i), 1);
        const QString one = f->makeFile("eins.txt", 1);
        const QString two = f->makeFile("zwei.txt", 1);
        int seenMaximum = -1;
        QString seenHint;
        bool busy = false;
        atFirstYield([&]() {
            seenMaximum = f->progress()->maximum();
            seenHint = f->hintText();
            // A wait cursor must be shown while the drop runs and be replaced by the arrow
            // afterwards, as checked below.
            busy = f->form->cursor().shape() == Qt::WaitCursor;
        });
        f->dropPaths({one, folder, two});
        QCOMPARE(seenMaximum, 3);
        QVERIFY(seenHint.startsWith(QStringLiteral("Die Liste wird aufgefüllt: ")));
        QVERIFY(busy);
        QCOMPARE(f->model()->rowCount(), 12);
        QCOMPARE(f->form->cursor().shape(), Qt::ArrowCursor);
    }

    void yieldAfterEvery64thRowAcrossDrops()
    {
        // Dropped files (no folder listing) let the window's events run
        // exactly when the 64th row since the window opened is added.
        QStringList paths;
        for (int i = 0; i < 200; ++i)
            paths << f->makeFile(QString("f%1.txt").arg(i, 3, 10, QChar('0')), 1);
        QList<int> rowsAtYields;
        std::function<void()> watch = [&]() {
            // Ticks outside a running drop are ignored, so only yields are recorded.
            if (!f->form->dropRunning())
                return;
            // Makes rows already added but not yet shown count in rowCount.
            f->model()->flushAdded();
            const int rows = f->model()->rowCount();
            // A zero-interval timer can fire several times at one yield, so each row count is
            // recorded once.
            if (rowsAtYields.isEmpty() || rowsAtYields.last() != rows)
                rowsAtYields << rows;
        };
        auto dropWatched = [&](const QStringList &some) {
            rowsAtYields.clear();
            // A timer that fires at every chance the window's events get.
            QTimer ticks;
            ticks.setInterval(0);
            QObject::connect(&ticks, &QTimer::timeout, f->form.get(), watch);
            ticks.start();
            f->dropPaths(some);
        };
        dropWatched(paths.mid(0, 63));
        QCOMPARE(rowsAtYields, QList<int>()); // 63 rows: none yet
        dropWatched(paths.mid(63, 1));
        QCOMPARE(rowsAtYields, QList<int>({64}));
        // The count goes on across drops and is not reset by clearing the list.
        dropWatched(paths.mid(64, 3));
        f->click(0);
        dropWatched(paths.mid(67, 133)); // rows 68 to 200 since the window opened
        // Yields fall at rows 128 and 192 since opening; after the 67 cleared rows, these are 128
        // − 67 = 61 and 192 − 67 = 125 rows in the list.
        QCOMPARE(rowsAtYields, QList<int>({61, 125}));
    }

    void newRowsJoinTheOldSelection()
    {
        const QString a = f->makeFile("a.txt", 1000);
        const QString b = f->makeFile("b.txt", 1000);
        const QString c = f->makeFile("c.txt", 1000);
        f->dropPaths({a, b});
        // Row a is deselected directly in the model; the later drop must keep that choice, and its
        // new row c is selected.
        f->model()->setSelected(f->rowOf(a), false);
        f->dropPaths({c});
        QCOMPARE(f->selection(), QList<bool>({false, true, true}));
        QCOMPARE(f->countText(), QStringLiteral("3 Dateien, davon 2 ausgewählt"));
    }

#ifdef Q_OS_UNIX
    // Links get rows but are not followed, so the link back to its own folder cannot make the walk
    // repeat forever.
    void linksAreListedButNotWalked()
    {
        const QString top = f->makeFolder("schleife");
        const QString file = f->makeFile("schleife/echt.bin", 5000);
        const QString sep = QDir::separator();
        const QString loop = top + sep + "zurueck";
        const QString fileLink = top + sep + "verweis.bin";
        const QString broken = top + sep + "kaputt";
        // symlink returns 0 on success; each link is made inside the dropped folder.
        QVERIFY(::symlink(QFile::encodeName(top).constData(), QFile::encodeName(loop).constData()) == 0);
        QVERIFY(::symlink(QFile::encodeName(file).constData(), QFile::encodeName(fileLink).constData()) == 0);
        QVERIFY(::symlink("/nirgendwo/da", QFile::encodeName(broken).constData()) == 0);
        f->dropPaths({top});
        QStringList expected = {file, loop, fileLink, broken};
        expected.sort(Qt::CaseInsensitive);
        QCOMPARE(f->rowPaths(), expected);
        // 5000 bytes / 1024 ≈ 4.88, shown as 4,9 KB.
        QCOMPARE(f->rowTexts(f->rowOf(fileLink))[1], QStringLiteral("4,9 KB")); // the target's length
        QCOMPARE(f->rowTexts(f->rowOf(loop))[1], QStringLiteral("0 Byte"));
        QCOMPARE(f->rowTexts(f->rowOf(broken))[1], QStringLiteral("nicht gefunden"));
    }

    void unreadableFolderIsSkipped()
    {
        // Root is not stopped by the removed permissions, so the folder would be read.
        if (::geteuid() == 0)
            QSKIP("root reads every folder");
        const QString top = f->makeFolder("zu");
        const QString locked = f->makeFolder("zu/gesperrt");
        f->makeFile("zu/gesperrt/geheim.txt", 1);
        const QString open = f->makeFile("zu/offen.txt", 1);
        // With all permissions removed, the folder gets a row but its contents cannot be listed.
        QFile::setPermissions(locked, QFileDevice::Permissions());
        f->dropPaths({top});
        // Restored right after the drop, before any check can fail and leave the test early.
        QFile::setPermissions(locked,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(f->rowPaths(), QStringList({locked, open}));
    }
#endif

    void folderVanishingDuringTheWalk()
    {
        const QString top = f->makeFolder("flüchtig");
        const QString kept = f->makeFile("flüchtig/a/bleibt.txt", 10);
        f->makeFile("flüchtig/b/geht.txt", 10);
        // Native separators, because row paths are compared in that form.
        const QString gone = QDir::toNativeSeparators(f->files.filePath("flüchtig/b"));
        // After the first listing, before its subfolders are entered.
        atFirstYield([&]() { QVERIFY(QDir(gone).removeRecursively()); });
        f->dropPaths({top});
        QVERIFY(f->rowOf(kept) >= 0);
        QCOMPARE(f->rowTexts(f->rowOf(gone))[1], QStringLiteral("nicht gefunden"));
        QCOMPARE(f->hintText(), QStringLiteral("Eintragung beendet"));
        // Rows for folder a, bleibt.txt and folder b.
        QCOMPARE(f->model()->rowCount(), 3);
    }

    void filesOfSeveralGigabytes()
    {
        const QString small = f->makeFile("klein.bin", 1000);
        const QString three = f->makeFile("drei.iso", qint64(3) << 30);
        const QString five = f->makeFile("fuenf.iso", qint64(5) << 30);
        // makeFile gives an empty path when the large sparse file could not be created.
        if (three.isEmpty() || five.isEmpty())
            QSKIP("no room for sparse files here");
        f->dropPaths({small, three, five});
        const QStringList t3 = f->rowTexts(f->rowOf(three));
        QCOMPARE(t3[1], QStringLiteral("3 GB"));
        // Column 6 shows the length in hexadecimal: 3 << 30 = 0xC0000000, and 5 << 30 =
        // 0x140000000.
        QCOMPARE(t3[6], QStringLiteral("C0000000"));
        // 3221225472 / 4764.375 ≈ 676107 s = 187 h 48 min 27 s.
        QCOMPARE(t3[3], QStringLiteral("187:48:27")); // 3 GiB at 4764.375 bytes/s
        QCOMPARE(f->rowTexts(f->rowOf(five))[6], QStringLiteral("140000000"));
        QCOMPARE(f->totalText(), QStringLiteral("500:49:11 für 8 GB"));
        // The first click sorts ascending, the second descending, and a click on another column
        // keeps the descending direction.
        f->form->ListeColumnClick(2); // by size
        QCOMPARE(f->rowPaths(), QStringList({small, three, five}));
        f->form->ListeColumnClick(2);
        QCOMPARE(f->rowPaths(), QStringList({five, three, small}));
        f->form->ListeColumnClick(4); // by load time, still descending
        QCOMPARE(f->rowPaths(), QStringList({five, three, small}));
    }

    void vanishedRowsRecover()
    {
        const QString keep = f->makeFile("bleibt.txt", 2048);
        // A fixed modification time lets the restored row's date be checked exactly.
        const QString gone = f->makeFile("weg.txt", 1024, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
        f->dropPaths({keep, gone});
        QVERIFY(QFile::remove(gone));
        // After the file is removed, click(1) leaves its row listed and selected but blank and
        // marked as missing; the totals hold only the 2048 bytes of keep.
        f->click(1);
        QCOMPARE(f->rowTexts(f->rowOf(gone)), QStringList({gone, "nicht gefunden", "", "", "", "", "", ""}));
        QCOMPARE(f->countText(), QStringLiteral("2 Dateien, davon 2 ausgewählt"));
        QCOMPARE(f->totalText(), QStringLiteral("0:00:00 für 2 KB"));
        // Sorting by size puts the row without a key first.
        f->form->ListeColumnClick(2);
        QCOMPARE(f->rowPaths(), QStringList({gone, keep}));

        // The file comes back with the same length and time, and click(8) fills the row again
        // without moving it: 1024 / 4764.375 ≈ 0.2 s shows 0:00:00, while 3072 bytes ≈ 0.64 s
        // rounds to 0:00:01.
        f->makeFile("weg.txt", 1024, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
        f->click(8);
        QCOMPARE(f->rowTexts(f->rowOf(gone)).mid(1, 3),
                 QStringList({"1 KB", "02.01.2020 03:04:05", "0:00:00"}));
        QCOMPARE(f->totalText(), QStringLiteral("0:00:01 für 3 KB"));
        QCOMPARE(f->rowPaths(), QStringList({gone, keep}));
    }

    void longListsGiveTheSameFigures()
    {
        // Long lists are measured from several threads; the sums must still
        // be taken in list order, in single precision.
        const QString top = f->makeFolder("lang");
        QStringList paths;
        // i / 100 spreads 2600 files over subfolders d0 to d25, giving 2600 + 26 rows.
        for (int i = 0; i < 2600; ++i)
            paths << f->makeFile(QString("lang/d%1/f%2.bin").arg(i / 100).arg(i), 37 * i + 11);
        f->dropPaths({top});
        QStringList files = f->rowPaths();
        QCOMPARE(files.size(), 2600 + 26);
        float size = 0.0f, seconds = 0.0f;
        const float rate = 4764.375f;
        for (const QString &p : files) {
            const qint64 length = QFileInfo(p).isDir() ? 0 : QFileInfo(p).size();
            // Adding in double and rounding to float after every row, in list order, reproduces
            // the sums the window must show.
            size = float(double(size) + double(length));
            seconds += float(double(length) / double(rate));
        }
        QCOMPARE(f->countText(), QStringLiteral("2626 Dateien, davon 2626 ausgewählt"));
        QCOMPARE(f->totalText(), FormatDuration(seconds) + QStringLiteral(" für ") + FormatBytes(size, 1, 0));
        const int last = f->rowOf(paths.last());
        // The last file is 37 · 2599 + 11 = 96174 bytes long.
        QCOMPARE(f->rowTexts(last)[6], PadNumber(37 * 2599 + 11, 8));
    }

    void secondDropAtAYieldIsRefused()
    {
        const QString folder = f->makeFolder("erst");
        f->makeFile("erst/1.txt", 1);
        const QString other = f->makeFile("zweit.txt", 1);
        atFirstYield([&]() {
            QVERIFY(f->form->dropRunning());
            // A drop arriving while another runs is refused, so only the folder's file is listed
            // afterwards.
            f->dropPaths({other});
        });
        f->dropPaths({folder});
        QCOMPARE(f->rowPaths(), QStringList{f->files.filePath("erst/1.txt")});
        QVERIFY(!f->form->dropRunning());
        f->dropPaths({other}); // accepted again afterwards
        QCOMPARE(f->model()->rowCount(), 2);
    }

    void pasteAtAYieldIsTakenInAfterTheDrop()
    {
        // A drag cannot start a second drop, but a paste (or a file
        // dialog's choice) at a yield is taken in right after the running drop.
        const QString folder = f->makeFolder("laufend");
        f->makeFile("laufend/1.txt", 1);
        const QString pasted = f->makeFile("eingefuegt.txt", 1);
        atFirstYield([&]() {
            QVERIFY(f->form->dropRunning());
            // The clipboard takes ownership of the MIME data once it is set.
            auto *copied = new QMimeData;
            copied->setUrls({QUrl::fromLocalFile(pasted)});
            QGuiApplication::clipboard()->setMimeData(copied);
            QTest::keyClick(f->liste(), Qt::Key_V, Qt::ControlModifier);
        });
        QSignalSpy drops(f->form.get(), &Form1::dropFinished);
        // Focus on the list lets the Ctrl+V key click reach it.
        f->liste()->setFocus();
        f->dropPaths({folder});
        // The pasted drop finishes only after the running one, so the test waits until
        // dropFinished has fired twice.
        QTRY_COMPARE(drops.count(), 2);
        // The folder gets no row; the pasted file sorts before laufend/1.txt.
        QCOMPARE(f->rowPaths(), QStringList({pasted, f->files.filePath("laufend/1.txt")}));
        QCOMPARE(f->hintText(), QStringLiteral("Eintragung beendet"));
        QCOMPARE(f->countText(), QStringLiteral("2 Dateien, davon 2 ausgewählt"));
    }

    void buttonsAndSlidersAtAYield()
    {
        const QString folder = f->makeFolder("lauf");
        QStringList expected;
        for (int i = 0; i < 3; ++i)
            expected << QDir::toNativeSeparators(f->makeFile(QString("lauf/sub%1/x.txt").arg(i), 100));
        const QString before = f->makeFile("vorher.txt", 100);
        f->dropPaths({before});
        int yields = 0;
        std::function<void()> onYield = [&]() {
            ++yields;
            // Acts only at the first call.
            if (yields == 1) {
                // Clearing also removes the row of before; the rows the walk adds afterwards are
                // the three subfolders and their three files.
                f->click(0); // clears the list in the middle of the drop
                f->slider(1)->setValue(50);
                f->click(3);
            }
        };
        atFirstYield(onYield);
        f->dropPaths({folder});
        // The rows added after the clearing are there, sorted, and all selected.
        QCOMPARE(f->model()->rowCount(), 6);
        QVERIFY(f->rowOf(before) < 0);
        QCOMPARE(f->sliderLabel(1)->text(), QStringLiteral("50 %"));
        QCOMPARE(f->countText(), QStringLiteral("6 Dateien, davon 6 ausgewählt"));
        QCOMPARE(f->hintText(), QStringLiteral("Eintragung beendet"));
    }

    void closingAtAYieldEndsTheDrop()
    {
        const QString folder = f->makeFolder("gross");
        for (int i = 0; i < 5; ++i)
            f->makeFile(QString("gross/d%1/x.txt").arg(i), 1);
        // Closing the window mid-drop must end the drop, and closing still writes the settings key
        // checked below.
        atFirstYield([&]() { f->form->close(); });
        f->dropPaths({folder});
        QVERIFY(!f->form->isVisible());
        QVERIFY(!f->form->dropRunning());
        QVERIFY(QSettings(f->settings.file(), QSettings::IniFormat).contains("_Top"));
    }
};

// The moc include builds the meta-object for a Q_OBJECT class declared in this .cpp file.
QTEST_MAIN(TestCollect)
#include "tst_collect.moc"
