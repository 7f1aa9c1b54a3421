#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>

#include "mainwindowfixture.h"
#include "model/intake/droppedpaths.h"
#include "services/shell.h"
#include "ui/main/listexport.h"
#include "ui/page/pageview.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// The ways in and the actions that need no mouse: the file dialogs, pasting
// files copied in a file manager, the list's context menu, Delete and F1,
// and paths given on the command line.
class TestKeyboard : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindowFixture> f;

    // Answers the next file dialog with `names` in `folder` (none: cancel);
    // the flag tells whether there was one.
    static std::shared_ptr<bool> answerFileDialog(const QString &folder, const QStringList &names)
    {
        auto seen = std::make_shared<bool>(false);
        AnswerNextModal<QFileDialog>([=](QFileDialog *dialog) {
            *seen = true;
            dialog->setDirectory(folder);
            if (names.isEmpty()) {
                dialog->reject();
                return;
            }
            QStringList quoted;
            for (const QString &name : names)
                quoted << QLatin1Char('"') + name + QLatin1Char('"');
            dialog->selectFile(names.size() == 1 ? names.first() : quoted.join(QLatin1Char(' ')));
            static_cast<QDialog *>(dialog)->accept();
        });
        return seen;
    }
    // Types a whole path into a file dialog's name field, as a user would.
    static void typeFileName(QFileDialog *dialog, const QString &path)
    {
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        edit->setText(path);
    }
    // The window is active again after a dialog, as a window manager makes it.
    void reactivate() const
    {
        f->form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f->form.get()));
    }
    // Runs what the window queued (the paths to take in), as the event loop would.
    void settle() const { QCoreApplication::sendPostedEvents(f->form.get(), QEvent::MetaCall); }
    // The context menu as the Menu key opens it, or (`shiftF10`) as a real
    // Shift+F10 key press does.
    QMenu *openMenu(const std::function<void(QMenu *)> &use, bool shiftF10 = false)
    {
        // The menu runs its own event loop inside the key press; the poll
        // lives only as long as that.
        QMenu *seen = nullptr;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, [&]() {
            seen = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!seen)
                return;
            poll.stop();
            use(seen);
            seen->close();
        });
        poll.start();
        if (shiftF10) {
            QTest::keyClick(f->liste(), Qt::Key_F10, Qt::ShiftModifier);
            return seen;
        }
        // What the window system makes of the Menu key.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QApplication::sendEvent(f->liste(), &menuKey);
        return seen;
    }
    static QAction *entry(QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                return action;
            if (action->menu()) {
                if (QAction *inner = entry(action->menu(), text))
                    return inner;
            }
        }
        return nullptr;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<MainWindowFixture>();
        f->start();
    }
    void cleanup() { f.reset(); }

    void addFilesWithCtrlO()
    {
        const QString a = f->makeFile(QStringLiteral("dialog/a.html"), 100000);
        const QString b = f->makeFile(QStringLiteral("dialog/b.css"), 10);
        std::shared_ptr<bool> seen = answerFileDialog(f->files.filePath(QStringLiteral("dialog")),
                                                      {QStringLiteral("a.html"), QStringLiteral("b.css")});
        QTest::keyClick(f->form.get(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(*seen);
        settle();
        QCOMPARE(f->rowPaths(), QStringList({a, b})); // sorted, like a drop
        QCOMPARE(f->selection(), QList<bool>({true, true}));
        QCOMPARE(f->hintText(), QStringLiteral("Eintragung beendet"));
        QCOMPARE(f->countText(), QStringLiteral("2 Dateien, davon 2 ausgewählt"));

        // Cancelling adds nothing.
        reactivate();
        seen = answerFileDialog(f->files.path(), {});
        QTest::keyClick(f->form.get(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(*seen);
        settle();
        QCOMPARE(f->model()->rowCount(), 2);
    }

    void addAFolderWithCtrlShiftO()
    {
        const QString inside = f->makeFile(QStringLiteral("ordner/unter/x.txt"), 5);
        auto seen = std::make_shared<bool>(false);
        AnswerNextModal<QFileDialog>([this, seen](QFileDialog *dialog) {
            *seen = true;
            // The folder the dialog shows is the one chosen (a name selected
            // in it would wait for the dialog's listing, which runs on a
            // thread of its own).
            dialog->setDirectory(f->files.filePath(QStringLiteral("ordner")));
            static_cast<QDialog *>(dialog)->accept();
        });
        QTest::keyClick(f->form.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(*seen);
        settle();
        // The folder is walked: its file and its subfolder, as a drop gives them.
        QCOMPARE(f->rowPaths(), QStringList({f->files.filePath(QStringLiteral("ordner/unter")), inside}));
    }

    void pasteCopiedFiles_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("key");
        QTest::newRow("URL list, Ctrl+V") << "text/uri-list" << QByteArray() << int(Qt::Key_V);
        QTest::newRow("GNOME's copied files, Shift+Insert")
            << "x-special/gnome-copied-files" << QByteArray("copy\n") << int(Qt::Key_Insert);
    }
    void pasteCopiedFiles()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, head);
        QFETCH(int, key);
        const QString path = f->makeFile(QStringLiteral("kopiert/seite.html"), 2048);
        auto *copied = new QMimeData;
        copied->setData(format, head + QUrl::fromLocalFile(path).toEncoded() + "\r\n");
        QGuiApplication::clipboard()->setMimeData(copied);
        f->liste()->setFocus();
        QTest::keyClick(f->liste(), Qt::Key(key), key == Qt::Key_V ? Qt::ControlModifier : Qt::ShiftModifier);
        settle();
        QCOMPARE(f->rowPaths(), QStringList{path});
        QCOMPARE(f->totalText(), QStringLiteral("0:00:00 für 2 KB"));
    }

    void pastingTextIsRefusedLikeADrop()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("/etc/passwd"));
        SeenMessageBox box;
        AnswerNextMessageBox(&box);
        f->liste()->setFocus();
        QTest::keyClick(f->liste(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(box.seen);
        QCOMPARE(box.text, QStringLiteral("Bitte nur Datei- und Verzeichnisnamen in die Liste ziehen."));
        QCOMPARE(f->model()->rowCount(), 0);
    }

    void shiftF10OpensTheMenu()
    {
        // Only Windows makes a context menu event of Shift+F10 by itself.
        f->dropPaths({f->makeFile(QStringLiteral("s10.txt"), 1)});
        f->liste()->setFocus();
        bool sorting = false;
        QVERIFY(
            openMenu([&](QMenu *m) { sorting = entry(m, QStringLiteral("&Sortieren")) != nullptr; }, true));
        QVERIFY(sorting);
    }

    // "Als Seite ansehen …" on the fixture site's page, from the keyboard:
    // the view reads the page in its own thread, shows the requests as a
    // tree by level, and selects exactly the page's files in the list.
    void pageView()
    {
        const QString site = QDir::toNativeSeparators(QStringLiteral(LADOGRAF_PAGE_FIXTURE "/site"));
        f->dropPaths({site});
        settle();
        QTRY_VERIFY(f->rowOf(site + QStringLiteral("/index.html")) >= 0);
        const int pageRow = f->rowOf(site + QStringLiteral("/index.html"));
        const int cssRow = f->rowOf(site + QStringLiteral("/css/site.css"));
        f->liste()->setFocus();
        f->liste()->setCurrentIndex(f->model()->index(cssRow, 0));
        bool enabledOnCss = true;
        openMenu(
            [&](QMenu *m) { enabledOnCss = entry(m, QStringLiteral("A&ls Seite ansehen …"))->isEnabled(); });
        QVERIFY(!enabledOnCss);
        f->liste()->setCurrentIndex(f->model()->index(pageRow, 0));
        openMenu([&](QMenu *m) { entry(m, QStringLiteral("A&ls Seite ansehen …"))->trigger(); });
        auto *view = f->form->findChild<PageView *>(QStringLiteral("PageView"));
        QVERIFY(view);
        QTRY_VERIFY(view->isRead());
        auto *tree = view->findChild<QTreeWidget *>(QStringLiteral("PageRequests"));
        QCOMPARE(tree->accessibleName(), QStringLiteral("Anfragen nach Ebene"));
        QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Pfad"));
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem *page = tree->topLevelItem(0);
        QCOMPARE(page->text(0), QStringLiteral("index.html"));
        QCOMPARE(page->childCount(), 10);
        // css/reset.css is named by base.css, which site.css imports.
        QTreeWidgetItem *site_css = page->child(0);
        QCOMPARE(site_css->text(0), QStringLiteral("css/site.css"));
        QCOMPARE(site_css->child(0)->text(0), QStringLiteral("css/base.css"));
        QCOMPARE(site_css->child(0)->child(0)->text(4), QStringLiteral("3"));
        QCOMPARE(page->child(8)->text(0), QStringLiteral("../outside.png (verweigert)"));
        auto *summary = view->findChild<QLabel *>(QStringLiteral("PageSummary"));
        QVERIFY2(summary->text().startsWith(QStringLiteral("18 Anfragen, 15 Dateien, 4,1 KB")),
                 qPrintable(summary->text()));

        view->findChild<QPushButton *>(QStringLiteral("PageSelectButton"))->click();
        QCOMPARE(f->selection().count(true), 15);
        QVERIFY(f->model()->isSelected(pageRow));
        QVERIFY(!f->model()->isSelected(f->rowOf(site + QStringLiteral("/old/unused.css"))));
        QVERIFY(f->countText().endsWith(QStringLiteral("davon 15 ausgewählt")));
        view->close();
    }

    void contextMenuActions()
    {
        QStringList paths;
        for (int i = 0; i < 4; ++i)
            paths << f->makeFile(QStringLiteral("m/%1.txt").arg(i), 100 * (4 - i));
        f->dropPaths(paths);
        f->liste()->setFocus();
        QStringList entries;
        QMenu *menu = openMenu([&](QMenu *m) {
            for (QAction *action : m->actions()) {
                if (!action->isSeparator())
                    entries << action->text() + QLatin1Char('|') + action->shortcut().toString();
            }
        });
        QVERIFY(menu);
        QCOMPARE(entries,
                 QStringList(
                     {"&Dateien hinzufügen …|Ctrl+O", "&Ordner hinzufügen …|Ctrl+Shift+O", "&Einfügen|Ctrl+V",
                      "&Ausschlüsse …|", "Alle aus&wählen|Ctrl+A", "&Keine Auswahl|Ctrl+Shift+A",
                      "Auswahl &umkehren|Ctrl+I", "Ausgewählte aus der Liste ent&fernen|Del",
                      "Ausgewählte &Zeilen kopieren|Ctrl+C", "Pfad kop&ieren|", "Im Datei&manager zeigen|",
                      "Liste als &CSV speichern …|Ctrl+S", "&Profilvergleich|Ctrl+P", "Ü&bertragung …|",
                      "A&ls Seite ansehen …|", "&Sortieren|"}));
        // Each access key once: a key two entries share only moves between them.
        QSet<QChar> keys;
        for (const QString &entry : entries) {
            const qsizetype amp = entry.indexOf(QLatin1Char('&'));
            QVERIFY2(amp >= 0, qPrintable(entry));
            const QChar key = entry.at(amp + 1).toLower();
            QVERIFY2(!keys.contains(key), qPrintable(entry));
            keys.insert(key);
        }

        // Selection entries act like their buttons (the pass included).
        openMenu([&](QMenu *m) { entry(m, QStringLiteral("&Keine Auswahl"))->trigger(); });
        QCOMPARE(f->countText(), QStringLiteral("4 Dateien, davon 0 ausgewählt"));
        openMenu([&](QMenu *m) { entry(m, QStringLiteral("Auswahl &umkehren"))->trigger(); });
        QCOMPARE(f->countText(), QStringLiteral("4 Dateien, davon 4 ausgewählt"));

        // Sorting follows the header's rule: a new column sets the key, the same one reverses.
        openMenu([&](QMenu *m) { entry(m, QStringLiteral("nach &Größe"))->trigger(); });
        QCOMPARE(f->rowPaths(), QStringList({paths[3], paths[2], paths[1], paths[0]}));
        QCOMPARE(f->model()->list().sort().keyColumn, int(ColLengthKey));
        bool checked = false;
        openMenu([&](QMenu *m) {
            checked = entry(m, QStringLiteral("nach &Größe"))->isChecked();
            entry(m, QStringLiteral("nach &Größe"))->trigger();
        });
        QVERIFY(checked);
        QCOMPARE(f->rowPaths(), paths);

        // Removing takes rows off the list and leaves the files alone.
        f->model()->setSelected(0, false);
        openMenu(
            [&](QMenu *m) { entry(m, QStringLiteral("Ausgewählte aus der Liste ent&fernen"))->trigger(); });
        QCOMPARE(f->rowPaths(), QStringList{paths[0]});
        for (const QString &p : paths)
            QVERIFY(QFile::exists(p));
    }

    void copyingTheSelectedRows()
    {
        const QString page = f->makeFile(QStringLiteral("k/seite.htm"), 100000,
                                         QDateTime(QDate(2002, 3, 5), QTime(14, 7, 9)));
        const QString odd
            = f->makeFile(QStringLiteral("k/mit\ttab.css"), 10, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
        const QString other = f->makeFile(QStringLiteral("k/zzz.js"), 20);
        f->dropPaths({page, odd, other});
        f->model()->setSelected(f->rowOf(other), false);
        f->liste()->setFocus();
        QTest::keyClick(f->liste(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Dateiname\tGröße\tDatum\tDauer h:mm:ss\n"
                                "\"%1\"\t10 Byte\t02.01.2020 03:04:05\t0:00:00\n"
                                "%2\t97,7 KB\t05.03.2002 14:07:09\t0:00:21\n")
                     .arg(odd, page));
    }

    void copyPathAndShowTheFolder()
    {
        const QString page = f->makeFile(QStringLiteral("p/unter/seite.htm"), 10);
        const QString other = f->makeFile(QStringLiteral("p/b.txt"), 10);
        f->dropPaths({page, other});
        // From the keyboard the menu belongs to the current row.
        f->liste()->setCurrentIndex(f->model()->index(f->rowOf(page), 0));
        f->liste()->setFocus();
        openMenu([&](QMenu *m) { entry(m, QStringLiteral("Pfad kop&ieren"))->trigger(); });
        QCOMPARE(QGuiApplication::clipboard()->text(), page);
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "handle");
        openMenu([&](QMenu *m) { entry(m, QStringLiteral("Im Datei&manager zeigen"))->trigger(); });
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(page).path())});
    }

    void savingTheListAsCsv()
    {
        const QString page = f->makeFile(QStringLiteral("s/seite.htm"), 100000,
                                         QDateTime(QDate(2002, 3, 5), QTime(14, 7, 9)));
        const QString semicolon = f->makeFile(QStringLiteral("s/a;b.css"), 10);
        f->dropPaths({page, semicolon});
        const QString target = f->files.filePath(QStringLiteral("liste.csv"));
        QStringList buttons;
        AnswerNextModal<QFileDialog>([&](QFileDialog *dialog) {
            for (const QPushButton *button : dialog->findChildren<QPushButton *>())
                buttons << button->text();
            typeFileName(dialog, target);
            static_cast<QDialog *>(dialog)->accept();
        });
        QTest::keyClick(f->form.get(), Qt::Key_S, Qt::ControlModifier);
        // The toolkit's own dialog speaks German too, whatever the user's language.
        QVERIFY2(buttons.contains(QStringLiteral("Abbrechen")), qPrintable(buttons.join(QLatin1Char('|'))));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QString csv = QString::fromUtf8(saved.readAll());
        // The report's CSV: the shown texts, quoted where needed, and the window's totals.
        QVERIFY(csv.contains(QStringLiteral("\"") + semicolon + QStringLiteral("\";10 Byte;10;")));
        QVERIFY(csv.contains(
            page + QStringLiteral(";97,7 KB;100000;05.03.2002 14:07:09;2002-03-05T14:07:09+01:00;0:00:21;")));
        // The last line: the selected rows' totals, as the window's label and status give them.
        QVERIFY(csv.endsWith(
            QStringLiteral(";97,7 KB;100010;2 Dateien, davon 2 ausgewählt;;0:00:21;20.991209\r\n")));

#ifdef Q_OS_LINUX
        // A write that fails says so, and leaves no file: no one, root
        // included, may create files in /proc.
        const QString nowhere = QStringLiteral("/proc/ladograf-liste.csv");
        reactivate();
        AnswerNextModal<QFileDialog>([&](QFileDialog *dialog) {
            typeFileName(dialog, nowhere);
            static_cast<QDialog *>(dialog)->accept();
        });
        SeenMessageBox box;
        AnswerNextMessageBox(&box, 10000);
        QTest::keyClick(f->form.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(box.seen);
        QVERIFY2(
            box.text.startsWith(QStringLiteral("Die Liste konnte nicht gespeichert werden:\n") + nowhere),
            qPrintable(box.text));
        QVERIFY(!QFile::exists(nowhere));
#endif
    }

    void aFailedSaveNamesItsCause_data()
    {
        QTest::addColumn<QString>("target"); // in a scratch folder
        QTest::addColumn<QString>("cause");
        QTest::newRow("a folder in the way") << "ordner"
                                             << "Unter diesem Namen gibt es dort schon einen Ordner.";
        QTest::newRow("no such folder") << "fehlt/liste.csv"
                                        << "Den Ordner gibt es nicht.";
#ifdef Q_OS_UNIX
        if (::geteuid() != 0)
            QTest::newRow("no right to write") << "nur-lesen/liste.csv"
                                               << "Sie dürfen dort nicht schreiben, oder die vorhandene "
                                                  "Datei gehört jemand anderem und darf "
                                                  "nicht ersetzt werden.";
#endif
    }
    void aFailedSaveNamesItsCause()
    {
        // Whatever fails, the message once blamed a full disk.
        QFETCH(QString, target);
        QFETCH(QString, cause);
        f->dropPaths({f->makeFile(QStringLiteral("seite.htm"), 100)});
        QTemporaryDir scratch;
        QVERIFY(QDir(scratch.path()).mkdir(QStringLiteral("ordner")));
        QVERIFY(QDir(scratch.path()).mkdir(QStringLiteral("nur-lesen")));
        QFile::setPermissions(scratch.filePath(QStringLiteral("nur-lesen")),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const Failure failed = SaveListAsCsv(f->model()->list(), 4, 90, scratch.filePath(target));
        QFile::setPermissions(scratch.filePath(QStringLiteral("nur-lesen")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(failed);
        QCOMPARE(failed.why(), cause);
    }

    void deleteKeyRemovesTheSelectedRows()
    {
        const QString a = f->makeFile(QStringLiteral("d/a.txt"), 1),
                      b = f->makeFile(QStringLiteral("d/b.txt"), 1);
        f->dropPaths({a, b});
        f->model()->setSelected(0, false);
        f->liste()->setFocus();
        QTest::keyClick(f->liste(), Qt::Key_Delete);
        QCOMPARE(f->rowPaths(), QStringList{a});
        QVERIFY(QFile::exists(b));
        QCOMPARE(f->countText(), QStringLiteral("1 Datei, davon 0 ausgewählt"));
        // Delete elsewhere in the window removes nothing.
        f->model()->setSelected(0, true);
        f->slider(1)->setFocus();
        QTest::keyClick(f->slider(1), Qt::Key_Delete);
        QCOMPARE(f->model()->rowCount(), 1);
    }

    void f1OpensTheHelp()
    {
        QTemporaryDir programDir;
        QFile help(programDir.filePath(QStringLiteral("hilfe.htm")));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.close();
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "handle");
        SetAppPathOverride(programDir.path());
        QTest::keyClick(f->form.get(), Qt::Key_F1);
        SetAppPathOverride(QString());
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(help.fileName())});
    }

    void commandLinePaths()
    {
        const std::vector<QByteArray> given = {"seite.html", "/abs/ordner/", "unter/bild.png", ""};
        const std::vector<QByteArray> paths = CommandLinePaths(given, "/arbeit/projekt");
        QCOMPARE(QList<QByteArray>(paths.begin(), paths.end()),
                 QList<QByteArray>(
                     {"/arbeit/projekt/seite.html", "/abs/ordner", "/arbeit/projekt/unter/bild.png"}));

        // Taken in like one drop, from the event loop.
        const QString a = f->makeFile(QStringLiteral("cl/a.txt"), 10),
                      b = f->makeFile(QStringLiteral("cl/b.txt"), 20);
        f->form->takeInPaths({QFile::encodeName(b), QFile::encodeName(a)});
        QCOMPARE(f->model()->rowCount(), 0);
        settle();
        QCOMPARE(f->rowPaths(), QStringList({a, b}));
        QCOMPARE(f->hintText(), QStringLiteral("Eintragung beendet"));
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
