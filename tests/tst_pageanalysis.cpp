// Whole sites: the fixture's request tree, levels, types and totals, and
// sites built to hurt (escapes, links out, FIFOs, huge and hostile pages).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "model/files/confinedfolder.h"
#include "model/files/filesystem.h"
#include "model/page/pageanalysis.h"
#include "model/page/pagetime.h"
#include "model/page/pagetotals.h"
#include "model/wire/transfersizecache.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Folder holding the shared fixture, taken from the LADOGRAF_PAGE_FIXTURE build macro; the fixture
// tests below read site/index.html beneath it and compare sizes with the files found there.
const QString kFixture = QStringLiteral(LADOGRAF_PAGE_FIXTURE);

// Turns a parent index into a name, giving "-" for a negative index, which is how the root page
// shows as having no parent in tree(); any other index must lie within analysis.requests.
QString name(const PageAnalysis &analysis, int index)
{
    return index < 0 ? QString("-") : QString::fromStdString(analysis.requests[size_t(index)].name);
}

// "level name <- parent: status type (role)" a request.
QStringList tree(const PageAnalysis &analysis)
{
    QStringList out;
    // One line per request in the order of analysis.requests, so each expected list below fixes
    // the order in which requests were met as well as their levels, parents, statuses, types and
    // roles.
    for (const PageRequest &r : analysis.requests)
        out << QString("%1 %2 <- %3: %4 %5 (%6)")
                   .arg(r.level)
                   .arg(QString::fromStdString(r.name), name(analysis, r.parent), RequestStatusName(r.status),
                        ResourceTypeBudgetName(r.type), ReferenceRoleDisplayName(r.role));
    return out;
}

// Linear search for the first request whose name matches exactly, or nullptr when none does; the
// pointer points into analysis.requests and lives only as long as the analysis does.
const PageRequest *find(const PageAnalysis &analysis, const std::string &requestName)
{
    for (const PageRequest &r : analysis.requests) {
        if (r.name == requestName)
            return &r;
    }
    return nullptr;
}

