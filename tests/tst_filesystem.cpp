#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "model/files/filesystem.h"
#include "model/files/pathstore.h"

#ifdef Q_OS_UNIX
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#endif

class TestFileSystem : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QByteArray make(const QString &relative, qint64 size)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.resize(size);
        return path.toUtf8();
    }

private Q_SLOTS:
#ifdef Q_OS_UNIX
    // A FIFO (or a device) is never opened for reading, by its name or a
    // link's: opening one would hand a waiting writer an end that closes
    // at once, so that it loses its data or dies of SIGPIPE. Regular
    // files, also behind links, open as before.
    void specialFilesAreNeverOpened_data()
    {
        QTest::addColumn<bool>("viaLink");
        QTest::addColumn<bool>("small"); // ReadSmallFile (a .gitignore) or ReadOnlyFile (the workers)
        QTest::newRow("FIFO, workers") << false << false;
        QTest::newRow("link to a FIFO, workers") << true << false;
        QTest::newRow("FIFO, .gitignore") << false << true;
        QTest::newRow("link to a FIFO, .gitignore") << true << true;
    }
    void specialFilesAreNeverOpened()
    {
        QFETCH(bool, viaLink);
        QFETCH(bool, small);
        const QByteArray fifo = dir.filePath(QStringLiteral("rohr%1%2").arg(viaLink).arg(small)).toUtf8();
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        QByteArray name = fifo;
        if (viaLink) {
            name = fifo + ".txt";
            QCOMPARE(::symlink(fifo.constData(), name.constData()), 0);
        }
        // A writer waits for a reader.
        std::atomic<bool> opened{false};
        std::thread writer([&] {
            const int fd = ::open(fifo.constData(), O_WRONLY);
            opened = true;
            if (fd >= 0)
                ::close(fd);
        });
        QTest::qWait(50);
        if (small) {
            std::string content;
            QVERIFY(!ReadSmallFile(name.toStdString(), content, 4096));
        } else {
            const ReadOnlyFile file(name.toStdString());
            QVERIFY(!file.isOpen());
        }
        QTest::qWait(50);
        const bool writerWoke = opened;
        // Let the writer go.
        const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
        writer.join();
        ::close(reader);
        QVERIFY2(!writerWoke, "the FIFO was opened for reading");

        // A device behind a name a list shows, and a regular file behind a link.
        QVERIFY(!ReadOnlyFile("/dev/zero").isOpen());
        const QByteArray regular = make(QStringLiteral("echt%1%2.js").arg(viaLink).arg(small), 10);
        const QByteArray link = regular + ".link";
        QCOMPARE(::symlink(regular.constData(), link.constData()), 0);
        const ReadOnlyFile file(link.toStdString());
        QVERIFY(file.isOpen());
        QCOMPARE(file.identity().length, int64_t(10));
        std::string content;
        QVERIFY(ReadSmallFile(link.toStdString(), content, 4096));
        QCOMPARE(content.size(), size_t(10));
    }
#endif

    void folderStatCacheAgreesWithPlainStat()
    {
        const QByteArray a1 = make("a/eins.txt", 10);
        const QByteArray a2 = make("a/zwei.txt", 20);
        const QByteArray a3 = make("a/drei.txt", 30);
        const QByteArray b1 = make("b/eins.txt", 40);
        const QByteArray missing = dir.filePath("a/fehlt.txt").toUtf8();
        const QByteArray noFolder = dir.filePath("weg/datei.txt").toUtf8();
        const QByteArray folder = dir.filePath("a").toUtf8();
        QList<QByteArray> sequence
            = {a1, a2, a3, missing, b1, a1, a2, noFolder, noFolder, folder, "/", "relativ.txt", ""};
#ifdef Q_OS_UNIX
        const QByteArray link = dir.filePath("a/verweis").toUtf8();
        QVERIFY(::symlink(b1.constData(), link.constData()) == 0);
        sequence << link << link;
#endif
        FolderStatCache cache;
        for (const QByteArray &path : sequence) {
            const FileFacts plain = StatPath(path.toStdString());
            const FileFacts cached = cache.stat(path.constData(), size_t(path.size()));
            QCOMPARE(cached.found, plain.found);
            QCOMPARE(cached.isFolder, plain.isFolder);
            QCOMPARE(cached.length, plain.length);
            QCOMPARE(cached.modified, plain.modified);
        }
        // A file deleted between two calls in the same folder is gone for both.
        QVERIFY(QFile::remove(QString::fromUtf8(a2)));
        QVERIFY(!cache.stat(a2.constData(), size_t(a2.size())).found);
        QCOMPARE(cache.stat(a3.constData(), size_t(a3.size())).length, int64_t(30));
    }

