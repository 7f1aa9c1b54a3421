/*
 * Runs the command-line report through report() and the main window through MainWindowFixture over
 * the same folders. It checks that both honour exclusion patterns alike, and that budget files,
 * baselines and --max-increase give the lines and exit statuses expected. Named input files of the
 * wrong kind or size must be refused before any walk. All files live in dir, made once per test
 * object and filled in initTestCase, and runs that need relative paths go through reportIn, which
 * changes the working folder around one call. The last tests drive the exclusions dialog with
 * modal answers and key events, then check the stored setting.
 */
#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "mainwindowfixture.h"
#include "model/intake/leftouttext.h"
#include "report/report.h"
#include "reportrun.h"
#include "services/exclusionsetting.h"
#include "transferfixtures.h"
#include "ui/main/exclusionsdialog.h"

namespace {

// Pulls each row's path from a JSON report, in report order. Output that is not a JSON object
// gives an empty document in Qt, so the list comes back empty and the comparison fails rather than
// crashing.
QStringList jsonPaths(const QByteArray &out)
{
    QStringList paths;
    const QJsonArray rows = QJsonDocument::fromJson(out).object().value("rows").toArray();
    for (const QJsonValue &row : rows)
        paths << row.toObject().value("path").toString();
    return paths;
}

// Splits output into lines and drops empty ones, so blank separators do not shift the indexes the
// tests look up.
QStringList lines(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Runs the report from inside `folder`, so that its paths are relative, as in CI.
Report reportIn(const QString &folder, const QList<QByteArray> &arguments)
{
    // The working folder belongs to the whole process, so it is restored after the call and later
    // relative names resolve as before. If switching fails, a default-constructed Report comes
    // back.
    const QString before = QDir::currentPath();
    if (!QDir::setCurrent(folder))
        return {};
    Report r = report(arguments);
    QDir::setCurrent(before);
    return r;
}

} // namespace

// The report for CI beside the window: exclusions in both, giving the same
// rows; budgets per path, the comparison with an earlier report and its
// limits, with their exit statuses; the dialog that edits the window's
// exclusions and the hint after a drop.
class TestCiReport : public QObject
{
    Q_OBJECT

private:
    // One temporary folder for all test functions. Files made in initTestCase stay for every test,
    // and later tests rewrite the same names as they need.
    QTemporaryDir dir;

    // Makes a file of size bytes by resize alone, with no content written, after making its parent
    // folders. An empty string marks failure.
    QString make(const QString &relative, qint64 size) const
    {
        const QString p = dir.filePath(relative);
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
            return QString();
        return p;
    }
    // Writes content in full or returns an empty string; a short write also counts as failure.
    QString write(const QString &relative, const QByteArray &content) const
    {
        const QString p = dir.filePath(relative);
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            return QString();
        return p;
    }
    // Gives the absolute path in the file system's encoding, the form report() takes for its
    // arguments.
    QByteArray path(const QString &relative) const { return QFile::encodeName(dir.filePath(relative)); }

    // A web project's folder with what visitors never load.
    static void makeSite(const std::function<QString(const QString &, qint64)> &make)
    {
        // The file maker is passed in, so the same tree can be built in dir and in the window
        // fixture's own folder. The exclusion cases count against this tree: three .map files, two
        // .bak files under old, two scripts in node_modules, a dist at the top and another under
        // src.
        make("index.html", 1000);
        make("app.js", 5000);
        make("app.js.map", 20000);
        make("keep.map", 300);
        make("css/style.css", 2000);
        make("css/style.css.map", 4000);
        make("node_modules/lib/x.js", 7000);
        make("node_modules/lib/y.js", 7000);
        make("dist/bundle.js", 9000);
        make("src/dist/note.txt", 10);
        make("old/a.bak", 50);
        make("old/deep/b.bak", 60);
    }

    // A folder of three files, in a version before and after a change.
    QString makeBuild(const QString &name, bool later) const
    {
        // The earlier build is a.js 1000, b.css 2000 and c.png 3000, 6000 bytes; the later one is
        // a.js 1500, b.css 2000 and d.html 4000, 7500 bytes. Callers run reportIn from the parent
        // of site, so the rows read site/... in both builds.
        make(name + "/a.js", later ? 1500 : 1000);
        make(name + "/b.css", 2000);
        if (later)
            make(name + "/d.html", 4000);
        else
            make(name + "/c.png", 3000);
        return dir.filePath(name);
    }

private Q_SLOTS:
    // The site serves the exclusion tests. The budget folder holds scripts of 60000 and 50000
    // bytes and pages of 30000 and 1000, the second page in sub.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        makeSite([this](const QString &p, qint64 size) { return make("site/" + p, size); });
        make("budget/a.js", 60000);
        make("budget/b.js", 50000);
        make("budget/index.html", 30000);
        make("budget/sub/index.html", 1000);
    }

    // --- exclusions -------------------------------------------------------------------

    void sameRowsInWindowAndReport_data()
    {
        // patterns go into the stored setting for the window and into --exclude options for the
        // report. leftOut is the report's message, and the window's hint shows a shorter form of
        // it.
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<QString>("leftOut"); // the hint's addition
        QTest::newRow("none") << QStringList() << QString();
        // *.map without a slash matches at any depth: app.js.map, keep.map and css/style.css.map.
        QTest::newRow("a name at any depth")
            << QStringList{"*.map"} << "3 Dateien durch Ausschlüsse ausgelassen";
        QTest::newRow("taken back by a later line")
            << QStringList{"*.map", "!keep.map"} << "2 Dateien durch Ausschlüsse ausgelassen";
        // A folder pattern drops node_modules whole, and its two files are not counted on their
        // own.
        QTest::newRow("a folder, never entered")
            << QStringList{"node_modules/"} << "1 Ordner durch Ausschlüsse ausgelassen";
        // A leading slash anchors at the dropped folder, so /dist/ takes the top dist and src/dist
        // stays.
        QTest::newRow("anchored at the dropped folder")
            << QStringList{"/dist/"} << "1 Ordner durch Ausschlüsse ausgelassen";
        QTest::newRow("any folders deep")
            << QStringList{"**/*.bak", "css/*.map"} << "3 Dateien durch Ausschlüsse ausgelassen";
        QTest::newRow("files and folders") << QStringList{"*.map", "node_modules/", "/dist/"}
                                           << "3 Dateien und 2 Ordner durch Ausschlüsse ausgelassen";
        // /style.css is anchored at the top, where no style.css lies. Nothing is dropped, so no
        // count is shown.
        QTest::newRow("matching nothing") << QStringList{"*.exe", "/style.css"} << QString();
    }
    void sameRowsInWindowAndReport()
    {
        QFETCH(QStringList, patterns);
        QFETCH(QString, leftOut);
        MainWindowFixture f;
        // The fixture has its own folder, so the site is made again there.
        makeSite([&f](const QString &p, qint64 size) { return f.makeFile("site/" + p, size); });
        // The setting is stored before start and drop, since the window reads the patterns when
        // something is dropped.
        StoreExclusions(patterns.join('\n'));
        f.start();
        const QString site = f.files.filePath("site");
        f.dropPaths({site});
        // The window's hint is the report's message without " durch Ausschlüsse".
        QString hint = QStringLiteral("Eintragung beendet");
        if (!leftOut.isEmpty())
            hint += QStringLiteral(", ")
                    + QString(leftOut).replace(QStringLiteral(" durch Ausschlüsse"), QString());
        QCOMPARE(f.hintText(), hint);

        // Each pattern becomes its own --exclude, in the given order, which matters for lines
        // starting with !.
        QList<QByteArray> arguments{"--format", "json"};
        for (const QString &p : patterns)
            arguments << "--exclude" << p.toUtf8();
        const Report r = report(arguments << QFile::encodeName(site));
        QCOMPARE(r.status, kReportOk);
        // The JSON rows and the window's rows must list the same paths in the same order.
        QCOMPARE(jsonPaths(r.out), f.rowPaths());
        // What was left out is told beside the output, never in it.
        QCOMPARE(QString::fromUtf8(r.err), leftOut.isEmpty() ? QString() : leftOut + ".\n");
        if (patterns.isEmpty())
            QCOMPARE(f.rowPaths().size(), 20); // 12 files, 8 folders
    }

