#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <set>
#include <tuple>

#include "awkwardtree.h"
#include "model/files/filesystem.h"
#include "model/files/nativepath.h"
#include "model/intake/dropintake.h"
#include "model/intake/foldercollector.h"
#include "model/list/filelist.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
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

    void stoppingEndsTheWalk_data()
    {
        QTest::addColumn<bool>("measuring");
        QTest::newRow("listing") << false;
        QTest::newRow("measuring") << true;
    }
    void stoppingEndsTheWalk()
    {
        QFETCH(bool, measuring);
        make(QStringLiteral("a/1.txt"));
        make(QStringLiteral("b/2.txt"));
        FolderCollector *self = nullptr;
        FolderCollector collector([&]() { self->stop(); });
        self = &collector;
        collector.setMeasuring(measuring);
        collector.WalkFolder(root, true);
        QVERIFY(collector.FoundFiles.isEmpty()); // the subfolders were never entered
        QCOMPARE(collector.FoundFolders.size(), 2);
    }

#ifdef Q_OS_UNIX
    // Measuring, the walk reads each find's facts where it lists it: what
    // it finds, in which order, and the facts are what the plain walk finds
    // and what a pass reads afterwards.
    void measuringFindsWhatAPassReads()
    {
        const AwkwardTree tree(QByteArray::fromStdString(root) + "/baum");
        QVERIFY(tree.ok);
        const std::string top = root + "/baum";
        int plainYields = 0, yields = 0;
        FolderCollector plain([&]() { ++plainYields; });
        plain.WalkFolder(top, true);
        FolderCollector measuring([&]() { ++yields; });
        measuring.setMeasuring(true);
        measuring.WalkFolder(top, true);

        const auto all = [](const PathList &list) {
            std::vector<std::string> paths;
            for (qsizetype i = 0; i < list.size(); ++i)
                paths.emplace_back(list.at(i));
            return paths;
        };
        QVERIFY(all(plain.FoundFiles) == all(measuring.FoundFiles));
        QVERIFY(all(plain.FoundFolders) == all(measuring.FoundFolders));
        QVERIFY(plain.FoundFiles.size() > 30);
        // The folder link is listed as a folder; the long path's files are there.
        const std::vector<std::string> folders = all(measuring.FoundFolders),
                                       files = all(measuring.FoundFiles);
        QCOMPARE(std::count(folders.begin(), folders.end(), top + "/ordnerverweis"), 1);
        QCOMPARE(std::count(files.begin(), files.end(), tree.deep.toStdString() + "/tief.bin"), 1);
        QCOMPARE(measuring.foundFileFacts.size(), size_t(measuring.FoundFiles.size()));
        QCOMPARE(measuring.foundFolderFacts.size(), size_t(measuring.FoundFolders.size()));
        int missing = 0;
        const auto check = [&](const PathList &paths, const std::vector<RowFacts> &facts) {
            for (qsizetype k = 0; k < paths.size(); ++k) {
                const FileFacts now = StatPath(paths.at(k));
                const RowFacts expected = RowFacts::measured(now.found, now.length, now.modified);
                QVERIFY2(facts[size_t(k)].length == expected.length
                             && facts[size_t(k)].modified == expected.modified,
                         std::string(paths.at(k)).c_str());
                missing += facts[size_t(k)].state() == RowState::Missing;
            }
        };
        check(measuring.FoundFiles, measuring.foundFileFacts);
        check(measuring.FoundFolders, measuring.foundFolderFacts);
        QCOMPARE(missing, 1);          // the broken link
        QCOMPARE(yields, plainYields); // after each listing, as before
    }

    void walkOnThreadsFindsTheSame_data()
    {
        QTest::addColumn<bool>("excluding");
        QTest::addColumn<int>("threads");
        QTest::newRow("two threads") << false << 2;
        QTest::newRow("eight threads") << false << 8;
        QTest::newRow("excluding, eight threads") << true << 8;
    }

    // A measuring walk on several threads finds what the walk on one finds,
    // with the same facts, keeps each folder's finds together, leaves out
    // the same with the user's patterns and .gitignore files at several
    // levels, and appends to what an earlier walk found.
    void walkOnThreadsFindsTheSame()
    {
        QFETCH(bool, excluding);
        QFETCH(int, threads);
        const AwkwardTree tree(QByteArray::fromStdString(root) + "/baum");
        QVERIFY(tree.ok);
        const std::string top = root + "/baum";
        // Enough folders that every thread lists some.
        for (int a = 0; a < 40; ++a)
            for (int b = 0; b < 3; ++b)
                make(QStringLiteral("baum/viele/%1/%2/seite.css").arg(a).arg(b));
        const auto write = [&](const char *relative, const char *content) {
            QFile f(dir.filePath(QString::fromUtf8(relative)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        };
        write("baum/.gitignore", "*.css\nseite3/\n");
        write("baum/bereich1/.gitignore", "!*.css\n/seite2/\n");
        write("baum/viele/7/.gitignore", "!seite.css\n");
        WalkExclusions exclusions;
        for (const char *p : {"**/datei1.htm", "viele/3/", "kaputt.htm", "!viele/5/1/seite.css"})
            exclusions.patterns.add(PathPattern::compile(p));
        exclusions.respectGitignore = true;

        const auto walk = [&](FolderCollector &collector) {
            collector.setMeasuring(true);
            if (excluding)
                collector.setExclusions(exclusions);
            collector.WalkFolder(top + "/bereich2", true);
            collector.WalkFolder(top, false);
        };
        FolderCollector one;
        walk(one);
        int yields = 0;
        FolderCollector several([&]() { ++yields; });
        several.setThreads(threads);
        walk(several);

        using Find = std::tuple<std::string, int64_t, int64_t>;
        const auto finds
            = [](const PathList &paths, const std::vector<RowFacts> &facts, qsizetype from, qsizetype to) {
                  std::vector<Find> all;
                  for (qsizetype i = from; i < to; ++i)
                      all.emplace_back(paths.at(i), facts[size_t(i)].length, facts[size_t(i)].modified);
                  std::sort(all.begin(), all.end());
                  return all;
              };
        // The earlier walk's finds first: those below bereich2.
        const auto leading = [&](const PathList &paths) {
            qsizetype k = 0;
            while (k < paths.size() && paths.at(k).substr(0, top.size() + 10) == top + "/bereich2/")
                ++k;
            return k;
        };
        const qsizetype n = one.FoundFiles.size(), k = leading(one.FoundFiles);
        QVERIFY(n > 30 && k > 0);
        QCOMPARE(several.FoundFiles.size(), n);
        QCOMPARE(leading(several.FoundFiles), k);
        for (const auto &[from, to] : {std::pair(qsizetype(0), k), std::pair(k, n)}) {
            QVERIFY(finds(one.FoundFiles, one.foundFileFacts, from, to)
                    == finds(several.FoundFiles, several.foundFileFacts, from, to));
            // Each folder's files together.
            std::set<std::string> done;
            std::string current;
            for (qsizetype i = from; i < to; ++i) {
                const std::string_view path = several.FoundFiles.at(i);
                const std::string folder(path.substr(0, path.rfind('/')));
                if (folder != current) {
                    QVERIFY2(done.insert(folder).second, folder.c_str());
                    current = folder;
                }
            }
        }
        QCOMPARE(several.FoundFolders.size(), one.FoundFolders.size());
        QVERIFY(finds(one.FoundFolders, one.foundFolderFacts, 0, one.FoundFolders.size())
                == finds(several.FoundFolders, several.foundFolderFacts, 0, several.FoundFolders.size()));
        QCOMPARE(several.leftOut.files, one.leftOut.files);
        QCOMPARE(several.leftOut.folders, one.leftOut.folders);
        QCOMPARE(one.leftOut.files > 0 && one.leftOut.folders > 0, excluding);
        QCOMPARE(several.foundSoFar(), int64_t(several.FoundFiles.size() + several.FoundFolders.size()));
        QVERIFY(yields >= 2); // at least after each walked folder's own listing
    }

    // Taken in from a measuring walk, the finds bring their facts along: a
    // pass over the rest reads only what was given as a file, and gives
    // what a whole pass gives. An empty list takes the finds without the
    // duplicate test, and still refuses them a second time.
    void measuredIntakeNeedsNoSecondLook()
    {
        const AwkwardTree tree(QByteArray::fromStdString(root) + "/baum");
        QVERIFY(tree.ok);
        const QByteArray top = QByteArray::fromStdString(root) + "/baum";
        const std::vector<QByteArray> dropped = {top, top + "/alt.htm", top + "/fehlt.htm"};
        FolderCollector collector;
        collector.setMeasuring(true);
        FileList measured(PathIdentity::Exact);
        TakeInDroppedPaths(dropped, collector, measured, {});
        int unmeasured = 0;
        for (int r = 0; r < measured.size(); ++r)
            unmeasured += measured.facts(r).state() == RowState::Unmeasured;
        QCOMPARE(unmeasured, 1); // "fehlt.htm"; "alt.htm" was found already
        const PassTotals part = measured.recalculate(4764.375f, {}, PassScope::UnmeasuredRows);

        FolderCollector plainCollector;
        FileList plain(PathIdentity::Exact);
        TakeInDroppedPaths(dropped, plainCollector, plain, {});
        const PassTotals whole = plain.recalculate(4764.375f);
        QCOMPARE(measured.size(), plain.size());
        for (int r = 0; r < plain.size(); ++r) {
            QCOMPARE(measured.nativePath(r), plain.nativePath(r));
            QCOMPARE(measured.facts(r).length, plain.facts(r).length);
            QCOMPARE(measured.facts(r).modified, plain.facts(r).modified);
        }
        QCOMPARE(part.size, whole.size);
        QCOMPARE(part.seconds, whole.seconds);
        QCOMPARE(part.selected, whole.selected);

        const int rows = measured.size();
        TakeInDroppedPaths(dropped, collector, measured, {});
        QCOMPARE(measured.size(), rows);
        TakeInDroppedPaths({top + "/bereich1"}, collector, measured, {});
        QCOMPARE(measured.size(), rows);
    }
#endif

    void takingInDroppedEntries()
    {
        make(QStringLiteral("ordner/a.txt"));
        make(QStringLiteral("ordner/sub/b.txt"));
        make(QStringLiteral("einzeln.txt"));
        QStringList steps;
        FolderCollector collector;
        FileList list;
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
        QCOMPARE(list.size(), 5);
        QCOMPARE(list.path(0), DisplayPath(root + "/fehlt.txt"));
        QCOMPARE(list.path(4), DisplayPath(root + "/ordner/a.txt"));

        // Taken in again, nothing is new: no row is added twice.
        steps.clear();
        TakeInDroppedPaths(dropped, collector, list, hooks);
        QCOMPARE(steps, QStringList({"#1", "refused was?.txt", "#2", "#3", "#4"}));
        QCOMPARE(list.size(), 5);

        FileList other;
        int added = 0;
        TakeInDroppedPaths(dropped, collector, other,
                           {.beginEntry = {},
                            .refuse = {},
                            .added = [&](std::string_view) { ++added; },
                            .stop = [&]() { return added == 2; }});
        QCOMPARE(added, 2); // stopping ends at once
        QCOMPARE(other.size(), 2);
    }

    void missingFolderAddsNothing()
    {
        FolderCollector collector;
        collector.WalkFolder(root + "/gibt-es-nicht", true);
        QVERIFY(collector.FoundFiles.isEmpty() && collector.FoundFolders.isEmpty());
    }

    // A left-out folder is never listed: the yields count the listings.
    void exclusionsLeaveOut()
    {
        for (const char *f : {"index.html", "app.js", "app.js.map", "keep.map", "node_modules/pkg/index.js",
                              "node_modules/pkg/deep/x.js", "src/a.bak", "src/b/c.bak", "src/b/c.js",
                              "dist/x.js", "src/dist/y.js"})
            make(QString::fromUtf8(f));
        WalkExclusions exclusions;
        for (const char *p : {"*.map", "node_modules/", "**/*.bak", "!keep.map", "/dist/", "**/b/**"})
            exclusions.patterns.add(PathPattern::compile(p));
        int yields = 0;
        FolderCollector collector([&]() { ++yields; });
        collector.setExclusions(exclusions);
        collector.WalkFolder(root, true);
        const QStringList files = names(collector.FoundFiles);
        const QStringList folders = names(collector.FoundFolders);
        QCOMPARE(QSet<QString>(files.begin(), files.end()),
                 QSet<QString>({"index.html", "app.js", "keep.map", "src/dist/y.js"}));
        QCOMPARE(QSet<QString>(folders.begin(), folders.end()), QSet<QString>({"src", "src/b", "src/dist"}));
        QCOMPARE(yields, 4);                  // the top, src, src/b, src/dist: neither node_modules nor dist
        QCOMPARE(collector.leftOut.files, 4); // app.js.map, src/a.bak, and src/b's two files
        QCOMPARE(collector.leftOut.folders, 2);

        // The counts run on across the walks of one drop until reset.
        collector.WalkFolder(root + "/src", true);
        // Relative to the folder walked: "/dist/" now names src/dist.
        QCOMPARE(names(collector.FoundFiles), QStringList());
        QCOMPARE(collector.leftOut.files, 7);
        QCOMPARE(collector.leftOut.folders, 3);
        collector.resetLeftOut();
        QCOMPARE(collector.leftOut.files + collector.leftOut.folders, 0);

        // No exclusions: everything again.
        collector.setExclusions({});
        collector.WalkFolder(root, true);
        QCOMPARE(collector.FoundFiles.size(), 11);
        QCOMPARE(collector.leftOut.files + collector.leftOut.folders, 0);
    }

    // Each .gitignore applies to its folder and below, the nearest one
    // first; the user's patterns come before all of them.
    void gitignoreAtTwoLevels()
    {
        const auto write = [&](const char *relative, const char *content) {
            make(QString::fromUtf8(relative));
            QFile f(dir.filePath(QString::fromUtf8(relative)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        };
        write(".gitignore", "# oben\n*.log\ntmp/\n");
        write("sub/.gitignore", "!wichtig.log\n/nur-hier.txt\n");
        for (const char *f :
             {"x.log", "a.log", "wichtig.log", "nur-hier.txt", "tmp/t.txt", "sub/x.log", "sub/wichtig.log",
              "sub/nur-hier.txt", "sub/deep/y.log", "sub/deep/wichtig.log", "sub/deep/nur-hier.txt"})
            make(QString::fromUtf8(f));
        WalkExclusions exclusions;
        exclusions.patterns.add(PathPattern::compile("!a.log"));
        exclusions.respectGitignore = true;
        FolderCollector collector;
        collector.setExclusions(exclusions);
        collector.WalkFolder(root, true);
        const QStringList files = names(collector.FoundFiles);
        QCOMPARE(QSet<QString>(files.begin(), files.end()),
                 QSet<QString>({"a.log", "nur-hier.txt", "sub/wichtig.log", "sub/deep/wichtig.log",
                                "sub/deep/nur-hier.txt"}));
        QCOMPARE(collector.leftOut.files,
                 5); // x.log, wichtig.log, sub/x.log, sub/nur-hier.txt, sub/deep/y.log
        QCOMPARE(collector.leftOut.folders, 1); // tmp

        // Without the option the .gitignore files are only dot names.
        collector.setExclusions({});
        collector.WalkFolder(root, true);
        QCOMPARE(collector.FoundFiles.size(), 11);
    }

#ifdef Q_OS_UNIX
    // A FIFO named .gitignore is not read: opening it would wait for a writer.
    void gitignoreThatIsNoFile()
    {
        make(QStringLiteral("a.txt"));
        QVERIFY(::mkfifo((root + "/.gitignore").c_str(), 0600) == 0);
        WalkExclusions exclusions;
        exclusions.respectGitignore = true;
        FolderCollector collector;
        collector.setExclusions(exclusions);
        collector.WalkFolder(root, true);
        QCOMPARE(names(collector.FoundFiles), QStringList{"a.txt"});
    }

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