#ifdef Q_OS_UNIX
    // A folder's names looked at in one batch give what a look at each
    // gives, whatever they name: files, folders, links to either, a broken
    // link, a FIFO, a name that is not there; in a batch larger than the
    // kernel takes at once, and in one too small to hand over.
    void factsBatchAgreesWithEachLook()
    {
        const QByteArray folder = QFile::encodeName(dir.filePath(QStringLiteral("viele")));
        std::vector<QByteArray> names;
        for (int i = 0; i < 600; ++i) {
            const QByteArray name = "datei" + QByteArray::number(i) + ".htm";
            make(QStringLiteral("viele/") + QString::fromLatin1(name), 37 * i);
            names.push_back(name);
        }
        QVERIFY(QDir().mkpath(QFile::decodeName(folder + "/ordner")));
        QVERIFY(::symlink("datei7.htm", (folder + "/verweis").constData()) == 0);
        QVERIFY(::symlink("ordner", (folder + "/ordnerverweis").constData()) == 0);
        QVERIFY(::symlink("gibt-es-nicht", (folder + "/kaputt").constData()) == 0);
        QVERIFY(::mkfifo((folder + "/rohr").constData(), 0600) == 0);
        const std::vector<QByteArray> others
            = {"ordner", "verweis", "ordnerverweis", "kaputt", "rohr", "fehlt"};
        names.insert(names.begin() + 300, others.begin(), others.end());

        FolderListing listing(folder.toStdString());
        QVERIFY(listing.isOpen());
        FactsBatch batch;
        for (const size_t count : {names.size(), size_t(3), names.size()}) {
            std::vector<const char *> pointers;
            for (size_t i = 0; i < count; ++i)
                pointers.push_back(names[i + (count < names.size() ? 300 : 0)].constData());
            std::vector<FileFacts> facts(count);
            batch.read(listing, pointers.data(), count, facts.data());
            for (size_t i = 0; i < count; ++i) {
                const FileFacts one = listing.factsOf(pointers[i]);
                QVERIFY2(facts[i].found == one.found && facts[i].isFolder == one.isFolder
                             && facts[i].length == one.length && facts[i].modified == one.modified,
                         pointers[i]);
            }
        }
        std::vector<FileFacts> facts(names.size());
        std::vector<const char *> pointers;
        for (const QByteArray &name : names)
            pointers.push_back(name.constData());
        batch.read(listing, pointers.data(), pointers.size(), facts.data());
        QCOMPARE(facts[300 + 5].found, false); // "fehlt"
        QCOMPARE(facts[300 + 3].found, false); // the broken link
        QVERIFY(facts[300 + 2].isFolder);      // the link to a folder, followed
        QCOMPARE(facts[0].length, int64_t(0));
        QCOMPARE(facts[599 + 6].length, int64_t(37 * 599));
    }
#endif

    void pathStoreKeepsEveryPath()
    {
        PathStore store;
        std::vector<std::pair<PathStore::Handle, QByteArray>> kept;
        // Enough to fill several growing blocks, and one path longer than any block.
        for (int i = 0; i < 40000; ++i) {
            const QByteArray path = "/ordner/" + QByteArray::number(i) + "/datei.txt";
            kept.emplace_back(store.add(path), path);
        }
        const QByteArray huge(3 << 20, 'x');
        kept.emplace_back(store.add(huge), huge);
        kept.emplace_back(store.add(QByteArray("/danach")), QByteArray("/danach"));
        for (const auto &[handle, path] : kept)
            QCOMPARE(QByteArray(store.data(handle)), path);

        PathList list;
        list.append("/ä/ö.txt");
        list.append("/b");
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0), std::string_view("/ä/ö.txt"));
        QCOMPARE(list.at(1), std::string_view("/b"));
        list.clear();
        QVERIFY(list.isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