    // The window reads the stored patterns at each drop; nothing stored
    // leaves the settings as they were.
    void windowFollowsTheStoredPatterns()
    {
        MainWindowFixture f;
        f.makeFile("w/a.map", 10);
        f.makeFile("w/b.js", 10);
        f.start();
        // An empty text must leave no key at all; this is checked in the settings file itself.
        StoreExclusions(QString());
        QVERIFY(!QSettings(f.settings.file(), QSettings::IniFormat).contains(kExclusionsKey));
        f.dropPaths({f.files.filePath("w")});
        // With nothing stored, both files become rows.
        QCOMPARE(f.model()->rowCount(), 2);
        // Clearing the list lets the next drop start from an empty model.
        f.click(BtnClearList);
        StoreExclusions("# Quelltextkarten\n*.map\n");
        // The stored text keeps its comment and final newline as given.
        QCOMPARE(f.settings.stored(kExclusionsKey), QStringLiteral("# Quelltextkarten\n*.map\n"));
        f.dropPaths({f.files.filePath("w")});
        // The window shows native separators, hence toNativeSeparators on the expected path.
        QCOMPARE(f.rowPaths(), QStringList{QDir::toNativeSeparators(f.files.filePath("w/b.js"))});
        // A file dropped by itself is taken in, whatever the patterns say.
        f.dropPaths({f.files.filePath("w/a.map")});
        // a.map joins b.js as a second row, and the hint names no left-out file.
        QCOMPARE(f.model()->rowCount(), 2);
        QCOMPARE(f.hintText(), QStringLiteral("Eintragung beendet"));
    }

    void excludeFromGitignoreAndOrder()
    {
        // The list mixes a comment, a blank line and a CRLF ending. *.map must still match, so the
        // carriage return must not become part of the pattern.
        const QString list = write("listen/ausschluss.txt", "# Karten weg\n\n*.map\r\nnode_modules/\n");
        const QByteArray site = path("site");
        Report r = report({"--format", "json", "--exclude-from", QFile::encodeName(list), site});
        QCOMPARE(r.status, kReportOk);
        QCOMPARE(jsonPaths(r.out).filter(".map"), QStringList());
        QCOMPARE(jsonPaths(r.out).filter("node_modules"), QStringList());
        // The file's lines come first, --exclude after them, whatever the
        // order given: the later "!" takes keep.map back.
        r = report(
            {"--format", "json", "--exclude", "!keep.map", "--exclude-from", QFile::encodeName(list), site});
        // Only keep.map remains, shown with the site's path as given on the command line.
        QCOMPARE(jsonPaths(r.out).filter(".map"), QStringList{QString::fromUtf8(site) + "/keep.map"});

        // .gitignore files of the walked folders, each for its folder and below.
        make("git/a.log", 1);
        make("git/sub/b.log", 1);
        make("git/sub/c.tmp", 1);
        make("git/d.tmp", 1);
        // git/.gitignore applies to the whole tree. git/sub/.gitignore adds *.tmp for sub alone
        // and brings b.log back against the parent's *.log.
        write("git/.gitignore", "*.log\n");
        write("git/sub/.gitignore", "*.tmp\n!b.log\n");
        const QByteArray git = path("git");
        r = report({"--format", "json", "--respect-gitignore", git});
        QCOMPARE(r.status, kReportOk);
        // d.tmp stays because *.tmp is stated in sub only; a.log and sub/c.tmp go.
        QCOMPARE(jsonPaths(r.out),
                 QStringList({QString::fromUtf8(git) + "/d.tmp", QString::fromUtf8(git) + "/sub",
                              QString::fromUtf8(git) + "/sub/b.log"}));
        r = report({"--format", "json", git});
        // Without --respect-gitignore no .gitignore rule applies, and five rows come back.
        QCOMPARE(jsonPaths(r.out).size(), 5);
    }