// Creates the parent folders first, so callers can pass nested paths such as "time/index.html"
// below the site without making the folders themselves, and checks that every byte was written.
void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// AnalysePage and the folder classes take paths as byte strings; QFile::encodeName gives the local
// file-name encoding, which matters for non-ASCII names such as the one in encodings().
std::string native(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

// Lets HttpVersion serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(HttpVersion)

class TestPageAnalysis : public QObject
{
    Q_OBJECT

private:
    // One temporary folder for every test function and data row; files written by one function
    // stay there for the ones after it until the object is destroyed.
    QTemporaryDir m_dir;

    // An empty argument gives the "site" folder itself, anything else a path below it, e.g.
    // "time/index.html" gives <temp>/site/time/index.html.
    QString site(const QString &relative = QString()) const
    {
        return m_dir.filePath(relative.isEmpty() ? QString("site") : "site/" + relative);
    }

private Q_SLOTS:
    // The page's time is the load simulation of its requests, as the
    // comparison times a selection, plus a round trip per chain level
    // after the page. Worked values: ten files of 10,000 bytes on three
    // levels; the simulation's figures for ten such files are those of
    // the reference simulation (tst_loadsimulation), 2 x the round trip added.
    void pageTimeIsTheLoadSimulation_data()
    {
        // Index into WireProfiles(ProfileSet::Today): 1 for the first two and third rows, 2 for
        // the cable row.
        QTest::addColumn<int>("profile"); // today's, from 0
        QTest::addColumn<HttpVersion>("http");
        QTest::addColumn<bool>("roundTrips");
        QTest::addColumn<double>("seconds");
        // Page, stylesheet and seven images sit on levels 0 and 1, t.css on level 2, so
        // chainLevels is 2 and two round trips of the profile are added: 1.3139 + 0.300 = 1.6139 s
        // here, 0.3784 + 0.056 = 0.4344 s below.
        QTest::newRow("Langsames 4G, 2") << 1 << HttpVersion::Http2 << true << 1.3139082031249998 + 2 * 0.150;
        QTest::newRow("Kabel, 1.1") << 2 << HttpVersion::Http11 << true << 0.3784312000000001 + 2 * 0.028;
        // Without round trips: the bytes over the bandwidth, as before.
        QTest::newRow("Langsames 4G, no round trips")
            << 1 << HttpVersion::Http2 << false << 100000.0 / 204800.0;
    }
    void pageTimeIsTheLoadSimulation()
    {
        QFETCH(int, profile);
        QFETCH(HttpVersion, http);
        QFETCH(bool, roundTrips);
        QFETCH(double, seconds);
        const auto padded = [](const QByteArray &text) {
            return text + "/*" + QByteArray(10000 - text.size() - 4, 'x') + "*/";
        };
        QByteArray html = "<!doctype html><link rel=stylesheet href=s.css>";
        // Seven images plus s.css make eight requests on level 1.
        for (int i = 1; i <= 7; ++i)
            html += "<img src=" + QByteArray::number(i) + ".png>";
        // The 7 subtracted are the "<!--" and "-->" around the padding, which brings the page
        // itself to 10,000 bytes.
        html += "<!--" + QByteArray(10000 - html.size() - 7, 'x') + "-->";
        // Every one of the ten files is 10,000 bytes, so the totals below must come to 100,000
        // bytes and ten first requests of 10,000 each.
        QCOMPARE(html.size(), 10000);
        write(site("time/index.html"), html);
        write(site("time/s.css"), padded("@import 't.css';"));
        write(site("time/t.css"), padded("a{}"));
        for (int i = 1; i <= 7; ++i)
            write(site("time/%1.png").arg(i), QByteArray(10000, 'p'));
        // The @import in s.css makes t.css the only request on level 2.
        const Result<PageAnalysis> read = AnalysePage(native(site("time/index.html")));
        QVERIFY(read.ok());
        const PageTotals totals = TotalPage(*read);
        QCOMPARE(totals.all.requests, 10);
        QCOMPARE(totals.all.sentBytes, qint64(100000));
        QCOMPARE(totals.firstRequests, std::vector<int64_t>(10, 10000));

        WireChoice choice;
        // The three rows differ only in these choices and the profile index, so each expected time
        // follows from them alone.
        choice.roundTrips = roundTrips;
        choice.rttMs = WireChoice::kOwnRtt;
        choice.http = http;
        choice.profiles = ProfileSet::Today;
        const WireProfile connection = WireProfiles(ProfileSet::Today)[size_t(profile)];
        const PageTime time = PageLoadTime(totals, connection, 100, choice);
        // Levels after the page: 1 (stylesheet, images) and 2 (t.css).
        QCOMPARE(time.chainLevels, 2);
        QCOMPARE(time.seconds, seconds);
    }

    void fixtureTree()
    {
        // The fixture page; a failure prints the analysis's reason so a broken fixture shows why.
        const Result<PageAnalysis> analysisRead = AnalysePage(native(kFixture + "/site/index.html"));
        QVERIFY2(analysisRead.ok(), qPrintable(analysisRead.failure().why()));
        const PageAnalysis &analysis = *analysisRead;
        // Level-1 requests follow the page's own order and deeper ones come after; the pattern
        // stays on level 1 though base.css names it too, loop-b.css does not re-request
        // loop-a.css, the request reaching outside the site folder is refused and the script on
        // another host counts as third party.
        const QStringList expected = {
            "0 index.html <- -: found document (Seite)",
            "1 css/site.css <- index.html: found stylesheet (Stylesheet)",
            "1 css/loop-a.css <- index.html: found stylesheet (Stylesheet)",
            "1 img/icon.svg <- index.html: found image (Symbol)",
            "1 js/app.mjs <- index.html: found script (Modul)",
            "1 https://cdn.example.com/lib/analytics.js <- index.html: third-party script (Skript (async))",
            "1 img/photo-800.jpg <- index.html: found image (Bild)",
            "1 img/logo.avif <- index.html: found image (Bild)",
            "1 img/missing.png <- index.html: missing image (Bild)",
            "1 ../outside.png <- index.html: refused image (Bild)",
            "1 img/pattern.png <- index.html: found image (url())",
            "2 css/base.css <- css/site.css: found stylesheet (@import)",
            "2 fonts/body.woff2 <- css/site.css: found font (@font-face)",
            "2 img/hero.jpg <- css/site.css: found image (url())",
            "2 css/loop-b.css <- css/loop-a.css: found stylesheet (@import)",
            "2 js/greet.mjs <- js/app.mjs: found script (import)",
            "3 css/reset.css <- css/base.css: found stylesheet (@import)",
            "4 img/check.svg <- css/reset.css: found image (url())",
        };
        QCOMPARE(tree(analysis), expected);

        // The pattern is named by the page and again by base.css: once, at level 1.
        QCOMPARE(find(analysis, "img/pattern.png")->timesNamed, 2);
        // Third-party requests keep their host, which TotalPage later counts in totals.hosts.
        QCOMPARE(QString::fromStdString(find(analysis, "https://cdn.example.com/lib/analytics.js")->host),
                 QString("cdn.example.com"));
        // A refused file is never opened, so its facts stay unmeasured.
        QCOMPARE(find(analysis, "../outside.png")->facts.state(), RowState::Unmeasured);
        // The path is the absolute, cleaned file path the analysis opened, unlike name, which
        // stays relative to the site.
        QCOMPARE(QString::fromStdString(find(analysis, "css/site.css")->path),
                 QDir::cleanPath(kFixture + "/site/css/site.css"));
        // Addresses carrying their data inline are counted, not listed as requests.
        QCOMPARE(analysis.dataAddresses, 1);

        // Files the page names that a browser would not fetch: links, nomodule scripts, unchosen
        // alternatives and stylesheets whose media query does not apply, each with its reason
        // text.
        QStringList notLoaded;
        for (const NotLoadedFile &file : analysis.notLoaded)
            notLoaded << QString::fromStdString(file.name) + ": " + NotLoadedReasonText(file.reason);
        QCOMPARE(notLoaded, (QStringList{
                                "img/touch.png: Verweis, wird nicht geladen",
                                "js/legacy.js: nomodule: nur für ältere Browser",
                                "img/photo-400.jpg: Alternative, nicht gewählt",
                                "img/photo-1600.jpg: Alternative, nicht gewählt",
                                "img/logo@2x.avif: Alternative, nicht gewählt",
                                "img/logo.png: Alternative, nicht gewählt",
                                "about.html: Verweis, wird nicht geladen",
                                "fonts/body.woff: Alternative, nicht gewählt",
                                "img/print.png: Medienabfrage trifft nicht zu",
                            }));
        // The one fixture file named by nothing; files in notLoaded, such as about.html, are not
        // listed as unused.
        QCOMPARE(analysis.unused, std::vector<std::string>{"old/unused.css"});
        // The @import loop between loop-a.css and loop-b.css ends in a note instead of repeating
        // requests.
        QCOMPARE(analysis.notes, std::vector<QString>{
                                     "@import-Schleife: 'css/loop-b.css' importiert 'css/loop-a.css', das es "
                                     "selbst einbindet. Jede Datei wird nur einmal geladen."});
    }

    void fixtureTotals()
    {
        const Result<PageAnalysis> analysisRead = AnalysePage(native(kFixture + "/site/index.html"));
        QVERIFY2(analysisRead.ok(), qPrintable(analysisRead.failure().why()));
        const PageAnalysis &analysis = *analysisRead;
        const PageTotals totals = TotalPage(analysis);
        // Sums the sizes on disk, so the expected bytes follow the fixture files as they are and
        // need no update when their content changes.
        const auto bytes = [](const QStringList &names) {
            qint64 sum = 0;
            for (const QString &n : names)
                sum += QFileInfo(kFixture + "/site/" + n).size();
            return sum;
        };
        struct Expected {
            ResourceType type;
            int requests;
            QStringList files;
        };
        // Requests and files differ where a request has no local file: the third-party script
        // gives JavaScript 3 requests but 2 files, the missing and refused images give 8 requests
        // but 6 files; 18 requests and 15 files in all.
        const Expected expected[] = {
            {ResourceType::Html, 1, {"index.html"}},
            {ResourceType::Css,
             5,
             {"css/site.css", "css/loop-a.css", "css/base.css", "css/loop-b.css", "css/reset.css"}},
            {ResourceType::JavaScript, 3, {"js/app.mjs", "js/greet.mjs"}},
            {ResourceType::Image,
             8,
             {"img/icon.svg", "img/photo-800.jpg", "img/logo.avif", "img/pattern.png", "img/hero.jpg",
              "img/check.svg"}},
            {ResourceType::Font, 1, {"fonts/body.woff2"}},
            {ResourceType::Media, 0, {}},
            {ResourceType::Other, 0, {}},
        };
        qint64 all = 0;
        for (const Expected &e : expected) {
            const PageFigures &f = totals.byType[size_t(ResourceTypeIndex(e.type))];
            QCOMPARE(f.requests, e.requests);
            QCOMPARE(f.files, int(e.files.size()));
            QCOMPARE(f.rawBytes, bytes(e.files));
            QCOMPARE(f.sentBytes, f.rawBytes); // no wire figures: raw
            all += f.rawBytes;
        }
        QCOMPARE(totals.all.requests, 18);
        QCOMPARE(totals.all.files, 15);
        QCOMPARE(totals.all.rawBytes, all);
        // Levels 0 to 4, as in the fixture tree: 1 page, 10 direct references, 5 on level 2,
        // reset.css on 3 and check.svg on 4.
        QCOMPARE(int(totals.byLevel.size()), 5);
        const int perLevel[] = {1, 10, 5, 1, 1};
        for (int level = 0; level < 5; ++level)
            QCOMPARE(totals.byLevel[size_t(level)].requests, perLevel[level]);
        // byStatus is indexed by the RequestStatus value, one entry per status.
        QCOMPARE(totals.byStatus[size_t(RequestStatus::Missing)], 1);
        QCOMPARE(totals.byStatus[size_t(RequestStatus::Refused)], 1);
        // Only other hosts are listed, each with its number of requests.
        QCOMPARE(totals.hosts, (std::vector<std::pair<std::string, int>>{{"cdn.example.com", 1}}));
    }

    // Over the wire: the wire domain's figures where they are known.
    void fixtureOverTheWire()
    {
        const Result<PageAnalysis> analysisRead = AnalysePage(native(kFixture + "/site/index.html"));
        QVERIFY2(analysisRead.ok(), qPrintable(analysisRead.failure().why()));
        const PageAnalysis &analysis = *analysisRead;
        // Only found stylesheets get figures here, so other types must fall back to raw lengths.
        TransferSizeCache cache;
        int64_t expectedCss = 0;
        for (const PageRequest &r : analysis.requests) {
            if (r.status != RequestStatus::Found || r.type != ResourceType::Css)
                continue;
            // Entries are stored under the path together with the identity of the file as opened,
            // both taken from the same ReadOnlyFile.
            const ReadOnlyFile file(r.path);
            QVERIFY(file.isOpen());
            cache.storeKind(r.path, file.identity(), ContentKind::Text);
            // Every stylesheet gets a gzip size of half its length plus one, e.g. 100 bytes give
            // 51.
            cache.store(r.path, file.identity(), ContentEncoding::Gzip, {r.facts.length / 2 + 1, false});
            // Sent bytes never exceed raw length, so the expectation takes the smaller: a 1-byte
            // file stays 1, a 0-byte file 0 though its stored size is 1.
            expectedCss += std::min(r.facts.length, r.facts.length / 2 + 1);
        }
        // Looks up each request in the cache under the gzip encoding; a type is complete only when
        // all its found files have figures.
        const PageTotals totals = TotalPage(analysis, &cache, ContentEncoding::Gzip);
        const PageFigures &css = totals.byType[size_t(ResourceTypeIndex(ResourceType::Css))];
        QCOMPARE(css.sentBytes, expectedCss);
        QVERIFY(css.complete());
        // Nothing known of the others yet: their raw length, an upper bound.
        const PageFigures &images = totals.byType[size_t(ResourceTypeIndex(ResourceType::Image))];
        QCOMPARE(images.sentBytes, images.rawBytes);
        // One type without figures leaves the whole page incomplete.
        QVERIFY(!images.complete());
        QVERIFY(!totals.all.complete());
    }

    // QTest runs initTestCase before every other slot, whatever its place in the class, so a
    // temporary folder that could not be made fails the run at once.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void pageFailures_data()
    {
        QTest::addColumn<QString>("page"); // below the temporary folder
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("root");    // below it, or empty
        QTest::addColumn<QString>("failure"); // with %1 for the page's path, %2 for the root's
        // An empty root column leaves options.root unset; empty content in the "missing" and "a
        // folder" rows means no file is written.
        QTest::newRow("binary") << "site/index.html" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11) << ""
                                << "Die Datei '%1' ist keine HTML-Seite: Sie enthält keinen Text.";
        QTest::newRow("no markup")
            << "site/notes.txt" << QByteArray("Nur Text.") << ""
            << "Die Datei '%1' ist keine HTML-Seite: Sie beginnt mit keinem HTML-Element "
               "und heißt nicht *.html.";
        QTest::newRow("missing") << "site/fehlt.html" << QByteArray() << ""
                                 << "Die Seite '%1' wurde nicht gefunden oder ist nicht lesbar.";
        QTest::newRow("outside the root") << "other/page.html" << QByteArray("<p>") << "site"
                                          << "Die Seite '%1' liegt nicht im Stammordner '%2'.";
        QTest::newRow("a folder") << "site/css" << QByteArray() << ""
                                  << "'%1' ist ein Ordner, keine Seite.";
    }
    void pageFailures()
    {
        QFETCH(QString, page);
        QFETCH(QByteArray, content);
        QFETCH(QString, root);
        QFETCH(QString, failure);
        // Made for every row, so "a folder" has a real folder to point at.
        QDir().mkpath(site("css"));
        // Skipped for empty content, which leaves "site/fehlt.html" absent for the "missing" row.
        if (!content.isEmpty())
            write(m_dir.filePath(page), content);
        PageOptions options;
        if (!root.isEmpty())
            options.root = native(m_dir.filePath(root));
        const Result<PageAnalysis> analysis = AnalysePage(native(m_dir.filePath(page)), options);
        QVERIFY(!analysis.ok());
        // Only the row outside the root has a %2, filled with the root's full path.
        QCOMPARE(analysis.failure().why(), failure.contains("%2")
                                               ? failure.arg(m_dir.filePath(page), m_dir.filePath(root))
                                               : failure.arg(m_dir.filePath(page)));
    }

    // A page far beyond the read limit is refused without reading it.
    void hugePage()
    {
        const QString path = site("gross.html");
        QDir().mkpath(site());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 100,000,000 bytes are 95.37 MiB, shown as "95,4 MB"; the time bound shows the page is
        // refused on its size without being read.
        QVERIFY(file.resize(100 * 1000 * 1000)); // sparse: takes no room
        file.close();
        QElapsedTimer timer;
        timer.start();
        const Result<PageAnalysis> analysis = AnalysePage(native(path));
        QVERIFY(timer.elapsed() < 2000);
        QVERIFY(!analysis.ok());
        QCOMPARE(analysis.failure().why(),
                 QString("Die Seite '%1' ist 95,4 MB groß; Seiten werden bis 32 MB gelesen.").arg(path));
        // Removed so it is not among the site's files for the test functions after it.
        QFile::remove(path);
    }

    // Too deep for the parser's time: a message, not a hang.
    void tangledPage()
    {
        const QString path = site("tief.html");
        // 300,000 nested div elements.
        write(path, QByteArray("<div>").repeated(300000));
        PageOptions options;
        // The first field is the parse time in seconds, 0.2, as the message shows "0,2 s".
        options.parseLimits = HtmlParseLimits{0.2, size_t(1) << 30};
        QElapsedTimer timer;
        timer.start();
        const Result<PageAnalysis> analysis = AnalysePage(native(path), options);
        // The parse is cut off by its limit well before five seconds.
        QVERIFY(timer.elapsed() < 5000);
        QVERIFY(!analysis.ok());
        QCOMPARE(analysis.failure().why(),
                 QString("Die Seite '%1' ließ sich nicht in 0,2 s lesen (zu tief verschachtelt oder "
                         "zu verworren) und wird nicht untersucht.")
                     .arg(path));
        QFile::remove(path);
    }

#ifdef Q_OS_UNIX
    // Nothing outside the root is read: not through "..", not through a
    // link leading out, whether the kernel resolves or the walk by hand.
    void confinedFolder_data()
    {
        QTest::addColumn<bool>("byHand");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<int>("outcome");
        // Every case runs twice, once with the kernel resolving the path and once walking it by
        // hand, and both must agree.
        for (const bool byHand : {false, true}) {
            const char *how = byHand ? "by hand: " : "kernel: ";
            const auto row = [&](const char *name, const char *relative, ConfinedOutcome outcome) {
                // The outcome travels as an int, since ConfinedOutcome has no metatype declaration
                // here.
                QTest::newRow(qPrintable(QString(how) + name)) << byHand << relative << int(outcome);
            };
            row("file", "real.png", ConfinedOutcome::File);
            row("folder", "img", ConfinedOutcome::Folder);
            row("root", "", ConfinedOutcome::Folder);
            row("missing", "nope.png", ConfinedOutcome::Missing);
            row("missing folder", "nope/x.png", ConfinedOutcome::Missing);
            row("dot-dot inside", "img/../real.png", ConfinedOutcome::File);
            row("dot-dot out", "../secret.txt", ConfinedOutcome::Outside);
            row("absolute", "/etc/passwd", ConfinedOutcome::Outside);
            row("link inside", "img/inside.png", ConfinedOutcome::File);
            row("link out", "img/escape.txt", ConfinedOutcome::Outside);
            row("absolute link", "img/absolute.txt", ConfinedOutcome::Outside);
            row("folder link out", "out/secret.txt", ConfinedOutcome::Outside);
            row("link loop", "loop", ConfinedOutcome::Unreadable);
            row("FIFO", "pipe", ConfinedOutcome::NotAFile);
        }
    }
    void confinedFolder()
    {
        QFETCH(bool, byHand);
        QFETCH(QString, relative);
        QFETCH(int, outcome);
        const QString root = m_dir.filePath("confined");
        // The folder is built on the first row only; later rows reuse it from m_dir.
        if (!QFileInfo::exists(root)) {
            write(root + "/real.png", "real");
            QDir().mkpath(root + "/img");
            write(m_dir.filePath("secret.txt"), "secret");
            // Stays inside: img/../real.png.
            QVERIFY(QFile::link("../real.png", root + "/img/inside.png"));
            // Leads from img up two levels to secret.txt beside the confined folder.
            QVERIFY(QFile::link("../../secret.txt", root + "/img/escape.txt"));
            QVERIFY(QFile::link(m_dir.filePath("secret.txt"), root + "/img/absolute.txt"));
            // A folder link to the root's parent, so out/secret.txt reaches the same secret file.
            QVERIFY(QFile::link("..", root + "/out"));
            // Points to itself, so resolving it can never end.
            QVERIFY(QFile::link("loop", root + "/loop"));
            // A FIFO has no writer here; the row passes only if look() reports it without waiting
            // to read from it.
            QCOMPARE(::mkfifo(QFile::encodeName(root + "/pipe").constData(), 0600), 0);
        }
        // A static switch shared by all ConfinedFolder objects, turned off again right after the
        // look so later rows and tests start with kernel resolution.
        ConfinedFolder::resolveByHandForTests(byHand);
        const ConfinedFolder folder(native(root));
        QVERIFY(folder.isOpen());
        std::string content;
        const ConfinedLook look = folder.look(relative.toStdString(), &content, 100);
        ConfinedFolder::resolveByHandForTests(false);
        QCOMPARE(int(look.outcome), outcome);
        // Content is filled only for a file; every other outcome leaves it empty.
        if (look.outcome == ConfinedOutcome::File)
            QCOMPARE(QString::fromStdString(content), QString("real"));
        else
            QVERIFY(content.empty());
    }

    // The same escapes named by a page: listed, never read.
    void hostileSite()
    {
        const QString root = site("hostile");
        // "%2e%2e" is decoded to ".." before checking, "/img/ok.png?v=1" is root-relative with its
        // query dropped and the iframe folder resolves to docs/index.html.
        write(root + "/index.html", "<link rel=stylesheet href=pipe.css>"
                                    "<img src=img/escape.png><img src=../../../etc/hostname>"
                                    "<img src=%2e%2e/x.png><img src='file:///etc/passwd'>"
                                    "<img src=out/secret.png><iframe src=docs/></iframe>"
                                    "<img src=/img/ok.png?v=1><img src='IMG/OK.PNG'>");
        write(root + "/img/ok.png", "\x89PNG\r\n\x1a\n");
        write(root + "/docs/index.html", "<img src=../img/ok.png><img src=deep.png>");
        write(root + "/docs/deep.png", "\x89PNG\r\n\x1a\n");
        write(site("secret.png"), "secret");
        QVERIFY(QFile::link("../../secret.png", root + "/img/escape.png"));
        QVERIFY(QFile::link("..", root + "/out"));
        QCOMPARE(::mkfifo(QFile::encodeName(root + "/pipe.css").constData(), 0600), 0);
        QElapsedTimer timer;
        timer.start();
        const Result<PageAnalysis> analysisRead = AnalysePage(native(root + "/index.html"));
        // The FIFO and the links must not stall the walk.
        QVERIFY(timer.elapsed() < 5000);
        QVERIFY2(analysisRead.ok(), qPrintable(analysisRead.failure().why()));
        const PageAnalysis &analysis = *analysisRead;
        // Names keep their case: IMG/OK.PNG is missing though img/ok.png exists; the frame's own
        // reference back to img/ok.png adds no second request, only deep.png on level 2.
        QCOMPARE(tree(analysis), (QStringList{
                                     "0 index.html <- -: found document (Seite)",
                                     "1 pipe.css <- index.html: unreadable stylesheet (Stylesheet)",
                                     "1 img/escape.png <- index.html: refused image (Bild)",
                                     "1 ../../../etc/hostname <- index.html: refused image (Bild)",
                                     "1 ../x.png <- index.html: refused image (Bild)",
                                     "1 file:///etc/passwd <- index.html: refused image (Bild)",
                                     "1 out/secret.png <- index.html: refused image (Bild)",
                                     "1 docs/index.html <- index.html: found document (Rahmen)",
                                     "1 img/ok.png <- index.html: found image (Bild)",
                                     "1 IMG/OK.PNG <- index.html: missing image (Bild)",
                                     "2 docs/deep.png <- docs/index.html: found image (Bild)",
                                 }));
        // The link out is not an unused file of the site either.
        QCOMPARE(analysis.unused, std::vector<std::string>{});
    }
#endif

    // Names beyond ASCII, whatever the page's encoding.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("note"); // after "Die Seite '…'", or empty
        // Every row names the same file, bär.png, written below with UTF-8 name bytes; only the
        // page's encoding differs.
        QTest::newRow("UTF-8") << QByteArray("<img src=\"b\xc3\xa4r.png\">") << "";
        QTest::newRow("UTF-8 with mark") << QByteArray("\xef\xbb\xbf<img src=\"b\xc3\xa4r.png\">") << "";
        QTest::newRow("percent-encoded") << QByteArray("<img src=\"b%C3%A4r.png\">") << "";
        const QString utf16 = "<img src=b\u00e4r.png>";
        // The QString's UTF-16 units as raw bytes, after a byte-order mark.
        QTest::newRow("UTF-16") << QByteArray("\xff\xfe")
                                       + QByteArray(reinterpret_cast<const char *>(utf16.utf16()),
                                                    utf16.size() * 2)
                                << "";
        QTest::newRow("windows-1252 declared")
            << QByteArray("<meta charset=windows-1252><img src=\"b\xe4r.png\">")
            << " ist als 'windows-1252' kodiert und wird daraus nach UTF-8 umgewandelt.";
        // Without a declaration and with bytes that are not valid UTF-8, the page is read as
        // windows-1252 and a note says so.
        QTest::newRow("undeclared latin-1")
            << QByteArray("<img src=\"b\xe4r.png\">")
            << " gibt keine Zeichenkodierung an und ist kein gültiges UTF-8: Sie wird wie im Browser als "
               "windows-1252 gelesen.";
    }
    void encodings()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, note);
        const QString root = site("encodings");
        write(root + "/index.html", page);
        write(root + "/b\xc3\xa4r.png", "\x89PNG\r\n\x1a\n");
        const Result<PageAnalysis> analysisRead = AnalysePage(native(root + "/index.html"));
        QVERIFY2(analysisRead.ok(), qPrintable(analysisRead.failure().why()));
        const PageAnalysis &analysis = *analysisRead;
        // The page and the one image.
        QCOMPARE(int(analysis.requests.size()), 2);
        QCOMPARE(QString::fromStdString(analysis.requests[1].name), QString("bär.png"));
        QCOMPARE(analysis.requests[1].status, RequestStatus::Found);
        // A note starts with the page's full path, so the row holds only what follows it.
        const std::vector<QString> notes
            = note.isEmpty() ? std::vector<QString>{}
                             : std::vector<QString>{"Die Seite '" + root + "/index.html'" + note};
        QCOMPARE(analysis.notes, notes);
    }

    // Limits: requests, stylesheets' size, the root's entries.
    void limits()
    {
        const QString root = site("limits");
        // 300 images plus the stylesheet want 302 requests, more than mostRequests.
        QByteArray html = "<link rel=stylesheet href=big.css>";
        for (int i = 0; i < 300; ++i)
            html += "<img src=i" + QByteArray::number(i) + ".png>";
        write(root + "/index.html", html);
        // 19 + 9,000 = 9,019 bytes, shown as "8,8 KB" against readLimit 8,000 bytes, shown as "7,8
        // KB", both in units of 1,024 bytes.
        write(root + "/big.css", "a{b:url(never.png)}" + QByteArray(9000, ' '));
        // With these, the root holds five entries: index.html, big.css, .git, .htaccess and extra,
        // more than mostRootEntries.
        write(root + "/.git/config", "x");
        write(root + "/.htaccess", "x");
        for (int i = 0; i < 5; ++i)
            write(root + "/extra/e" + QString::number(i) + ".txt", "x");
        PageOptions options;
        options.mostRequests = 100;
        options.readLimit = 8000;
        options.mostRootEntries = 4;
        const Result<PageAnalysis> analysisRead = AnalysePage(native(root + "/index.html"), options);
        QVERIFY2(analysisRead.ok(), qPrintable(analysisRead.failure().why()));
        const PageAnalysis &analysis = *analysisRead;
        // The page counts as one of the 100 requests.
        QCOMPARE(int(analysis.requests.size()), 100);
        // The oversize stylesheet is still requested; only its url() is not followed, so never.png
        // is absent.
        QCOMPARE(analysis.requests[1].status, RequestStatus::Found);
        QVERIFY(!find(analysis, "never.png"));
        QCOMPARE(analysis.notes,
                 (std::vector<QString>{
                     "Die Seite nennt mehr als 100 Dateien: Weitere Verweise werden nicht verfolgt.",
                     "Das Stylesheet 'big.css' ist 8,8 KB groß; Stylesheets werden bis 7,8 KB gelesen: Seine "
                     "Verweise werden nicht verfolgt.",
                     "Der Stammordner '" + root
                         + "' enthält mehr als 4 Einträge: Ungenutzte Dateien werden nur unter den ersten "
                           "gesucht.",
                 }));
    }

    // Out of time: the files met so far, and a note.
    void timeBudget()
    {
        const QString root = site("time");
        write(root + "/index.html", "<link rel=stylesheet href=a.css>");
        write(root + "/a.css", "a{b:url(never.png)}");
        PageOptions options;
        // Zero seconds: the page and its direct references are listed, but a.css's url() is not
        // followed.
        options.mostSeconds = 0;
        const Result<PageAnalysis> analysisRead = AnalysePage(native(root + "/index.html"), options);
        QVERIFY2(analysisRead.ok(), qPrintable(analysisRead.failure().why()));
        const PageAnalysis &analysis = *analysisRead;
        QCOMPARE(tree(analysis), (QStringList{"0 index.html <- -: found document (Seite)",
                                              "1 a.css <- index.html: found stylesheet (Stylesheet)"}));
        QCOMPARE(analysis.notes,
                 std::vector<QString>{"Die Untersuchung wurde nach 0 s beendet: Weitere Dateien "
                                      "werden nicht gelesen."});
    }

    void unusedFiles()
    {
        const QString root = site("unused");
        // a.png is requested and b.html is named by a link, so neither counts as unused.
        write(root + "/index.html", "<img src=a.png><a href=b.html>b</a>");
        write(root + "/a.png", "\x89PNG\r\n\x1a\n");
        write(root + "/b.html", "<p>");
        write(root + "/c/d.txt", "x");
        write(root + "/.hidden/e.txt", "x");
        write(root + "/.f", "x");
        const Result<PageAnalysis> analysisRead = AnalysePage(native(root + "/index.html"));
        QVERIFY2(analysisRead.ok(), qPrintable(analysisRead.failure().why()));
        const PageAnalysis &analysis = *analysisRead;
        QCOMPARE(analysis.unused, std::vector<std::string>{"c/d.txt"});
    }

    void favicon()
    {
        const QString root = site("favicon");
        write(root + "/index.html", "<p>");
        write(root + "/favicon.ico", QByteArray("\0\0\1\0\1\0", 6));
        write(root + "/with-icon.html", "<link rel=icon href=i.png>");
        write(root + "/i.png", "\x89PNG\r\n\x1a\n");
        const Result<PageAnalysis> withoutRead = AnalysePage(native(root + "/index.html"));
        QVERIFY2(withoutRead.ok(), qPrintable(withoutRead.failure().why()));
        const PageAnalysis &without = *withoutRead;
        // Without an icon link, the favicon.ico in the root is requested as the page's icon.
        QCOMPARE(tree(without), (QStringList{"0 index.html <- -: found document (Seite)",
                                             "1 favicon.ico <- index.html: found image (Symbol)"}));
        const Result<PageAnalysis> withRead = AnalysePage(native(root + "/with-icon.html"));
        QVERIFY2(withRead.ok(), qPrintable(withRead.failure().why()));
        const PageAnalysis &with = *withRead;
        // A declared icon replaces it, and favicon.ico is then not requested.
        QCOMPARE(tree(with), (QStringList{"0 with-icon.html <- -: found document (Seite)",
                                          "1 i.png <- with-icon.html: found image (Symbol)"}));
    }

    // A root above the page: root-relative addresses and the site's own host.
    void rootAndOwnHost()
    {
        const QString root = site("rooted");
        // "/css/a.css" resolves against the root, not the page's folder; the absolute address is
        // on an own host and so maps to img/b.png in the site.
        write(root + "/blog/post.html", "<link rel=stylesheet href=/css/a.css>"
                                        "<img src=https://www.example.org/img/b.png>"
                                        "<img src=../img/c.png>");
        write(root + "/css/a.css", "x{}");
        write(root + "/img/b.png", "\x89PNG\r\n\x1a\n");
        write(root + "/img/c.png", "\x89PNG\r\n\x1a\n");
        PageOptions options;
        options.root = native(root);
        // With this host listed, b.png counts as a site file, not a third-party request.
        options.ownHosts = {"www.example.org"};
        const Result<PageAnalysis> analysisRead = AnalysePage(native(root + "/blog/post.html"), options);
        QVERIFY2(analysisRead.ok(), qPrintable(analysisRead.failure().why()));
        const PageAnalysis &analysis = *analysisRead;
        // Names are relative to the root, so the page itself is "blog/post.html".
        QCOMPARE(tree(analysis), (QStringList{"0 blog/post.html <- -: found document (Seite)",
                                              "1 css/a.css <- blog/post.html: found stylesheet (Stylesheet)",
                                              "1 img/b.png <- blog/post.html: found image (Bild)",
                                              "1 img/c.png <- blog/post.html: found image (Bild)"}));
    }

    // A stylesheet first met as a preload is still read as a stylesheet
    // when a later reference makes it one.
    void preloadThenStylesheet()
    {
        const QString root = site("preload");
        write(root + "/index.html",
              "<link rel=preload href=f.woff2 as=font><link rel=preload href=s.css as=script>"
              "<link rel=stylesheet href=s.css>");
        write(root + "/s.css", "@font-face{src:url(f.woff2)}a{b:url(bg.png)}");
        write(root + "/f.woff2", "wOF2");
        write(root + "/bg.png", "\x89PNG\r\n\x1a\n");
        const Result<PageAnalysis> analysisRead = AnalysePage(native(root + "/index.html"));
        QVERIFY2(analysisRead.ok(), qPrintable(analysisRead.failure().why()));
        const PageAnalysis &analysis = *analysisRead;
        // The first reference fixes the role as Preload, but s.css is still typed and read as a
        // stylesheet, so its bg.png appears on level 2.
        QCOMPARE(tree(analysis), (QStringList{"0 index.html <- -: found document (Seite)",
                                              "1 f.woff2 <- index.html: found font (Preload)",
                                              "1 s.css <- index.html: found stylesheet (Preload)",
                                              "2 bg.png <- s.css: found image (url())"}));
        // The preload and the @font-face both name f.woff2, which stays one request on level 1.
        QCOMPARE(find(analysis, "f.woff2")->timesNamed, 2);
    }
};

// Runs the tests under a QCoreApplication without a GUI; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPageAnalysis)
#include "tst_pageanalysis.moc"
