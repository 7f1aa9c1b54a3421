/*
 * Tests how dropped URL lists, command-line arguments and path strings become local paths spelled
 * as raw file-system bytes. Each `_data` slot fills a table whose rows the slot of the same name
 * reads with QFETCH and runs once per row. Drops go in through a QMimeData holding `text/uri-list`
 * bytes and come out of DroppedLocalPaths as an optional list, where an empty optional means "no
 * file list". The other slots call the parsing and cleaning functions directly:
 * LocalPathFromFileUrl, CleanPath, CommandLinePaths, OneSpellingEach, ParseProgramArguments and
 * DropTrailingSeparators. A row that expects a refusal compares against an empty optional or an
 * empty byte array.
 */
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "model/files/pathspelling.h"
#include "model/intake/droppedpaths.h"
#include "model/intake/programarguments.h"

Q_DECLARE_METATYPE(std::vector<QByteArray>)

// What a drop's URL list becomes: local paths in the file system's own
// spelling, or no file list at all.
class TestDroppedPaths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows show that percent escapes decode to plain bytes and are never transcoded, that an empty
    // host and "localhost" in any case are both local, and that a single non-file, relative or
    // foreign-host URL refuses the whole list.
    void uriLists_data()
    {
        QTest::addColumn<QByteArray>("uriList");
        QTest::addColumn<bool>("fileList");
        QTest::addColumn<QList<QByteArray>>("paths");
        QTest::newRow("two files, CRLF") << QByteArray("file:///tmp/a.html\r\nfile:///tmp/b.css\r\n") << true
                                         << QList<QByteArray>{"/tmp/a.html", "/tmp/b.css"};
        // "%20" becomes a space and "%C3%A9" becomes the two bytes C3 A9, kept as bytes rather
        // than turned into text.
        QTest::newRow("escapes are bytes") << QByteArray("file:///tmp/a%20b/caf%C3%A9.html") << true
                                           << QList<QByteArray>{"/tmp/a b/caf\xC3\xA9.html"};
        // A lone E9 byte is not valid UTF-8, yet it passes through unchanged instead of being
        // refused or replaced.
        QTest::newRow("not UTF-8 stays as it is")
            << QByteArray("file:///tmp/caf%E9.html") << true << QList<QByteArray>{"/tmp/caf\xE9.html"};
        QTest::newRow("localhost") << QByteArray("file://localhost/tmp/x") << true
                                   << QList<QByteArray>{"/tmp/x"};
        QTest::newRow("LOCALHOST") << QByteArray("FILE://LocalHost/tmp/x") << true
                                   << QList<QByteArray>{"/tmp/x"};
        // Lines starting with "#" and empty lines are skipped, so only the one file URL is
        // counted.
        QTest::newRow("comments and blank lines")
            << QByteArray("# von irgendwo\n\nfile:///tmp/x\n") << true << QList<QByteArray>{"/tmp/x"};
        QTest::newRow("trailing separator")
            << QByteArray("file:///tmp/ordner/") << true << QList<QByteArray>{"/tmp/ordner"};
        QTest::newRow("the root stays") << QByteArray("file:///") << true << QList<QByteArray>{"/"};
        QTest::newRow("markup is only a name") << QByteArray("file:///tmp/%3Cb%3Efett%3C/b%3E.html") << true
                                               << QList<QByteArray>{"/tmp/<b>fett</b>.html"};
        QTest::newRow("web address") << QByteArray("https://www.quarkpost.example/") << false
                                     << QList<QByteArray>{};
        QTest::newRow("one web address spoils the list")
            << QByteArray("file:///tmp/a\r\nhttps://x.example/\r\n") << false << QList<QByteArray>{};
#ifndef Q_OS_WIN
        QTest::newRow("another host") << QByteArray("file://otherhost/tmp/x") << false << QList<QByteArray>{};
#endif
        // A list whose only lines are blank gives no file list, not an empty one.
        QTest::newRow("empty list") << QByteArray("\r\n") << false << QList<QByteArray>{};
        // A decoded NUL byte could not be passed to the file system as part of a name, so the URL
        // is refused.
        QTest::newRow("a NUL in the name") << QByteArray("file:///tmp/a%00b") << false << QList<QByteArray>{};
        // After the empty host, the path "//tmp//x/" is cleaned the way CleanPath cleans it:
        // doubled separators collapse and the trailing one goes.
        QTest::newRow("four slashes")
            << QByteArray("file:////tmp//x/") << true << QList<QByteArray>{"/tmp/x"};
        // Decoding comes before cleaning: "%2e%2e" turns into "..", so "/../tmp/./a/../x" cleans
        // to "/tmp/x", with ".." at the root staying at the root.
        QTest::newRow("escaped dots above the root")
            << QByteArray("file:///%2e%2e/tmp/./a/%2E%2E/x") << true << QList<QByteArray>{"/tmp/x"};
        QTest::newRow("relative file URL") << QByteArray("file:rel/a.txt") << false << QList<QByteArray>{};
        QTest::newRow("the current folder") << QByteArray("file:.") << false << QList<QByteArray>{};
        QTest::newRow("one relative URL spoils the list")
            << QByteArray("file:///tmp/a\r\nfile:b\r\n") << false << QList<QByteArray>{};
    }
    void uriLists()
    {
        QFETCH(QByteArray, uriList);
        QFETCH(bool, fileList);
        QFETCH(QList<QByteArray>, paths);
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), uriList);
        // An optional without a value means the drop is not a file list at all; the paths are
        // compared only when a list is expected.
        const std::optional<std::vector<QByteArray>> result = DroppedLocalPaths(data);
        QCOMPARE(result.has_value(), fileList);
        if (fileList)
            QCOMPARE(QList<QByteArray>(result->begin(), result->end()), paths);
    }

    // CleanPath works on bytes. It collapses separators, drops "." and resolves ".." against the
    // segment before it. An absolute path never climbs above "/". A relative path keeps any ".."
    // that climbs above its start, and becomes "." when nothing is left.
    void cleanSpellings_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("clean");
        QTest::newRow("already clean") << QByteArray("/web/a.html") << QByteArray("/web/a.html");
        QTest::newRow("doubled separators") << QByteArray("//web///a.html") << QByteArray("/web/a.html");
        QTest::newRow("dot segments") << QByteArray("/web/./css/.") << QByteArray("/web/css");
        QTest::newRow("dot dot") << QByteArray("/web/css/../a.html") << QByteArray("/web/a.html");
        QTest::newRow("above the root") << QByteArray("/../../web") << QByteArray("/web");
        QTest::newRow("trailing separator") << QByteArray("/web/") << QByteArray("/web");
        QTest::newRow("the root") << QByteArray("///") << QByteArray("/");
        QTest::newRow("relative stays relative") << QByteArray("./t//a.txt") << QByteArray("t/a.txt");
        QTest::newRow("relative above its start") << QByteArray("t/../../x") << QByteArray("../x");
        QTest::newRow("nothing left") << QByteArray("t/..") << QByteArray(".");
        QTest::newRow("bytes stay bytes") << QByteArray("/caf\xE9/./x") << QByteArray("/caf\xE9/x");
    }
    void cleanSpellings()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, clean);
        QCOMPARE(CleanPath(path), clean);
    }

