#include <QClipboard>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <thread>

#include "mainwindowfixture.h"
#include "model/figures/format.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Names and drops a downloaded archive or another program can bring: markup
// in names, names that are not UTF-8, names that differ only in case, paths
// longer than the system takes in one piece, URLs of other hosts, and a drag
// whose data is gone once the drop event is over.
class TestHostileNames : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindowFixture> f;

    // Drops raw URL-list bytes, as a file manager sends them.
    void dropUriList(const QByteArray &uriList)
    {
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), uriList);
        f->drop(&data);
    }
    static QByteArray fileUrl(const QByteArray &path) { return "file://" + path.toPercentEncoding("/"); }
    QByteArray base() const { return QFile::encodeName(f->files.path()); }

#ifdef Q_OS_UNIX
    static bool makeFileAt(int folder, const QByteArray &name, off_t size)
    {
        const int fd = ::openat(folder, name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const bool sized = ::ftruncate(fd, size) == 0;
        ::close(fd);
        return sized;
    }
    static void removeTreeAt(int parent, const char *name)
    {
        const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            if (DIR *dir = ::fdopendir(fd)) {
                while (const dirent *e = ::readdir(dir)) {
                    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                        removeTreeAt(::dirfd(dir), e->d_name);
                }
                ::closedir(dir);
            } else {
                ::close(fd);
            }
            ::unlinkat(parent, name, AT_REMOVEDIR);
        } else {
            ::unlinkat(parent, name, 0);
        }
    }
#endif

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<MainWindowFixture>();
        f->start();
    }
    void cleanup()
    {
        f.reset();
    }

    void everyLabelIsPlainText()
    {
        f->click(BtnInfo);
        QWidgetList windows = {f->form.get()};
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("InfoForm"))
                windows << top;
        }
        QCOMPARE(windows.size(), 2);
        for (QWidget *window : windows) {
            for (QLabel *label : window->findChildren<QLabel *>())
                QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
        }
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("InfoForm"))
                delete top;
        }
    }

    void markupInNamesShowsAsText()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows names cannot hold < or >");
#endif
        const QString bold = f->makeFile(QStringLiteral("<b>fett</b>.html"), 10);
        const QString entity = f->makeFile(QStringLiteral("&lt;x&gt;.css"), 10);
        // The hint names the newest row as it is spelled.
        QString seenHint;
        QTimer::singleShot(0, f->form.get(), [&]() { seenHint = f->hintText(); });
        QStringList many;
        for (int i = 0; i < 63; ++i)
            many << f->makeFile(QStringLiteral("füll/%1.txt").arg(i), 1);
        f->dropPaths(many + QStringList{bold}); // the 64th row added yields with the bold name showing
        QCOMPARE(seenHint, QStringLiteral("Die Liste wird aufgefüllt: ") + bold);
        QVERIFY(f->statusPanel(2)->textFormat() == Qt::PlainText);
        f->dropPaths({entity});
        QVERIFY(f->rowOf(entity) >= 0);

        // The message about a name with "?" keeps the tags and its line break.
        const QString odd = f->makeFolder(QStringLiteral("<b>was?</b>"));
        SeenMessageBox box;
        AnswerNextMessageBox(&box);
        f->dropPaths({odd});
        QVERIFY(box.seen);
        QCOMPARE(box.text,
                 QStringLiteral("Der Verzeichnisname '") + odd
                     + QStringLiteral("'\nenthält ungültige Zeichen und wird daher nicht berücksichtigt."));
        QCOMPARE(box.format, Qt::PlainText);
    }