    void faultyOptions_data()
    {
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<QStringList>("message");
        // Each row lists fragments that must all appear on standard error. The status must be a
        // usage error and standard output empty.
        QTest::newRow("unclosed class")
            << QList<QByteArray>{"--exclude", "[ab", "x"} << QStringList{"'[ab'", "fehlt die schließende"};
        QTest::newRow("trailing backslash")
            << QList<QByteArray>{"--exclude", "a\\", "x"} << QStringList{"'a\\'", "einzelnen"};
        QTest::newRow("empty pattern") << QList<QByteArray>{"--exclude", "", "x"} << QStringList{"leer"};
        QTest::newRow("negation alone")
            << QList<QByteArray>{"--exclude", "!", "x"} << QStringList{"'!'", "leer"};
        QTest::newRow("faulty line of a list")
            << QList<QByteArray>{"--exclude-from", "$DIR/faulty.txt", "x"}
            << QStringList{"faulty.txt', Zeile 3", "'[[:farbe:]]'", "Zeichenklasse"};
        QTest::newRow("list missing") << QList<QByteArray>{"--exclude-from", "$DIR/fehlt.txt", "x"}
                                      << QStringList{"fehlt.txt", "nicht gelesen"};
        // --max-increase needs --baseline, and the message points to that option.
        QTest::newRow("increase without an earlier report")
            << QList<QByteArray>{"--max-increase", "5%", "x"} << QStringList{"--baseline"};
        QTest::newRow("increase in words")
            << QList<QByteArray>{"--baseline", "b.json", "--max-increase", "viel", "x"}
            << QStringList{"'viel'", "5%"};
        QTest::newRow("format") << QList<QByteArray>{"--format", "html", "x"} << QStringList{"markdown"};
        // The three sizes have columns in CSV and JSON only.
        QTest::newRow("compressed sizes in a text report")
            << QList<QByteArray>{"--compressed", "x"} << QStringList{"--compressed", "csv und json"};
        QTest::newRow("compressed sizes in Markdown")
            << QList<QByteArray>{"--compressed", "--format", "markdown", "x"}
            << QStringList{"--compressed", "keine Spalten"};
    }
    void faultyOptions()
    {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QStringList, message);
        write("faulty.txt", "*.map\n# gut\n[[:farbe:]]\n");
        for (QByteArray &a : arguments)
            a.replace("$DIR", QFile::encodeName(dir.path()));
        // No option parsing error is allowed to reach standard output; the parts below are all
        // looked for in standard error.
        const Report r = report(arguments);
        QCOMPARE(r.status, kReportUsageError);
        QCOMPARE(r.out, QByteArray());
        for (const QString &part : message)
            QVERIFY2(QString::fromUtf8(r.err).contains(part), r.err.constData());
    }

    // What the user names is checked before it is opened: nothing blocks,
    // nothing grows without bound, and the message says what it is.
    void namedFilesRefused_data()
    {
        // kind decides what the name benannt is turned into before the run.
        QTest::addColumn<QByteArray>("option");
        QTest::addColumn<QString>("kind"); // fifo, folder, zero, large
        QTest::addColumn<QStringList>("message");
        // Each of the three options that name an input file is tried with the same three kinds.
        for (const char *option : {"--budget-file", "--baseline", "--exclude-from"}) {
            QTest::addRow("FIFO, %s", option)
                << QByteArray(option) << "fifo" << QStringList{"benannte Pipe (FIFO)", "benannt"};
            QTest::addRow("folder, %s", option)
                << QByteArray(option) << "folder" << QStringList{"ein Ordner", "benannt"};
            // A link to /dev/zero names a device whose reading never ends. It must be refused by
            // its kind, not read.
            QTest::addRow("link to /dev/zero, %s", option)
                << QByteArray(option) << "zero" << QStringList{"ein Gerät", "benannt"};
        }
        // Size limits differ: 4 MiB for budget and exclusion lists, 1 GiB for a baseline.
        QTest::newRow("large budget file")
            << QByteArray("--budget-file") << "large" << QStringList{"größer als 4 MiB (4194304 Bytes)"};
        QTest::newRow("large exclude file")
            << QByteArray("--exclude-from") << "large" << QStringList{"größer als 4 MiB (4194304 Bytes)"};
        QTest::newRow("large baseline")
            << QByteArray("--baseline") << "large" << QStringList{"größer als 1 GiB (1073741824 Bytes)"};
    }
    void namedFilesRefused()
    {
        QFETCH(QByteArray, option);
        QFETCH(QString, kind);
        QFETCH(QStringList, message);
        const QString name = dir.filePath(QStringLiteral("benannt"));
        // Every row uses the same name, so whatever an earlier row made there, whether file, link,
        // FIFO or folder, is removed first.
        QFile::remove(name);
        QDir(name).removeRecursively();
        // Opening a FIFO for reading blocks until a writer comes, so it has to be refused by its
        // kind before it is opened.
        if (kind == "fifo")
            QVERIFY(::mkfifo(QFile::encodeName(name).constData(), 0600) == 0);
        else if (kind == "folder")
            QVERIFY(QDir().mkdir(name));
        else if (kind == "zero")
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), name));
        else {
            // Sparse: one byte over the limit costs no disk.
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file is 4 MiB + 1 = 4194305 bytes, or 1 GiB + 1 = 1073741825 bytes for a
            // baseline.
            QVERIFY(f.resize(option == "--baseline" ? (qint64(1) << 30) + 1 : (qint64(4) << 20) + 1));
        }
        // budget is the walked folder. The named file is refused before the walk, so standard
        // output stays empty.
        const Report r = report({option, QFile::encodeName(name), path("budget")});
        QCOMPARE(r.status, kReportUsageError);
        // /dev/null, the usual "nothing", is an empty file.
        if (option == "--exclude-from")
            QCOMPARE(report({option, "/dev/null", path("budget")}).status, kReportOk);
        QCOMPARE(r.out, QByteArray());
        for (const QString &part : message)
            QVERIFY2(QString::fromUtf8(r.err).contains(part), r.err.constData());
    }

    // A .gitignore over its limit is never matched cut short.
    void largeGitignoreRefused()
    {
        make("bigignore/keep.txt.bak", 1);
        const QString ignore = dir.filePath(QStringLiteral("bigignore/.gitignore"));
        // One newline, 4194297 hashes, then "\n*.txt.bak\n", 4194309 bytes in all. The first
        // 4194304 bytes end in *.txt, so a read cut at the limit would hold a pattern that keeps
        // keep.txt.bak listed.
        QByteArray content(int(4 << 20) - 7, '#');
        content.prepend("\n"); // a comment line of 4 MiB, then a pattern cut at the limit
        content.append("\n*.txt.bak\n");
        write(QStringLiteral("bigignore/.gitignore"), content);
        const Report r = report({"--format", "json", "--respect-gitignore", path("bigignore")});
        QCOMPARE(r.status, kReportUsageError);
        QCOMPARE(r.out, QByteArray());
        // The message names the limit and the .gitignore by its full path.
        QVERIFY2(r.err.contains("größer als 4 MiB") && r.err.contains(QFile::encodeName(ignore)),
                 r.err.constData());
    }

    // --- budgets per path ------------------------------------------------------------

    void budgetFile_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("budgets");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("expected"); // budget lines
        QTest::addColumn<QString>("verdict");      // on standard error
        const QByteArray oneOverOneUnder = "[\n  {\"path\": \"**/*.js\", \"maxBytes\": 100000},\n"
                                           "  {\"path\": \"*.html\", \"maxTime\": \"0:00:10\"}\n]\n";
        // 110000 / 1024 ≈ 107.4 and 100000 / 1024 ≈ 97.7, each shown with a decimal comma.
        const QStringList lines{
            "Budget **/*.js: 107,4 KB (110000 Bytes), erlaubt 97,7 KB (100000 Bytes) – überschritten",
            "Budget *.html (Modem 56 kBit, 90 %): 0:00:07, erlaubt 0:00:10 – eingehalten"};
        // One row per output format. The verdict uses the singular "ist" for one of two.
        for (const char *format : {"text", "csv", "json", "markdown"})
            QTest::addRow("one over, one under, %s", format)
                << QByteArray(format) << oneOverOneUnder << kReportOverBudget << lines
                << "1 von 2 Budgets ist überschritten.";
        // Profile 11 at 100 % shows the 31000 bytes as 0:00:00, within 3 s. With nothing over, no
        // verdict line is printed.
        QTest::newRow("both under")
            << QByteArray("text")
            << QByteArray("[{\"path\": \"*.js\", \"maxBytes\": 110000}, {\"path\": \"*.html\", \"maxTime\": "
                          "\"0:00:03\", \"profile\": 11, \"availability\": 100}]")
            << kReportOk
            << QStringList{"Budget *.js: 107,4 KB (110000 Bytes), erlaubt 107,4 KB (110000 Bytes) – "
                           "eingehalten",
                           "Budget *.html (DSL 768 kBit, 100 %): 0:00:00, erlaubt 0:00:03 – eingehalten"}
            << QString();
        // The pattern is matched below the given folder, not against the
        // whole path: "/index.html" is the top one only.
        QTest::newRow("anchored at the given folder")
            << QByteArray("text") << QByteArray("[{\"path\": \"/index.html\", \"maxBytes\": 29999}]")
            << kReportOverBudget
            << QStringList{"Budget /index.html: 29,3 KB (30000 Bytes), erlaubt 29,3 KB (29999 Bytes) – "
                           "überschritten"}
            << "Das Budget ist überschritten.";
        // A time limit in hundredths, as a modelled report shows times.
        QTest::newRow("time limit in hundredths")
            << QByteArray("text") << QByteArray("[{\"path\": \"*.html\", \"maxTime\": \"0:00:06,50\"}]")
            << kReportOverBudget
            << QStringList{"Budget *.html (Modem 56 kBit, 90 %): 0:00:07, erlaubt 0:00:06,50 – überschritten"}
            << "Das Budget ist überschritten.";
        // sub/ counts sub/index.html alone: 1000 raw bytes against 1000, and equal is kept.
        QTest::newRow("a folder's files")
            << QByteArray("text")
            << QByteArray("[{\"path\": \"sub/\", \"maxBytes\": 1000, \"encoding\": \"raw\"}]") << kReportOk
            << QStringList{"Budget sub/: 1000 Byte (1000 Bytes), erlaubt 1000 Byte (1000 Bytes) – "
                           "eingehalten"}
            << QString();
        // By type, as --by-type counts: two scripts, two pages, four files.
        QTest::newRow("by type")
            << QByteArray("text")
            << QByteArray("[{\"type\": \"script\", \"maxBytes\": 100000},\n {\"type\": \"document\", "
                          "\"maxRequests\": 2},\n {\"type\": \"total\", \"maxRequests\": 3},\n {\"type\": "
                          "\"font\", \"maxBytes\": 0}]")
            << kReportOverBudget
            << QStringList{"Budget Typ script: 107,4 KB (110000 Bytes), erlaubt 97,7 KB (100000 Bytes) – "
                           "überschritten",
                           "Budget Typ document: 2 Dateien, erlaubt 2 Dateien – eingehalten",
                           "Budget Typ total: 4 Dateien, erlaubt 3 Dateien – überschritten",
                           "Budget Typ font: 0 Byte (0 Bytes), erlaubt 0 Byte (0 Bytes) – eingehalten"}
            << "2 von 4 Budgets sind überschritten.";
        // Lighthouse's own file: KiB, counts, and /sub's files judged by
        // the later entry only.
        const QByteArray lighthouse
            = "[\n  {\"path\": \"/*\",\n   \"timings\": [{\"metric\": \"interactive\", \"budget\": 3000}],\n"
              "   \"resourceSizes\": [{\"resourceType\": \"total\", \"budget\": 150},\n"
              "                     {\"resourceType\": \"script\", \"budget\": 100}],\n"
              "   \"resourceCounts\": [{\"resourceType\": \"third-party\", \"budget\": 10}]},\n"
              "  {\"path\": \"/sub\", \"resourceSizes\": [{\"resourceType\": \"document\", \"budget\": "
              "1}]}\n]\n";
        const QStringList lighthouseLines{
            "Budget Typ total in /*: 136,7 KB (140000 Bytes), erlaubt 150 KB (153600 Bytes) – eingehalten",
            "Budget Typ script in /*: 107,4 KB (110000 Bytes), erlaubt 100 KB (102400 Bytes) – überschritten",
            "Budget Typ third-party in /*: 0 Dateien, erlaubt 10 Dateien – eingehalten",
            "Budget Typ document in /sub: 1000 Byte (1000 Bytes), erlaubt 1 KB (1024 Bytes) – eingehalten"};
        // One format that appends to standard output and one that must leave it unchanged.
        for (const char *format : {"text", "json"})
            QTest::addRow("lighthouse, %s", format)
                << QByteArray(format) << lighthouse << kReportOverBudget << lighthouseLines
                << "1 von 4 Budgets ist überschritten.";
    }
    void budgetFile()
    {
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, budgets);
        QFETCH(int, status);
        QFETCH(QStringList, expected);
        QFETCH(QString, verdict);
        // budgets.json is rewritten for each row.
        const QString file = write("budgets.json", budgets);
        const QByteArray folder = path("budget");
        // The same report without budgets is the reference for what must stay unchanged.
        const Report plain = report({"--format", format, folder});
        const Report r = report({"--format", format, "--budget-file", QFile::encodeName(file), folder});
        QCOMPARE(r.status, status);
        const QStringList err = lines(r.err);
        // An empty verdict means no verdict line at all.
        QCOMPARE(err.contains(verdict), !verdict.isEmpty());
        if (format == "csv" || format == "json") {
            // The output stays what programs read; the budgets go beside it.
            QCOMPARE(r.out, plain.out);
            // After what standard error notes of the budget file.
            QCOMPARE(err.mid(err.indexOf(expected.first()), expected.size()), expected);
        } else if (format == "text") {
            // In text output the budget lines follow the unchanged report, with nothing else after
            // it.
            QVERIFY(r.out.startsWith(plain.out));
            QCOMPARE(lines(r.out.mid(plain.out.size())), expected);
        } else {
            if (!expected.first().startsWith(QStringLiteral("Budget **/*.js")))
                return;
            QVERIFY(r.out.contains("#### Budgets"));
            // Markdown escapes the parentheses and sets an overrun verdict in bold.
            QVERIFY(r.out.contains("| `**/*.js` | 97,7 KB \\(100000 Bytes\\) | 107,4 KB \\(110000 Bytes\\) | "
                                   "**überschritten** |"));
        }
    }

    void malformedBudgetFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("message");
        QTest::newRow("a value of the wrong kind") << QByteArray(
            "[\n  {\"path\": \"*.js\", \"maxBytes\": 100},\n  {\"path\": \"*.css\", \"maxBytes\": "
            "\"viel\"}\n]\n") << QStringList{"Zeile 3, Spalte 21 (Budget 2)", "maxBytes", "\"viel\""};
        QTest::newRow("a comma missing")
            << QByteArray("[\n  {\"path\": \"*.js\", \"maxBytes\": 100}\n  {\"path\": \"*.css\"}\n]\n")
            << QStringList{"Zeile 3"};
        QTest::newRow("no limit") << QByteArray("[{\"path\": \"*.js\"}]")
                                  << QStringList{"Zeile 1", "maxBytes"};
        QTest::newRow("a faulty pattern")
            << QByteArray("[\n{\"path\": \"[a\", \"maxBytes\": 1}]") << QStringList{"Zeile 2", "„[a“"};
        QTest::newRow("path and type")
            << QByteArray("[{\"path\": \"*.js\",\n  \"type\": \"script\", \"maxBytes\": 1}]")
            << QStringList{"Zeile 2, Spalte 3 (Budget 1)", "„path“ oder „type“, nicht beide"};
        QTest::newRow("lighthouse resource type")
            << QByteArray("[{\"resourceSizes\": [{\"resourceType\": \"js\", \"budget\": 100}]}]")
            << QStringList{"Zeile 1", "„resourceSizes“, Eintrag 1", "\"js\""};
        QTest::newRow("no list") << QByteArray("{\"path\": \"*.js\"}")
                                 << QStringList{"Zeile 1", "JSON-Liste"};
    }
    void malformedBudgetFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, message);
        const QString file = write("kaputt.json", content);
        const Report r = report({"--budget-file", QFile::encodeName(file), path("budget")});
        QCOMPARE(r.status, kReportUsageError);
        QCOMPARE(r.out, QByteArray()); // refused before the walk
        QVERIFY2(r.err.contains(QFile::encodeName(file)), r.err.constData());
        for (const QString &part : message)
            QVERIFY2(QString::fromUtf8(r.err).contains(part), r.err.constData());

        // A missing budget file is a usage error too, with its own message.
        const Report missing = report({"--budget-file", path("fehlt.json"), path("budget")});
        QCOMPARE(missing.status, kReportUsageError);
        QVERIFY(missing.err.contains("kann nicht gelesen werden"));
    }

    // What a Lighthouse file holds that a folder cannot judge is said on
    // standard error and changes no status.
    void lighthouseNotes()
    {
        // timings and a third-party count are Lighthouse entries that a folder cannot judge.
        const QString file
            = write("lighthouse.json",
                    "[{\"timings\": [{\"metric\": \"interactive\", \"budget\": 3000}],\n"
                    "  \"resourceCounts\": [{\"resourceType\": \"third-party\", \"budget\": 0}]}]");
        const Report r = report({"--budget-file", QFile::encodeName(file), path("budget")});
        // Notes alone leave the status at kReportOk.
        QCOMPARE(r.status, kReportOk);
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(err.contains(QStringLiteral("Die Budgetdatei '") + file
                              + QString::fromUtf8("', Zeile 1, Spalte 3 (Budget 1): „timings“ misst")),
                 r.err.constData());
        QVERIFY2(err.contains(QString::fromUtf8("übergeht es.")), r.err.constData());
        QVERIFY2(err.contains(QString::fromUtf8("„third-party“ zählt Anfragen an andere Hosts")),
                 r.err.constData());
        // The third-party count is still shown, at 0 files against 0.
        QVERIFY(r.out.contains("Budget Typ third-party: 0 Dateien, erlaubt 0 Dateien – eingehalten"));
    }

    // --- the earlier build ------------------------------------------------------------

    // a.js grew by 500 bytes, c.png went, d.html came: 6000 → 7500 bytes.
    void baselineChanges()
    {
        // The earlier report is made from inside vorher with the relative name site, so its rows
        // read site/a.js and so on, the same names the later run gets from nachher.
        makeBuild("vorher/site", false);
        const Report before = reportIn(dir.filePath("vorher"), {"--format", "json", "site"});
        QCOMPARE(before.status, kReportOk);
        const QString baseline = write("vorher.json", before.out);
        makeBuild("nachher/site", true);

        // The baseline goes by its absolute name, while the folder is named relative to nachher.
        const Report r
            = reportIn(dir.filePath("nachher"), {"--baseline", QFile::encodeName(baseline), "site"});
        QCOMPARE(r.status, kReportOk);
        const QStringList out = lines(r.out);
        // at > 0 also shows that the summary follows other output rather than leading it.
        const qsizetype at = out.indexOf("Gegenüber dem früheren Bericht: 1 neu, 1 entfernt, 1 geändert");
        QVERIFY2(at > 0, r.out.constData());
        // 6000 and 7500 bytes show as 5,9 KB and 7,3 KB, and the growth of 1500 bytes as +1,5 KB,
        // +25,0 %. Rows come in the order new, removed, changed.
        QCOMPARE(out.mid(at + 1),
                 QStringList({"Gesamt: 5,9 KB → 7,3 KB (+1,5 KB, +25,0 %), 0:00:01 → 0:00:02",
                              "Änderung  Dateiname       Vorher  Nachher    Größe ±  Zeit ±",
                              "neu       site/d.html          –   3,9 KB    +3,9 KB  +0,8 s",
                              "entfernt  site/c.png      2,9 KB        –    -2,9 KB  -0,6 s",
                              "geändert  site/a.js    1000 Byte   1,5 KB  +500 Byte  +0,1 s"}));

        // Beside JSON the summary goes to standard error, the JSON stays as it is.
        const Report js = reportIn(dir.filePath("nachher"),
                                   {"--format", "json", "--baseline", QFile::encodeName(baseline), "site"});
        // The JSON output must match, byte for byte, a run without --baseline.
        const Report plain = reportIn(dir.filePath("nachher"), {"--format", "json", "site"});
        QCOMPARE(js.out, plain.out);
        QVERIFY2(js.err.startsWith("Gegenüber dem früheren Bericht: 1 neu, 1 entfernt, 1 geändert\n"),
                 js.err.constData());

        // The same build: nothing changed.
        const Report same
            = reportIn(dir.filePath("vorher"), {"--baseline", QFile::encodeName(baseline), "site"});
        // Comparing vorher with its own report finds nothing changed.
        QVERIFY(lines(same.out).contains("Gegenüber dem früheren Bericht: 0 neu, 0 entfernt, 0 geändert"));
    }

    void maxIncrease_data()
    {
        QTest::addColumn<QByteArray>("limit");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("line");
        // +1500 of 6000 bytes is +25 %; 0:00:01 → 0:00:02 is one second.
        QTest::newRow("25 %, just kept")
            << QByteArray("25%") << kReportOk
            << "Zuwachs der Gesamtgröße: +1,5 KB (+25,0 %), erlaubt 25 % – eingehalten";
        // Percent limits accept a decimal comma and a space before %. 25,0 % is over 24,9 %.
        QTest::newRow("24,9 %")
            << QByteArray("24,9 %") << kReportOverBudget
            << "Zuwachs der Gesamtgröße: +1,5 KB (+25,0 %), erlaubt 24,9 % – überschritten";
        // Byte limits are inclusive: growth of exactly 1500 is kept. 1KB means 1024 and is
        // exceeded.
        QTest::newRow("1500 bytes, just kept")
            << QByteArray("1500 B") << kReportOk
            << "Zuwachs der Gesamtgröße: +1,5 KB (+25,0 %), erlaubt 1,5 KB – eingehalten";
        QTest::newRow("1 KB") << QByteArray("1KB") << kReportOverBudget
                              << "Zuwachs der Gesamtgröße: +1,5 KB (+25,0 %), erlaubt 1 KB – überschritten";
        // The totals go from 0:00:01 to 0:00:02, a growth of +0:00:01, which a one-second limit
        // keeps and a zero limit does not.
        QTest::newRow("a second, just kept")
            << QByteArray("0:00:01") << kReportOk
            << "Zuwachs der Gesamtladezeit: +0:00:01, erlaubt 0:00:01 – eingehalten";
        QTest::newRow("no time at all")
            << QByteArray("0:00:00") << kReportOverBudget
            << "Zuwachs der Gesamtladezeit: +0:00:01, erlaubt 0:00:00 – überschritten";
    }
    void maxIncrease()
    {
        QFETCH(QByteArray, limit);
        QFETCH(int, status);
        QFETCH(QString, line);
        makeBuild("vorher/site", false);
        makeBuild("nachher/site", true);
        const Report before = reportIn(dir.filePath("vorher"), {"--format", "json", "site"});
        const QString baseline = write("zuvor.json", before.out);
        // In text the line goes to standard output. In CSV, whose output programs read, it goes to
        // standard error.
        for (const char *format : {"text", "csv"}) {
            const Report r = reportIn(dir.filePath("nachher"),
                                      {"--format", format, "--baseline", QFile::encodeName(baseline),
                                       "--max-increase", limit, "site"});
            QCOMPARE(r.status, status);
            QVERIFY2(lines(format == QByteArrayView("text") ? r.out : r.err).contains(line), r.out + r.err);
            // The closing message appears exactly when the limit is broken.
            const bool told
                = r.err.contains("Der Zuwachs gegenüber dem früheren Bericht ist größer als erlaubt");
            QCOMPARE(told, status == kReportOverBudget);
        }
    }

    // A small share over a small limit is shown with the digits it takes,
    // never as "+0,0 %" beside "überschritten".
    void smallShareShown()
    {
        // 3000000 → 3000300 bytes: 300 / 3000000 = 0.01 %, over the 0,005 % limit.
        make("klein/vorher/site/a.js", 3000000);
        make("klein/nachher/site/a.js", 3000300);
        const Report before = reportIn(dir.filePath("klein/vorher"), {"--format", "json", "site"});
        const QString baseline = write("klein.json", before.out);
        const Report r = reportIn(dir.filePath("klein/nachher"), {"--baseline", QFile::encodeName(baseline),
                                                                  "--max-increase", "0,005%", "site"});
        QCOMPARE(r.status, kReportOverBudget);
        QVERIFY2(lines(r.out).contains(
                     "Zuwachs der Gesamtgröße: +300 Byte (+0,01 %), erlaubt 0,005 % – überschritten"),
                 r.out.constData());
    }

    void baselineRefused_data()
    {
        QTest::addColumn<QList<QByteArray>>("earlier"); // the report that made it; empty: `content`
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // CSV and text reports cannot serve as a baseline, and the message names which kind was
        // given.
        QTest::newRow("CSV") << QList<QByteArray>{"--format", "csv"} << QByteArray() << "CSV-Bericht";
        QTest::newRow("text") << QList<QByteArray>{} << QByteArray() << "Textbericht";
        // A JSON report over all profiles is refused as well, and the message points to plain
        // --format json.
        QTest::newRow("all profiles")
            << QList<QByteArray>{"--format", "json", "--all-profiles"} << QByteArray() << "--format json";
        QTest::newRow("another version")
            << QList<QByteArray>{}
            << QByteArray("{\"formatVersion\": 2, \"profile\": {\"index\": 4, \"name\": \"Modem 56 kBit\"}, "
                          "\"availability\": 90, \"rows\": [], \"totals\": {}}")
            << "Version 2";
        QTest::newRow("other JSON") << QList<QByteArray>{} << QByteArray("[1, 2, 3]") << "--format json";
    }
    void baselineRefused()
    {
        QFETCH(QList<QByteArray>, earlier);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        // The budget folder is appended to earlier, and that run's output becomes the file's
        // content.
        if (content.isEmpty())
            content = report(earlier << path("budget")).out;
        const QString file = write("frueher.dat", content);
        const Report r = report({"--baseline", QFile::encodeName(file), path("budget")});
        QCOMPARE(r.status, kReportUsageError);
        QCOMPARE(r.out, QByteArray());
        QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
        // The error names the baseline file, so it is clear which input was refused.
        QVERIFY2(r.err.contains("frueher.dat"), r.err.constData());
    }

    // --- under the over-the-wire model -----------------------------------------------

    // A time budget over every file is the report's total: the same
    // connection and the same time, to the hundredth, whatever the model.
    void timeBudgetIsTheReportsTotal_data()
    {
        QTest::addColumn<QList<QByteArray>>("options");
        QTest::addColumn<QString>("rate");
        // 141000 bytes: half a minute at the modem, under a second on Slow 4G.
        QTest::newRow("today's connections")
            << QList<QByteArray>{"--connections", "today"} << "Langsames 4G, 90 %";
        QTest::newRow("today's, named")
            << QList<QByteArray>{"--connections", "today", "--profile", "LTE"} << "LTE, 90 %";
        // --rtt 150 adds round trips to the default modem profile.
        QTest::newRow("round trips") << QList<QByteArray>{"--rtt", "150"}
                                     << "Modem 56 kBit, 90 %, mit Umlaufzeiten";
        QTest::newRow("gzip, today's own round trips")
            << QList<QByteArray>{"--encoding", "gzip",    "--connections",  "today",
                                 "--rtt",      "profile", "--availability", "100"}
            << "Langsames 4G, 100 %, mit gzip, mit Umlaufzeiten";
    }
    void timeBudgetIsTheReportsTotal()
    {
        QFETCH(QList<QByteArray>, options);
        QFETCH(QString, rate);
        // Two budgets over every file: the hundredth-of-a-second limit breaks and the minute is
        // kept, so one of two is over in each row.
        const QString file = write("modell.json", "[{\"path\": \"*\", \"maxTime\": \"0:00:00,01\"},\n"
                                                  " {\"path\": \"*\", \"maxTime\": \"0:01:00\"}]");
        const Report r = report(QList<QByteArray>(options)
                                << "--budget-file" << QFile::encodeName(file) << path("budget"));
        QCOMPARE(r.status, kReportOverBudget);
        QVERIFY2(r.err.contains("1 von 2 Budgets ist überschritten."), r.err.constData());
        const QStringList out = lines(r.out);
        // "0:00:00,76 für 137,7 KB, …": the total's time.
        const qsizetype total = out.indexOf(QRegularExpression("^[0-9]+:[0-9]{2}:[0-9]{2},[0-9]{2} für .*"));
        QVERIFY2(total > 0, r.out.constData());
        // The time is the text before " für " on the total line, and both expected budget lines
        // reuse it verbatim.
        const QString time = out[total].section(QStringLiteral(" für "), 0, 0);
        QVERIFY2(out.contains("Budget * (" + rate + "): " + time + ", erlaubt 0:00:00,01 – überschritten"),
                 r.out.constData());
        QVERIFY2(out.contains("Budget * (" + rate + "): " + time + ", erlaubt 0:01:00 – eingehalten"),
                 r.out.constData());
    }

    // The case as it was found: 0,76 s on Slow 4G within 0:00:02, judged
    // as 0:00:30 on the modem before. A budget file may name one of
    // today's connections as --profile does, in any report.
    void timeBudgetAtTodaysConnection_data()
    {
        QTest::addColumn<QList<QByteArray>>("options");
        QTest::addColumn<QByteArray>("budget");
        QTest::addColumn<QString>("line");
        QTest::newRow("the report's connection")
            << QList<QByteArray>{"--connections", "today"}
            << QByteArray("[{\"path\": \"*\", \"maxTime\": \"0:00:02\"}]")
            << "Budget * (Langsames 4G, 90 %): 0:00:00,76, erlaubt 0:00:02 – eingehalten";
        // With no --connections, a name in the budget still selects from today's connections.
        QTest::newRow("named in the budget")
            << QList<QByteArray>{}
            << QByteArray("[{\"path\": \"*\", \"maxTime\": \"0:00:02\", \"profile\": "
                          "\"Langsames 4G\"}]")
            << "Budget * (Langsames 4G, 90 %): 0:00:00,76, erlaubt 0:00:02 – eingehalten";
        // The report runs at 3G, but the budget's Glasfaser and 100 % apply to this budget.
        QTest::newRow("named beside other connections")
            << QList<QByteArray>{"--connections", "today", "--profile", "3G"}
            << QByteArray("[{\"path\": \"*\", \"maxTime\": \"0:00:02\", \"profile\": \"Glasfaser\", "
                          "\"availability\": 100}]")
            << "Budget * (Glasfaser, 100 %): 0:00:00,06, erlaubt 0:00:02 – eingehalten";
    }
    void timeBudgetAtTodaysConnection()
    {
        QFETCH(QList<QByteArray>, options);
        QFETCH(QByteArray, budget);
        QFETCH(QString, line);
        const QString file = write("heute.json", budget);
        const Report r = report(QList<QByteArray>(options)
                                << "--budget-file" << QFile::encodeName(file) << path("budget"));
        // The line is checked before the status so that a mismatch prints both streams.
        QVERIFY2(lines(r.out).contains(line), r.out + r.err);
        QCOMPARE(r.status, kReportOk);
    }

    // A file whose Brotli size fell from 35 KB to some bytes while its raw
    // size grew: compared in Brotli it shrank, when the earlier report has
    // Brotli sizes; without them the raw sizes are compared, and said so.
    void baselineInTheEncoding_data()
    {
        QTest::addColumn<QList<QByteArray>>("earlier");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("note");
        // 35 KiB before, 40 KiB after. In Brotli the later file drops to nearly nothing, giving
        // -35 KB and -100,0 %.
        const QString fell = "Zuwachs der Gesamtgröße: -35 KB (-100,0 %), erlaubt 1 KB – eingehalten";
        QTest::newRow("made with --encoding br")
            << QList<QByteArray>{"--encoding", "br"} << kReportOk << fell << QString();
        QTest::newRow("made with --compressed")
            << QList<QByteArray>{"--compressed"} << kReportOk << fell << QString();
        // Comparing raw sizes: 40960 - 35840 = 5120 bytes, +5 KB, and 5120 / 35840 ≈ +14,3 %, over
        // the 1 KB limit.
        QTest::newRow("made with gzip alone")
            << QList<QByteArray>{"--encoding", "gzip"} << kReportOverBudget
            << "Zuwachs der Gesamtgröße: +5 KB (+14,3 %), erlaubt 1 KB – überschritten"
            << "Der frühere Bericht enthält keine Größen mit Brotli (er entstand ohne --encoding br und "
               "ohne --compressed): Verglichen werden die unkomprimierten Größen.";
        QTest::newRow("made without a model")
            << QList<QByteArray>{} << kReportOverBudget
            << "Zuwachs der Gesamtgröße: +5 KB (+14,3 %), erlaubt 1 KB – überschritten"
            << "Der frühere Bericht enthält keine Größen mit Brotli (er entstand ohne --encoding br und "
               "ohne --compressed): Verglichen werden die unkomprimierten Größen.";
    }
    void baselineInTheEncoding()
    {
        QFETCH(QList<QByteArray>, earlier);
        QFETCH(int, status);
        QFETCH(QString, line);
        QFETCH(QString, note);
        write("kodiert/vorher/site/app.js", randomBytes(35 * 1024, 7));
        write("kodiert/nachher/site/app.js", QByteArray(40 * 1024, 'a'));
        // The baseline is made in JSON, with the row's options appended before the folder.
        const Report before = reportIn(dir.filePath("kodiert/vorher"),
                                       QList<QByteArray>{"--format", "json"} << earlier << "site");
        QCOMPARE(before.status, kReportOk);
        const QString baseline = write("kodiert.json", before.out);
        // The later report always uses --encoding br; only the baseline's options vary between
        // rows.
        const Report r = reportIn(
            dir.filePath("kodiert/nachher"),
            {"--encoding", "br", "--baseline", QFile::encodeName(baseline), "--max-increase", "1KB", "site"});
        QVERIFY2(lines(r.out).contains(line), r.out + r.err);
        QCOMPARE(r.status, status);
        // The raw-size note appears only when the baseline lacks Brotli sizes.
        QCOMPARE(lines(r.err).contains(note), !note.isEmpty());
    }

    // Two reports of today's connections: the same connection, no note
    // of another rate, and the model's times, as the report's total.
    void baselineOfTodaysConnections_data()
    {
        QTest::addColumn<QList<QByteArray>>("earlier");
        QTest::addColumn<QList<QByteArray>>("now");
        QTest::addColumn<bool>("rateNote");
        QTest::newRow("both today's") << QList<QByteArray>{"--connections", "today"}
                                      << QList<QByteArray>{"--connections", "today"} << false;
        QTest::newRow("both LTE with round trips")
            << QList<QByteArray>{"--connections", "today", "--profile", "LTE", "--rtt", "profile"}
            << QList<QByteArray>{"--connections", "today", "--profile", "LTE", "--rtt", "profile"} << false;
        // The baseline used 3G and the later run today's default, so a note about another rate is
        // expected.
        QTest::newRow("another of today's") << QList<QByteArray>{"--connections", "today", "--profile", "3G"}
                                            << QList<QByteArray>{"--connections", "today"} << true;
        QTest::newRow("the modem, then today's")
            << QList<QByteArray>{} << QList<QByteArray>{"--connections", "today"} << true;
    }
    void baselineOfTodaysConnections()
    {
        QFETCH(QList<QByteArray>, earlier);
        QFETCH(QList<QByteArray>, now);
        QFETCH(bool, rateNote);
        makeBuild("heute/vorher/site", false);
        makeBuild("heute/nachher/site", true);
        const Report before = reportIn(dir.filePath("heute/vorher"),
                                       QList<QByteArray>{"--format", "json"} << earlier << "site");
        const QString baseline = write("heute.json", before.out);
        // same is the earlier build reported with the current options. Its total time is where the
        // Gesamt line must start when the rates agree.
        const Report same = reportIn(dir.filePath("heute/vorher"), QList<QByteArray>(now) << "site");
        const Report r = reportIn(dir.filePath("heute/nachher"),
                                  QList<QByteArray>(now)
                                      << "--baseline" << QFile::encodeName(baseline) << "--max-increase"
                                      << "0:00:00"
                                      << "site");
        // The rate note appears in standard output exactly when the two reports' connections
        // differ.
        QCOMPARE(r.out.contains("einer anderen Transferrate"), rateNote);
        // The totals' times are the reports' own totals.
        const auto totalTime = [](const QByteArray &out) {
            const QStringList l = lines(out);
            const qsizetype at = l.indexOf(QRegularExpression("^[0-9]+:[0-9]{2}:[0-9]{2},[0-9]{2} für .*"));
            return at < 0 ? QString() : l[at].section(QStringLiteral(" für "), 0, 0);
        };
        const QString newTime = totalTime(r.out);
        QVERIFY2(!newTime.isEmpty(), r.out.constData());
        const QStringList out = lines(r.out);
        const qsizetype at = out.indexOf(QRegularExpression("^Gesamt: .*"));
        QVERIFY2(at > 0, r.out.constData());
        // When the rates differ, only the later total after the arrow is checked.
        if (!rateNote)
            QVERIFY2(out[at].endsWith(totalTime(same.out) + " → " + newTime), qPrintable(out[at]));
        else
            QVERIFY2(out[at].endsWith(" → " + newTime), qPrintable(out[at]));
        // The growth in time is counted in the hundredths the totals show.
        const QRegularExpressionMatch grown
            = QRegularExpression("^Zuwachs der Gesamtladezeit: ([-+±])0:00:00,[0-9]{2}, erlaubt 0:00:00 – "
                                 "(eingehalten|überschritten)$",
                                 QRegularExpression::MultilineOption)
                  .match(QString::fromUtf8(r.out));
        QVERIFY2(grown.hasMatch(), r.out.constData());
        // With a zero limit, growth with a plus sign breaks it; a minus or ± keeps it, and the
        // exit status must follow.
        const bool over = grown.captured(1) == "+";
        QCOMPARE(grown.captured(2), over ? "überschritten" : "eingehalten");
        QCOMPARE(r.status, over ? kReportOverBudget : kReportOk);
    }

    // A file that keeps changing while it is compressed counts its raw
    // length, which no compressed figure exceeds: the budget judges that
    // figure, says that it is not exact, and standard error names the file.
    void budgetOfAChangingFile()
    {
        const QString changing = write("unruhig/app.js", prose(1'500'000, 27));
        const std::string native = QFile::encodeName(changing).toStdString();
        std::atomic<bool> done{false};
        // The thread sets the file's times to now every 2 ms while the report runs, so the
        // readings taken during compression can see the file change.
        std::thread toucher([&] {
            while (!done) {
                ::utimensat(AT_FDCWD, native.c_str(), nullptr, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        const QString file
            = write("unruhig.json", "[{\"path\": \"*.js\", \"maxBytes\": 1000000, \"encoding\": \"gzip\"}]");
        const Report r = report({"--budget-file", QFile::encodeName(file), path("unruhig")});
        // done is atomic because the thread reads it while the test writes it. Joining before any
        // check matters: destroying a std::thread that can still be joined terminates the program.
        done = true;
        toucher.join();
        // The raw 1500000 bytes show as 1,4 MB and the limit 1000000 as 976,6 KB, with ≈ marking
        // the figure as inexact.
        QVERIFY2(lines(r.out).contains("Budget *.js (mit gzip): ≈ 1,4 MB (1500000 Bytes), erlaubt 976,6 KB "
                                       "(1000000 Bytes) – überschritten"),
                 r.out + r.err);
        QCOMPARE(r.status, kReportOverBudget);
        // Standard error names the file once, however many readings disagreed.
        QCOMPARE(r.err.count("hat sich beim Komprimieren geändert"), 1);
        QVERIFY2(r.err.contains("unruhig/app.js"), r.err.constData());
    }

    // --- Markdown ---------------------------------------------------------------------

    void markdownDocument()
    {
        makeBuild("vorher/site", false);
        makeBuild("nachher/site", true);
        const QString baseline
            = write("md.json", reportIn(dir.filePath("vorher"), {"--format", "json", "site"}).out);
        // A 1000-byte budget for *.js against the later a.js of 1500 bytes.
        const QString budgets = write("md-budgets.json", "[{\"path\": \"*.js\", \"maxBytes\": 1000}]");
        // Budget, baseline and exclusion together in Markdown; the exclusion also changes what the
        // comparison sees.
        const Report r = reportIn(dir.filePath("nachher"),
                                  {"--format", "markdown", "--budget-file", QFile::encodeName(budgets),
                                   "--baseline", QFile::encodeName(baseline), "--exclude", "*.css", "site"});
        QCOMPARE(r.status, kReportOverBudget);
        // Standard error holds exactly the left-out count, then the verdict.
        QCOMPARE(r.err,
                 QByteArray("1 Datei durch Ausschlüsse ausgelassen.\nDas Budget ist überschritten.\n"));
        const QStringList md = QString::fromUtf8(r.out).split('\n');
        // Markdown escapes the colons, and the heading, the rate line and the table head come
        // first; the rows start at index 6.
        const QStringList expected{
            "### Ladograf",
            "",
            "Transferrate\\: Modem 56 kBit, Serververfügbarkeit\\: 90 %",
            "",
            "| Dateiname | Größe | Datum | Dauer h\\:mm\\:ss |",
            "| --- | --: | --: | --: |",
        };
        QCOMPARE(md.mid(0, expected.size()), expected);
        // Table rows are in name order: site/a.js, then site/d.html.
        QVERIFY(md.value(6).startsWith("| `site/a.js` | 1,5 KB | "));
        QVERIFY(md.value(7).startsWith("| `site/d.html` | 3,9 KB | "));
        // Two files remain once b.css is left out: 1500 + 4000 = 5500 bytes, 5,4 KB.
        QVERIFY(
            md.contains("**Gesamt:** 0\\:00\\:01 für 5,4 KB – 2 Dateien, davon 2 ausgewählt; 1 Datei durch "
                        "Ausschlüsse ausgelassen"));
        QVERIFY(md.contains(
            "| `*.js` | 1000 Byte \\(1000 Bytes\\) | 1,5 KB \\(1500 Bytes\\) | **überschritten** |"));
        // b.css is left out now, so it counts as removed.
        QVERIFY(md.contains("1 neu, 2 entfernt, 1 geändert"));
        // Change rows keep the order new, removed, changed, as in the text report.
        const qsizetype d = md.indexOf(QRegularExpression("^\\| `site/d\\.html` \\| neu \\|.*")),
                        c = md.indexOf(QRegularExpression("^\\| `site/c\\.png` \\| entfernt \\|.*")),
                        a = md.indexOf(QRegularExpression("^\\| `site/a\\.js` \\| geändert \\|.*"));
        QVERIFY2(d > 0 && c > d && a > c, r.out.constData());
    }

    // --- the window's dialog ---------------------------------------------------------

    void exclusionsDialog()
    {
        MainWindowFixture f;
        f.start();
        // The action is found by object name in the main form, and its text carries the & of its
        // shortcut.
        auto *action = f.form->findChild<QAction *>("ExclusionsAction");
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("&Ausschlüsse …"));

        // Faulty lines are named and keep the dialog open; Cancel stores nothing.
        QString faults;
        bool stillOpen = false;
        // AnswerNextModal runs the callback once the next ExclusionsDialog opens. The scope guard
        // rejects the dialog on every way out of the callback, including a check that returns
        // early, so trigger() comes back.
        AnswerNextModal<ExclusionsDialog>([&](ExclusionsDialog *dialog) {
            const auto close = qScopeGuard([dialog]() { dialog->reject(); });
            QCOMPARE(dialog->editor()->toPlainText(), QString());
            // The patterns' editor has the focus when the dialog opens.
            QTRY_COMPARE(QApplication::focusWidget(), dialog->editor());
            // The editor must carry an accessible name.
            QVERIFY(!dialog->editor()->accessibleName().isEmpty());
            dialog->editor()->setPlainText("*.map\n[ab\n# gut\nx\\");
            dialog->accept();
            faults = dialog->faultText();
            stillOpen = dialog->isVisible();
        });
        action->trigger();
        QVERIFY(stillOpen);
        QCOMPARE(faults, QStringLiteral("Diese Zeilen sind keine gültigen Muster:\n"
                                        "Zeile 2: „[ab“ – Nach „[“ fehlt die schließende „]“.\n"
                                        "Zeile 4: „x\\“ – Das Muster endet mit einem einzelnen „\\“."));
        // Cancelling afterwards has stored nothing.
        QVERIFY(!QSettings(f.settings.file(), QSettings::IniFormat).contains(kExclusionsKey));

        // Keyboard only: Tab leaves the editor for OK, Space presses it.
        AnswerNextModal<ExclusionsDialog>([&](ExclusionsDialog *dialog) {
            const auto close = qScopeGuard([dialog]() { dialog->reject(); });
            QTRY_COMPARE(QApplication::focusWidget(), dialog->editor());
            QTest::keyClicks(dialog->editor(), "node_modules/");
            // Return in the editor starts a new line rather than pressing OK.
            QTest::keyClick(dialog->editor(), Qt::Key_Return);
            QTest::keyClicks(dialog->editor(), "*.map");
            QTest::keyClick(dialog->editor(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("ExclusionsOk"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        });
        action->trigger();
        // The text is stored as typed: two lines joined by a newline, with none at the end.
        QCOMPARE(f.settings.stored(kExclusionsKey), QStringLiteral("node_modules/\n*.map"));

        // Opened again, it shows what is stored.
        QString shown;
        // No scope guard here, because no check in this callback can return before reject().
        AnswerNextModal<ExclusionsDialog>([&](ExclusionsDialog *dialog) {
            shown = dialog->editor()->toPlainText();
            dialog->reject();
        });
        action->trigger();
        QCOMPARE(shown, QStringLiteral("node_modules/\n*.map"));
    }

    void exclusionSettingPieces()
    {
        const TemporarySettings settings;
        // With nothing stored, the text is empty and the walk gets no exclusions.
        QCOMPARE(StoredExclusions(), QString());
        QVERIFY(WalkExclusionsOf(QString()).isEmpty());
        // A blank line and a comment yield no patterns.
        QVERIFY(WalkExclusionsOf(" \n# nur ein Kommentar\n").patterns.patterns().empty());
        // Faulty lines are left out of the walk, the others kept in order.
        const WalkExclusions e = WalkExclusionsOf("*.map\n[x\n!keep.map\n");
        // Two of the three lines remain. The broken [x is reported by ExclusionFaults with its
        // line number instead.
        QCOMPARE(e.patterns.patterns().size(), size_t(2));
        QVERIFY(!e.respectGitignore);
        QCOMPARE(ExclusionFaults("*.map\n[x\n!keep.map\n"),
                 QStringList{"Zeile 2: „[x“ – Nach „[“ fehlt die schließende „]“."});

        QCOMPARE(LeftOutText({}), QString());
        QCOMPARE(IntakeFinishedText({}), QStringLiteral("Eintragung beendet"));
        // The first count is files, the second folders: {1, 0} gives one file, and {312, 1} gives
        // 312 files and 1 folder. The short hint drops " durch Ausschlüsse".
        QCOMPARE(IntakeFinishedText({1, 0}), QStringLiteral("Eintragung beendet, 1 Datei ausgelassen"));
        QCOMPARE(LeftOutText({312, 1}),
                 QStringLiteral("312 Dateien und 1 Ordner durch Ausschlüsse ausgelassen"));
    }
};

// QTEST_MAIN sets up a widget application, which the window and dialog tests need.
QTEST_MAIN(TestCiReport)
#include "tst_cireport.moc"