#ifdef Q_OS_UNIX
    void dotDotThroughALink()
    {
        // "link/.." is where the system takes it: the parent of the link's
        // target, not the folder that holds the link.
        QTemporaryDir dir;
        // The canonical path removes any links in the temporary folder's own path, so the
        // byte-for-byte comparisons below see only the link this test makes.
        const QByteArray base = QFile::encodeName(QDir(dir.path()).canonicalPath());
        QVERIFY(QDir().mkpath(QFile::decodeName(base + "/ziel/innen")));
        QVERIFY(QDir().mkpath(QFile::decodeName(base + "/halter")));
        // symlink returns 0 on success; this makes "halter/verweis" point at "ziel/innen".
        QVERIFY(::symlink((base + "/ziel/innen").constData(), (base + "/halter/verweis").constData()) == 0);
        // The parent of "verweis" is the parent of its target "ziel/innen", which is "ziel".
        QCOMPARE(CleanPath(base + "/halter/verweis/../x.html"), base + "/ziel/x.html");
        // "echt" does not exist, so here ".." simply drops the segment before it.
        QCOMPARE(CleanPath(base + "/halter/echt/../x.html"), base + "/halter/x.html");
    }
#endif

    void commandLineSpellings()
    {
        // A window started with ". $PWD" lists the folder once.
        const std::vector<QByteArray> paths = CommandLinePaths({".", "/web/", "./a//b/", "a/../a/b"}, "/web");
        QCOMPARE(QList<QByteArray>(paths.begin(), paths.end()),
                 QList<QByteArray>({"/web", "/web", "/web/a/b", "/web/a/b"}));
    }

    // OneSpellingEach keeps every path relative and cleaned while all of them stay inside the
    // current folder. If even one is absolute or climbs out with "..", every path is made absolute
    // against "/web". For example, "../anders/u" from "/web" becomes "/anders/u".
    void reportSpellings_data()
    {
        QTest::addColumn<QList<QByteArray>>("given");
        QTest::addColumn<QList<QByteArray>>("spelled");
        QTest::newRow("relative stays relative")
            << QList<QByteArray>{"t", "./t", "t//a.txt", "t/../t/b.bin", "t/"}
            << QList<QByteArray>{"t", "t", "t/a.txt", "t/b.bin", "t"};
        QTest::newRow("the current folder") << QList<QByteArray>{".", "./"} << QList<QByteArray>{".", "."};
        QTest::newRow("one absolute makes all absolute") << QList<QByteArray>{"t", "/web/t", "/web/t/../t/a"}
                                                         << QList<QByteArray>{"/web/t", "/web/t", "/web/t/a"};
        QTest::newRow("leaving the current folder")
            << QList<QByteArray>{"t", "../anders/u"} << QList<QByteArray>{"/web/t", "/anders/u"};
    }
    void reportSpellings()
    {
        QFETCH(QList<QByteArray>, given);
        QFETCH(QList<QByteArray>, spelled);
        const std::vector<QByteArray> result = OneSpellingEach({given.begin(), given.end()}, "/web");
        QCOMPARE(QList<QByteArray>(result.begin(), result.end()), spelled);
    }

    // Argument 0 is the program's name and stays in `before`. Only the first "--" splits the list,
    // and everything after it is a path, even "--" or "--report". Options the parser does not
    // know, such as "-style", stay before the separator. "--report" wins over "--help".
    void programArguments_data()
    {
        using Mode = ProgramCall::Mode;
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<QByteArray>>("before");
        QTest::addColumn<QList<QByteArray>>("after");
        QTest::newRow("paths") << QList<QByteArray>{"ladograf", "a", "-style", "x"} << int(Mode::Window)
                               << QList<QByteArray>{"ladograf", "a", "-style", "x"} << QList<QByteArray>{};
        QTest::newRow("after -- only paths")
            << QList<QByteArray>{"ladograf", "--", "-reverse", "plain", "--", "--help"} << int(Mode::Window)
            << QList<QByteArray>{"ladograf"} << QList<QByteArray>{"-reverse", "plain", "--", "--help"};
        QTest::newRow("help") << QList<QByteArray>{"ladograf", "a", "--help"} << int(Mode::Help)
                              << QList<QByteArray>{"ladograf", "a", "--help"} << QList<QByteArray>{};
        QTest::newRow("-v") << QList<QByteArray>{"ladograf", "-v"} << int(Mode::Version)
                            << QList<QByteArray>{"ladograf", "-v"} << QList<QByteArray>{};
        QTest::newRow("report wins") << QList<QByteArray>{"ladograf", "--help", "--report"}
                                     << int(Mode::Report) << QList<QByteArray>{"ladograf", "--help"}
                                     << QList<QByteArray>{};
        QTest::newRow("--report after -- is a path")
            << QList<QByteArray>{"ladograf", "--", "--report"} << int(Mode::Window)
            << QList<QByteArray>{"ladograf"} << QList<QByteArray>{"--report"};
    }
    void programArguments()
    {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(int, mode);
        QFETCH(QList<QByteArray>, before);
        QFETCH(QList<QByteArray>, after);
        const ProgramCall call = ParseProgramArguments({arguments.begin(), arguments.end()});
        QCOMPARE(int(call.mode), mode);
        if (call.mode == ProgramCall::Mode::Report)
            return; // the report reads them all itself
        QCOMPARE(QList<QByteArray>(call.beforeSeparator.begin(), call.beforeSeparator.end()), before);
        QCOMPARE(QList<QByteArray>(call.afterSeparator.begin(), call.afterSeparator.end()), after);
    }

    // Trailing separators are removed in place, but a root always keeps exactly one. On Windows a
    // drive root such as "C:\" keeps its separator while a share loses its trailing one.
    void dropTrailingSeparators_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("dropped");
