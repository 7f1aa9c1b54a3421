#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "model/dropintake.h"
#include "model/filelistmodel.h"
#include "model/foldercollector.h"
#include "model/nativepath.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// The walk of a dropped folder, without a window: the yields are a callback.
class TestFolderCollector : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    std::string root;

    void make(const QString &relative)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QStringList names(const PathList &list) const
    {
        QStringList result;
        for (qsizetype i = 0; i < list.size(); ++i)
            result << DisplayPath(list.at(i).substr(root.size() + 1));
        return result;
    }

private Q_SLOTS:
    void init()
    {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        root = QFile::encodeName(dir.path()).toStdString();
    }

    void visitingOrder()
    {
        make(QStringLiteral("0.txt"));
        make(QStringLiteral("a/1.txt"));
        make(QStringLiteral("a/aa/2.txt"));
        make(QStringLiteral("b/3.txt"));
        make(QStringLiteral(".versteckt/4.txt"));
        make(QStringLiteral("a/.punkt"));
        int yields = 0;
        FolderCollector collector([&]() { ++yields; });
        collector.WalkFolder(root, true);
        // A folder's own files first; subfolders depth first, the last listed
        // first. Listing order is the system's, so compare per folder.
        const QStringList files = names(collector.FoundFiles);
        const QStringList folders = names(collector.FoundFolders);
        QCOMPARE(files.first(), QStringLiteral("0.txt"));
        QCOMPARE(QSet<QString>(files.begin(), files.end()),
                 QSet<QString>({"0.txt", "a/1.txt", "a/aa/2.txt", "b/3.txt"}));
        QCOMPARE(QSet<QString>(folders.begin(), folders.end()), QSet<QString>({"a", "b", "a/aa"}));
        QVERIFY(files.indexOf(QStringLiteral("a/1.txt")) < files.indexOf(QStringLiteral("a/aa/2.txt")));
        // b was listed after a: entered first (and so its file comes first), or the other way round.
        const bool bFirst = folders.indexOf(QStringLiteral("b")) > folders.indexOf(QStringLiteral("a"));
        QCOMPARE(files.indexOf(QStringLiteral("b/3.txt")) < files.indexOf(QStringLiteral("a/1.txt")), bFirst);
        QCOMPARE(yields, 4); // one after each listing: the top, a, aa, b

        // `first` starts afresh; nested walks only append.
        collector.WalkFolder(root + "/b", true);
        QCOMPARE(names(collector.FoundFiles), QStringList{"b/3.txt"});
        QVERIFY(collector.FoundFolders.isEmpty());
        collector.WalkFolder(root + "/a/aa", false);
        QCOMPARE(names(collector.FoundFiles), QStringList({"b/3.txt", "a/aa/2.txt"}));
    }

    void stoppingEndsTheWalk()
    {
        make(QStringLiteral("a/1.txt"));
        make(QStringLiteral("b/2.txt"));
        FolderCollector *self = nullptr;
        FolderCollector collector([&]() { self->stop(); });
        self = &collector;
        collector.WalkFolder(root, true);
        QVERIFY(collector.FoundFiles.isEmpty()); // the subfolders were never entered
        QCOMPARE(collector.FoundFolders.size(), 2);
    }

    void takingInDroppedEntries()
    {
        make(QStringLiteral("ordner/a.txt"));
        make(QStringLiteral("ordner/sub/b.txt"));
        make(QStringLiteral("einzeln.txt"));
        QStringList steps;
        FolderCollector collector;
        FileListModel list;
        const std::vector<QByteArray> dropped = {
            QByteArray::fromStdString(root + "/was?.txt"), QByteArray::fromStdString(root + "/ordner"),
            QByteArray::fromStdString(root + "/einzeln.txt"), QByteArray::fromStdString(root + "/fehlt.txt")};
        const IntakeHooks hooks{
            .beginEntry = [&](int entry) { steps << QStringLiteral("#%1").arg(entry); },
            .refuse
            = [&](std::string_view p) { steps << "refused " + DisplayPath(p.substr(root.size() + 1)); },
            .added = [&](std::string_view p) { steps << DisplayPath(p.substr(root.size() + 1)); },
            .stop = {}};
        TakeInDroppedPaths(dropped, collector, list, hooks);
        // The folder's files first, then its subfolders; no row for the folder itself.
        QCOMPARE(steps, QStringList({"#1", "refused was?.txt", "#2", "ordner/a.txt", "ordner/sub/b.txt",
                                     "ordner/sub", "#3", "einzeln.txt", "#4", "fehlt.txt"}));
        // Each became a row, at the top of the list as it came.
        list.flushAdded();
        QCOMPARE(list.rowCount(), 5);
        QCOMPARE(list.path(0), DisplayPath(root + "/fehlt.txt"));
        QCOMPARE(list.path(4), DisplayPath(root + "/ordner/a.txt"));

        // Taken in again, nothing is new: no row is added twice.
        steps.clear();
        TakeInDroppedPaths(dropped, collector, list, hooks);
        QCOMPARE(steps, QStringList({"#1", "refused was?.txt", "#2", "#3", "#4"}));
        QCOMPARE(list.rowCount(), 5);

        FileListModel other;
        int added = 0;
        TakeInDroppedPaths(dropped, collector, other,
                           {.beginEntry = {},
                            .refuse = {},
                            .added = [&](std::string_view) { ++added; },
                            .stop = [&]() { return added == 2; }});
        QCOMPARE(added, 2); // stopping ends at once
        other.flushAdded();
        QCOMPARE(other.rowCount(), 2);
    }

    void missingFolderAddsNothing()
    {
        FolderCollector collector;
        collector.WalkFolder(root + "/gibt-es-nicht", true);
        QVERIFY(collector.FoundFiles.isEmpty() && collector.FoundFolders.isEmpty());
    }

#ifdef Q_OS_UNIX
    void linksAreListedNotWalked()
    {
        make(QStringLiteral("echt/datei.txt"));
        QVERIFY(::symlink((root + "/echt").c_str(), (root + "/verweis").c_str()) == 0);
        QVERIFY(::symlink((root + "/echt/datei.txt").c_str(), (root + "/dateiverweis").c_str()) == 0);
        FolderCollector collector;
        collector.WalkFolder(root, true);
        const QStringList files = names(collector.FoundFiles);
        const QStringList folders = names(collector.FoundFolders);
        QCOMPARE(QSet<QString>(files.begin(), files.end()),
                 QSet<QString>({"dateiverweis", "echt/datei.txt"}));
        QCOMPARE(QSet<QString>(folders.begin(), folders.end()), QSet<QString>({"echt", "verweis"}));
    }
#endif
};

QTEST_GUILESS_MAIN(TestFolderCollector)
#include "tst_foldercollector.moc"