#ifdef Q_OS_UNIX
    void aNameNeverOpensAFile()
    {
        // A folder "<img src=" holding the folders of an absolute path and a
        // file "fifo>.css": shown as markup, the path would make the toolkit
        // read the FIFO at that absolute path, and wait on it for ever.
        const QByteArray fifo = base() + "/fifo";
        QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
        const QByteArray tag = base() + "/<img src=" + base() + "/fifo>.css";
        QVERIFY(QDir().mkpath(QFile::decodeName(tag.left(tag.lastIndexOf('/')))));
        QVERIFY(makeFileAt(AT_FDCWD, tag, 5));
        const QByteArray withQuestion = base() + "/<img src=" + base() + "/fifo>?.css";
        QVERIFY(makeFileAt(AT_FDCWD, withQuestion, 5));

        // A reader that opened the FIFO would let a writer open it; poll that
        // from another thread, which also frees such a reader, so the test
        // ends either way.
        std::atomic<bool> done = false, opened = false;
        std::thread watch([&]() {
            while (!done) {
                const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    opened = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        SeenMessageBox box;
        AnswerNextMessageBox(&box);
        dropUriList(fileUrl(tag) + "\r\n" + fileUrl(withQuestion) + "\r\n");
        f->form->UserInfo(QFile::decodeName(tag)); // and once more, outside a drop
        QCoreApplication::processEvents();
        f->form->grab(); // paint everything once
        done = true;
        watch.join();
        QVERIFY(box.seen);
        QVERIFY2(!opened, "the FIFO was opened");
        QCOMPARE(f->hintText(), QFile::decodeName(tag));
        QCOMPARE(f->rowTexts(f->rowOf(QFile::decodeName(tag)))[1], QStringLiteral("5 Byte"));
    }

#ifdef Q_OS_UNIX
    void namesThatActInsteadOfShowing()
    {
        // A right-to-left override would make "rlo<U+202E>gnp.exe" read
        // "rloexe.png"; ESC and line breaks would act in a message. The list,
        // the hint and the messages show them as visible stand-ins, while a
        // copied path keeps the name exactly.
        int folder
            = ::open(QFile::encodeName(f->files.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(folder >= 0);
        QVERIFY(makeFileAt(folder,
                           "rlo\xe2\x80\xae"
                           "gnp.exe",
                           10));
        QVERIFY(makeFileAt(folder, "zeile\n\x1b[31mrot.htm", 10));
        QVERIFY(::mkdirat(folder, "was?\x1b]0;titel\x07", 0755) == 0);
        ::close(folder);
        const QString base = f->files.path() + QLatin1Char('/');
        dropUriList(fileUrl(base.toUtf8()
                            + "rlo\xe2\x80\xae"
                              "gnp.exe")
                    + "\r\n" + fileUrl(base.toUtf8() + "zeile\n\x1b[31mrot.htm") + "\r\n");
        QCOMPARE(f->model()->rowCount(), 2);
        QCOMPARE(f->rowTexts(f->rowOf(base + QStringLiteral("rlo\u202egnp.exe")))[0],
                 base + QStringLiteral("rlo<U+202E>gnp.exe"));
        QCOMPARE(f->rowTexts(f->rowOf(base + QStringLiteral("zeile\n\x1b[31mrot.htm")))[0],
                 base + QStringLiteral("zeile\u240a\u241b[31mrot.htm"));

        SeenMessageBox box;
        AnswerNextMessageBox(&box);
        dropUriList(fileUrl(base.toUtf8() + "was?\x1b]0;titel\x07") + "\r\n");
        QVERIFY(box.seen);
        QVERIFY2(box.text.contains(QStringLiteral("was?\u241b]0;titel\u2407")), qPrintable(box.text));

        f->form->activateWindow(); // the message box had the focus
        QVERIFY(QTest::qWaitForWindowActive(f->form.get()));
        f->liste()->setFocus();
        QTest::keyClick(f->liste(), Qt::Key_Home);
        const int row = f->liste()->currentIndex().row();
        QVERIFY(row >= 0);
        f->model()->list().select(SelectionMode::None);
        f->model()->setSelected(row, true);
        QTest::keyClick(f->liste(), Qt::Key_C, Qt::ControlModifier);
        QVERIFY2(QGuiApplication::clipboard()->text().contains(f->model()->path(row)),
                 qPrintable(QGuiApplication::clipboard()->text()));
    }
#endif

    void namesThatAreNotUtf8()
    {
        const QByteArray folder = base() + "/namen";
        QVERIFY(::mkdir(folder.constData(), 0755) == 0);
        QVERIFY(makeFileAt(AT_FDCWD, folder + "/caf\xE9.html", 100));
        QVERIFY(makeFileAt(AT_FDCWD, folder + "/caf\xE8.html", 200));
        dropUriList(fileUrl(folder));
        // Two files that show alike are two rows with their own sizes.
        QCOMPARE(f->model()->rowCount(), 2);
        QCOMPARE(f->rowPaths(), QStringList({QFile::decodeName(folder) + QStringLiteral("/caf\uFFFD.html"),
                                             QFile::decodeName(folder) + QStringLiteral("/caf\uFFFD.html")}));
        QCOMPARE(f->totalText(), QStringLiteral("0:00:00 für 300 Byte"));
        QStringList sizes = {f->rowTexts(0)[1], f->rowTexts(1)[1]};
        sizes.sort();
        QCOMPARE(sizes, QStringList({"100 Byte", "200 Byte"}));

        // One of them dropped by itself is found.
        f->click(BtnClearList);
        dropUriList(fileUrl(folder + "/caf\xE9.html"));
        QCOMPARE(f->rowTexts(0)[1], QStringLiteral("100 Byte"));
        // A second drop of the same bytes adds nothing; the other name does.
        dropUriList(fileUrl(folder + "/caf\xE9.html"));
        QCOMPARE(f->model()->rowCount(), 1);
        dropUriList(fileUrl(folder + "/caf\xE8.html"));
        QCOMPARE(f->model()->rowCount(), 2);

        // A folder whose own name is not UTF-8 is walked.
        const QByteArray odd = base() + "/ordner\xE9";
        QVERIFY(::mkdir(odd.constData(), 0755) == 0);
        QVERIFY(makeFileAt(AT_FDCWD, odd + "/innen.txt", 7));
        f->click(BtnClearList);
        dropUriList(fileUrl(odd));
        QCOMPARE(f->model()->rowCount(), 1);
        QCOMPARE(f->rowTexts(0)[1], QStringLiteral("7 Byte"));
    }

    void letterCaseMakesAnotherFile()
    {
        const QString upper = f->makeFile(QStringLiteral("fall/README"), 10);
        const QString lower = f->makeFile(QStringLiteral("fall/readme"), 20);
        f->dropPaths({f->files.filePath(QStringLiteral("fall"))});
        QCOMPARE(f->rowPaths(), QStringList({upper, lower})); // alike without case, then "R" before "r"
        QCOMPARE(f->totalText(), QStringLiteral("0:00:00 für 30 Byte"));
        // The same spelling again adds nothing.
        f->dropPaths({upper});
        QCOMPARE(f->model()->rowCount(), 2);
    }

    void pathsLongerThanTheSystemTakes()
    {
        // Folders of 200-byte names, 22 deep: the files' paths pass 4,400 bytes.
        const QByteArray top = base() + "/lang";
        QVERIFY(::mkdir(top.constData(), 0755) == 0);
        int fd = ::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QByteArray deep = top;
        for (int level = 0; level < 22; ++level) {
            const QByteArray name = QByteArray(199, char('a' + level % 26)) + QByteArray::number(level % 10);
            QVERIFY(::mkdirat(fd, name.constData(), 0755) == 0);
            const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
            QVERIFY(fd >= 0);
            deep += "/" + name;
        }
        for (int i = 1; i <= 3; ++i)
            QVERIFY(makeFileAt(fd, "datei" + QByteArray::number(i) + ".bin", 1000 * i));
        ::close(fd);
        QVERIFY(deep.size() > 4096);

        dropUriList(fileUrl(top));
        QCOMPARE(f->countText(), QStringLiteral("25 Dateien, davon 25 ausgewählt")); // 22 folders, 3 files
        QCOMPARE(f->totalText(), QStringLiteral("0:00:01 für 5,9 KB"));
        for (int r = 0; r < f->model()->rowCount(); ++r)
            QVERIFY(f->rowTexts(r)[1] != QStringLiteral("nicht gefunden"));
        const int first = f->rowOf(QFile::decodeName(deep + "/datei1.bin"));
        QVERIFY(first >= 0);
        QCOMPARE(f->rowTexts(first)[1], QStringLiteral("1000 Byte"));

        // Dropped by itself, such a file is found too.
        f->click(BtnClearList);
        dropUriList(fileUrl(deep + "/datei1.bin"));
        QCOMPARE(f->rowTexts(0)[1], QStringLiteral("1000 Byte"));
        removeTreeAt(AT_FDCWD, top.constData());
    }
#endif

    void urlsOfOtherHostsAreNoFileList()
    {
#ifdef Q_OS_WIN
        QSKIP("on Windows such a URL names a network share");
#endif
        SeenMessageBox box;
        AnswerNextMessageBox(&box);
        dropUriList("file://anderer-rechner/tmp/x.html\r\n");
        QVERIFY(box.seen);
        QCOMPARE(box.text, QStringLiteral("Bitte nur Datei- und Verzeichnisnamen in die Liste ziehen."));
        QCOMPARE(f->model()->rowCount(), 0);
    }

    void theDropIsTakenInAfterTheDragIsOver()
    {
        const QString path = f->makeFile(QStringLiteral("spät.txt"), 10);
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(path)});
        QWidget *viewport = f->liste()->viewport();
        const QPoint at = viewport->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(f->model()->rowCount(), 0); // nothing happened inside the drop event
        QVERIFY(!f->form->dropRunning());
        delete data; // the drag's data is gone with the drag
        QSignalSpy finished(f->form.get(), &Form1::dropFinished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(f->rowPaths(), QStringList{path});
    }
};

QTEST_MAIN(TestHostileNames)
#include "tst_hostilenames.moc"