#ifdef Q_OS_WIN
        QTest::newRow("folder") << QByteArray("C:\\tmp\\ordner\\\\") << QByteArray("C:\\tmp\\ordner");
        QTest::newRow("a drive's root stays") << QByteArray("C:\\") << QByteArray("C:\\");
        QTest::newRow("a share") << QByteArray("\\\\host\\share\\") << QByteArray("\\\\host\\share");
#else
        QTest::newRow("folder") << QByteArray("/tmp/ordner//") << QByteArray("/tmp/ordner");
        QTest::newRow("relative") << QByteArray("ordner/") << QByteArray("ordner");
        QTest::newRow("the root stays") << QByteArray("/") << QByteArray("/");
        QTest::newRow("the root once") << QByteArray("///") << QByteArray("/");
        // Only Windows has drive letters: these are folders named ":" and "a:".
        QTest::newRow("colon folder") << QByteArray("/:/") << QByteArray("/:");
        QTest::newRow("relative colon folder") << QByteArray("a:/") << QByteArray("a:");
#endif
    }
    void dropTrailingSeparators()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, dropped);
        DropTrailingSeparators(path);
        QCOMPARE(path, dropped);
    }

    // One line as it comes from another program (QMimeData::setData would
    // mend it through QUrl first).
    void localPathFromFileUrl_data()
    {
        // Escapes decode in both upper and lower case hex. Any malformed escape (a non-hex digit,
        // a single digit or a bare "%") refuses the whole URL, even when valid escapes surround
        // it.
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QByteArray>("path"); // empty: refused
        QTest::newRow("escapes in both cases")
            << QByteArray("file:///tmp/%4a%4A%c3%a9") << QByteArray("/tmp/JJ\xC3\xA9");
        QTest::newRow("an escaped percent sign")
            << QByteArray("file:///tmp/100%25") << QByteArray("/tmp/100%");
        QTest::newRow("not hex") << QByteArray("file:///tmp/%zz") << QByteArray();
        QTest::newRow("one digit") << QByteArray("file:///tmp/%4") << QByteArray();
        QTest::newRow("a bare percent sign") << QByteArray("file:///tmp/100%") << QByteArray();
        QTest::newRow("a broken escape among good ones")
            << QByteArray("file:///tmp/%25%zz%4") << QByteArray();
#ifndef Q_OS_WIN
        // Building the array with an explicit size keeps the embedded NUL and everything after it.
        // A plain C-string constructor would stop at the NUL, leaving a host that reads exactly
        // "localhost".
        const char nulHost[] = "file://localhost\0other/tmp/x";
        QTest::newRow("a host that only begins as localhost")
            << QByteArray(nulHost, sizeof nulHost - 1) << QByteArray();
        // With a port the host part is "localhost:80", not "localhost", so the URL is refused.
        QTest::newRow("localhost with a port") << QByteArray("file://localhost:80/tmp/x") << QByteArray();
#endif
    }
    void localPathFromFileUrl()
    {
        QFETCH(QByteArray, url);
        QFETCH(QByteArray, path);
        QCOMPARE(LocalPathFromFileUrl(url).value_or(QByteArray()), path);
    }

    void withoutUrls()
    {
        // Plain text that looks like a path is not a URL list, so the drop yields no file list.
        QMimeData text;
        text.setText(QStringLiteral("/tmp/a.html"));
        QVERIFY(!DroppedLocalPaths(text));
    }

    void urlsSetByQt()
    {
        // What a Qt program puts on the clipboard or in a drag.
        QMimeData data;
        // fromLocalFile escapes the space, "#", "?" and the non-ASCII letter. Getting the
        // identical string back shows that each escape decodes to the original UTF-8 bytes.
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/Äpfel & Birnen/#1?.txt"))});
        const std::optional<std::vector<QByteArray>> result = DroppedLocalPaths(data);
        QVERIFY(result);
        QCOMPARE(result->size(), size_t(1));
        QCOMPARE(QString::fromUtf8(result->front()), QStringLiteral("/tmp/Äpfel & Birnen/#1?.txt"));
    }
};

// Runs every slot with a QCoreApplication only, since QMimeData and these functions need no GUI.
QTEST_GUILESS_MAIN(TestDroppedPaths)
#include "tst_droppedpaths.moc"
