/*
 * Drives the profile comparison window, the transfer dialog and the in-process report over small
 * temporary sites through a MainWindowFixture, and checks that all three show the same wire
 * figures. Each test slot gets a fresh fixture from init. Cleanup deletes the comparison and
 * transfer singletons, drops the fixture and clears the clipboard, so instance() lookups and
 * clipboard checks start empty. The helpers write the site's files, open and size the comparison
 * window, pick an encoding by its item data and poll until the chart's figures are complete.
 * Expected byte counts come from gzipReference, brotliReference, zstdReference, reference and the
 * report's JSON. Several tests also probe the background TransferWork: stopping, continuing,
 * compressing a changed file again, dropping work once no window waits, and quitting fast.
 */
#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <atomic>

#include "mainwindowfixture.h"
#include "model/figures/format.h"
#include "model/wire/transfersizequeue.h"
#include "report/report.h"
#include "transferfixtures.h"
#include "ui/compare/profilechart.h"
#include "ui/compare/profilecomparison.h"
#include "ui/main/transferdialog.h"
#include "ui/main/transferwork.h"

// Registering these types lets QTest::addColumn and QFETCH carry them in data rows; without it the
// data-driven tests below would not compile.
Q_DECLARE_METATYPE(ContentEncoding)
Q_DECLARE_METATYPE(ProfileSet)
Q_DECLARE_METATYPE(HttpVersion)

namespace {

// Expected size texts in the window and the dialog are built here, so a test fails as soon as
// either formats a byte count differently from FormatBytes with these arguments.
QString bytesText(int64_t bytes)
{
    return FormatBytes(double(bytes), 1, 0);
}

// `ladograf --report ARGUMENTS` in this process; its standard output.
QByteArray reportOut(const QList<QByteArray> &arguments, int *status)
{
    // Everything the report writes to standard output collects here and is handed back whole, for
    // the callers to parse as JSON.
    QByteArray out;
    // The vector starts with a program name and "--report", the way a command line reaches
    // RunReport, so the options that follow are read as on a real call.
    std::vector<QByteArray> all{QByteArrayLiteral("ladograf"), QByteArrayLiteral("--report")};
    all.insert(all.end(), arguments.begin(), arguments.end());
    ReportStreams streams;
    // Standard output is gathered and standard error is dropped, so a failing report shows only
    // through *status, which every caller compares with kReportOk.
    streams.out = [&](const QByteArray &bytes) { out += bytes; };
    streams.err = [](const QByteArray &) {};
    *status = RunReport(all, streams);
    return out;
}

} // namespace

// The figures over the wire where a user sees them: the comparison's
// models (with the workers in the background, their progress and their
// stop), its remembered choices, the transfer dialog, and the agreement of
// the comparison with the report.
class TestTransferWire : public QObject
{
    Q_OBJECT

private:
    // Recreated for every test in init and destroyed in cleanup, so no window, setting or
    // selection outlives a test.
    std::unique_ptr<MainWindowFixture> f;
    // The site's contents are kept so that expected sizes are computed from exactly the bytes that
    // were written to disk.
    QByteArray html, png, noise;
    QString site;

    // A small site: a page that compresses, a picture that travels as it
    // is, a script where compressing saves nothing, an empty file and a folder.
    void makeSite()
    {
        html = page(400);
        png = pngBytes();
        noise = randomBytes(6000, 11);
        // The subfolder "bilder" puts a folder into the drop; the tests expect it to count neither
        // as a file nor as a request.
        site = f->makeFolder(QStringLiteral("seite"));
        f->makeFolder(QStringLiteral("seite/bilder"));
        const auto write = [&](const QString &name, const QByteArray &data) {
            QFile file(QDir(site).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(data), data.size());
        };
        write(QStringLiteral("index.html"), html);
        write(QStringLiteral("bilder/logo.png"), png);
        write(QStringLiteral("zufall.js"), noise);
        // An empty file adds zero bytes to every total but still counts as a file and, with round
        // trips, as a request.
        write(QStringLiteral("leer.css"), QByteArray());
    }
    ProfileComparison *open() const
    {
        // ShowProfileComparison is the menu's entry point; the window is then looked up through
        // its singleton, which may be null, hence the check.
        f->form->ShowProfileComparison();
        ProfileComparison *window = ProfileComparison::instance();
        // Every test that opens through here sees the same 760 by 480 geometry; barsKeepTheirWidth
        // skips this helper so that it measures the window's default size instead.
        if (window)
            window->resize(760, 480);
        return window;
    }
    static const ProfileFigures &shown(const ProfileComparison *window) { return window->chart()->figures(); }
    static void choose(ProfileComparison *window, ContentEncoding encoding)
    {
        // The entry is found by its item data, EncodingIndex(encoding), not by its position. If no
        // entry carries that data, findData gives -1 and the box is left with no selection.
        window->encodingBox()->setCurrentIndex(window->encodingBox()->findData(EncodingIndex(encoding)));
    }
    static bool waitFinal(const ProfileComparison *window)
    {
        // qWaitFor keeps processing events while it polls, so results that the workers deliver
        // through the event loop reach the window. After 60 seconds it gives up and returns false,
        // which the callers' QVERIFY reports.
        return QTest::qWaitFor([&]() { return shown(window).complete(); }, 60000);
    }

private Q_SLOTS:
    void init()
    {
        // A new fixture per test; start() brings up the main window that the comparison and the
        // dialog are opened from.
        f = std::make_unique<MainWindowFixture>();
        f->start();
    }
    void cleanup()
    {
        // The two singleton windows are deleted before the fixture, so both are gone before the
        // main window they were opened from.
        delete ProfileComparison::instance();
        delete TransferDialog::instance();
        f.reset();
        // Cleared so that a Ctrl+C check in the next test cannot pass on text copied by an earlier
        // one.
        QGuiApplication::clipboard()->clear();
    }

    // The model a user picks: first what is known at once, marked as not
    // final, then the workers' figures, which are those of the libraries.
    void showsWorkThenFinalFigures_data()
    {
        // One row per compressing encoding; "unkomprimiert" is not a row here because it shows the
        // main window's figures at once and never waits for the workers.
        QTest::addColumn<ContentEncoding>("encoding");
        QTest::newRow("gzip") << ContentEncoding::Gzip;
        QTest::newRow("Brotli") << ContentEncoding::Brotli;
        QTest::newRow("zstd") << ContentEncoding::Zstd;
    }
    void showsWorkThenFinalFigures()
    {
        QFETCH(ContentEncoding, encoding);
        makeSite();
        f->dropPaths({site});
        ProfileComparison *window = open();
        // Before an encoding is chosen, the window follows the main window's model, which needs no
        // workers, so no progress bar shows.
        QVERIFY(!window->progressBar()->isVisibleTo(window));

        // Choosing a compressing encoding starts the workers. The first figures are then only
        // upper bounds, marked by "≤ " and "höchstens", with a progress line naming the encoding.
        choose(window, encoding);
        const ProfileFigures &first = shown(window);
        QVERIFY(!first.mainWindowModel());
        QVERIFY(!first.complete());
        QVERIFY(window->progressBar()->isVisibleTo(window));
        QVERIFY2(window->progressLabel()->text().startsWith(EncodingDisplayName(encoding)
                                                            + QStringLiteral("-Größen noch in Arbeit: ")),
                 qPrintable(window->progressLabel()->text()));
        // Profiles are counted from 1 up to count(), while table rows start at 0, hence item(0, 1)
        // for the first profile below.
        for (int p = 1; p <= first.count(); ++p)
            QVERIFY(first.timeText(p).startsWith(QStringLiteral("≤ ")));
        QVERIFY(first.sizeText().contains(QStringLiteral("höchstens")));
        QVERIFY(window->table()->item(0, 1)->text().startsWith(QStringLiteral("≤ ")));

        QVERIFY(waitFinal(window));
        const ProfileFigures &last = shown(window);
        // Only the three non-empty files add raw bytes; leer.css and the folder add nothing.
        const int64_t raw = html.size() + png.size() + noise.size();
        // Only the page shrinks: the picture and the random script are counted at their own sizes.
        // With the script at 6000 bytes, sent is reference(encoding, html) + png.size() + 6000.
        const int64_t sent = reference(encoding, html) + png.size() + noise.size();
        QCOMPARE(last.wire.rawBytes, raw);
        QCOMPARE(last.wire.sentBytes, sent);
        // The final size line has the form "<raw>, davon <sent> über das Netz mit <encoding>",
        // both sizes formatted as bytesText formats them.
        QCOMPARE(last.sizeText(), bytesText(raw) + QStringLiteral(", davon ") + bytesText(sent)
                                      + QStringLiteral(" über das Netz mit ")
                                      + EncodingDisplayName(encoding));
        QVERIFY(!window->progressBar()->isVisibleTo(window));
        // The bars follow the model over the main window's eleven profiles.
        QCOMPARE(last.count(), kRateMax);
        // The highlighted row follows the main window's slider, which is at its starting position
        // here.
        QCOMPARE(last.currentRow(), 4);
        for (int p = 1; p <= kRateMax; ++p) {
            // Without round trips the time is the sent bytes over 90 % of the profile's rate. For
            // example, 450,000 bytes at 1,000,000 bytes per second give 450,000 / 900,000 = 0.5
            // seconds. The exact comparison needs the window to compute in the same order.
            QCOMPARE(last.secondsAt(p), double(sent) / (double(BytesPerSecond(p)) * 0.9));
            QCOMPARE(window->table()->item(p - 1, 1)->text(), WireDurationText(last.secondsAt(p)));
        }

        // Back to "unkomprimiert": the main window's figures again, to the digit.
        choose(window, ContentEncoding::Raw);
        QVERIFY(shown(window).mainWindowModel());
        // The part of the main window's total before " für " must equal the comparison's fourth
        // table row to the digit once "unkomprimiert" is chosen again.
        QCOMPARE(window->table()->item(3, 1)->text(), f->totalText().section(QStringLiteral(" für "), 0, 0));
    }

    // The same files and model in the comparison and in the report: the
    // same bytes, requests and seconds at every profile.
    void agreesWithTheReport_data()
    {
        // Each row pairs a window choice with the report options meant to describe the same model;
        // the test appends the file, the format and --all-profiles itself.
        QTest::addColumn<ContentEncoding>("encoding");
        QTest::addColumn<bool>("roundTrips");
        QTest::addColumn<HttpVersion>("http");
        QTest::addColumn<ProfileSet>("profiles");
        QTest::addColumn<QList<QByteArray>>("options");
        // The choice leaves rttMs at WireChoice's default, so this row only matches "--rtt 150"
        // while that default is 150.
        QTest::newRow("Brotli, 150 ms, HTTP/2, the eleven")
            << ContentEncoding::Brotli << true << HttpVersion::Http2 << ProfileSet::MainWindow
            << QList<QByteArray>{"--encoding", "br", "--rtt", "150", "--http", "2"};
        // "--rtt profile" takes each connection's own round trip, as the window does for today's
        // connections, where the RTT box is disabled.
        QTest::newRow("gzip, today's own round trips, HTTP/1.1")
            << ContentEncoding::Gzip << true << HttpVersion::Http11 << ProfileSet::Today
            << QList<QByteArray>{"--encoding", "gzip",    "--connections", "today",
                                 "--rtt",      "profile", "--http",        "1.1"};
        // No --rtt option is given, which matches roundTrips set to false.
        QTest::newRow("zstd, no round trips, today")
            << ContentEncoding::Zstd << false << HttpVersion::Http2 << ProfileSet::Today
            << QList<QByteArray>{"--encoding", "zstd", "--connections", "today"};
        // No --encoding option here: the report runs with its default, which this row expects to
        // equal the window's uncompressed model.
        QTest::newRow("unkomprimiert, 150 ms, HTTP/3")
            << ContentEncoding::Raw << true << HttpVersion::Http3 << ProfileSet::MainWindow
            << QList<QByteArray>{"--rtt", "150", "--http", "3"};
    }
    void agreesWithTheReport()
    {
        QFETCH(ContentEncoding, encoding);
        QFETCH(bool, roundTrips);
        QFETCH(HttpVersion, http);
        QFETCH(ProfileSet, profiles);
        QFETCH(QList<QByteArray>, options);
        makeSite();
        f->dropPaths({site});
        ProfileComparison *window = open();
        // Fields not set keep WireChoice's defaults, among them rttMs.
        WireChoice choice;
        choice.encoding = encoding;
        choice.roundTrips = roundTrips;
        choice.http = http;
        choice.profiles = profiles;
        window->setChoice(choice);
        // The signal carries the choice as the window now reports it, the way it would after a
        // user's edit, so whatever listens recomputes the figures.
        Q_EMIT window->choiceChanged(window->choice());
        QVERIFY(waitFinal(window));
        const ProfileFigures &figures = shown(window);

        int status = -1;
        // --all-profiles gives one JSON row per profile of the chosen set, so the row counts can
        // be compared; the path is encoded as a command line would carry it.
        const QByteArray out = reportOut(
            options + QList<QByteArray>{"--all-profiles", "--format", "json", QFile::encodeName(site)},
            &status);
        QCOMPARE(status, kReportOk);
        const QJsonObject report = QJsonDocument::fromJson(out).object();
        const QJsonArray rows = report.value("profiles").toArray();
        // The eleven main-window profiles or today's six, depending on the row.
        QCOMPARE(rows.size(), figures.count());
        for (int p = 1; p <= figures.count(); ++p) {
            const QJsonObject row = rows.at(p - 1).toObject();
            // Seconds are compared exactly, so the window and the report must produce
            // bit-identical doubles, not merely close ones.
            QCOMPARE(row.value("seconds").toDouble(), figures.secondsAt(p));
            QCOMPARE(row.value("time").toString(), figures.timeText(p));
        }
        const QJsonObject totals = report.value("totals").toObject();
        QCOMPARE(totals.value("sentBytes").toInteger(), figures.wire.sentBytes);
        QCOMPARE(totals.value("bytes").toInteger(), figures.wire.rawBytes);
        // Four files, and neither folder is a request. Without round trips
        // the window need not tell folders from empty files.
        QCOMPARE(report.value("transfer").toObject().value("requests").toInteger(), qint64(4));
        if (roundTrips)
            QCOMPARE(figures.wire.requests, int64_t(4));
    }

    // The second view: the selection by type, as the report's --by-type
    // gives it (the type from the first bytes, then the name), with what
    // the server sends under the chosen model; Ctrl+C copies that table.
    void showsTheSelectionByType_data()
    {
        QTest::addColumn<ContentEncoding>("encoding");
        QTest::newRow("the main window's model") << ContentEncoding::Raw;
        QTest::newRow("gzip") << ContentEncoding::Gzip;
        QTest::newRow("Brotli") << ContentEncoding::Brotli;
    }
    void showsTheSelectionByType()
    {
        QFETCH(ContentEncoding, encoding);
        makeSite();
        // A picture named as a script, and a font.
        for (const auto &[name, data] :
             {std::pair{QStringLiteral("bilder/logo.js"), png},
              std::pair{QStringLiteral("schrift.woff2"), QByteArray("wOF2\0\1\0\0") + randomBytes(900, 3)}}) {
            QFile file(QDir(site).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(data), data.size());
        }
        f->dropPaths({site});
        ProfileComparison *window = open();
        // "unkomprimiert" is the default, so the window is left as it opened and the sent column
        // stays hidden.
        const bool wire = encoding != ContentEncoding::Raw;
        if (wire)
            choose(window, encoding);
        QVERIFY(waitFinal(window));
        QVERIFY(!shown(window).types); // read only when looked at
        // Page 1 of the views is the by-type table; switching to it is what starts reading the
        // files' first bytes.
        window->views()->setCurrentIndex(1);
        QVERIFY(window->showsTypes());
        // The files' first bytes are read off the window's thread: at first
        // the view says so (six files and a folder).
        QVERIFY(!shown(window).types);
        // Seven entries are still waiting, and the title and the table's count cell say so until
        // the types arrive.
        QCOMPARE(shown(window).typesPending, 7);
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("TypeTitle"))->text(),
                 QStringLiteral("Die Typen der Auswahl werden bestimmt: noch 7 Einträge …"));
        QCOMPARE(window->typeTable()->item(0, 1)->text(), QStringLiteral("…"));
        // QTRY_VERIFY waits at most its default of five seconds for both the types and the wire
        // figures.
        QTRY_VERIFY(shown(window).types && shown(window).complete());

        int status = -1;
        QList<QByteArray> options{"--by-type", "--format", "json"};
        if (wire)
            options << "--encoding" << EncodingOptionName(encoding).toLatin1();
        const QJsonObject report
            = QJsonDocument::fromJson(reportOut(options << QFile::encodeName(site), &status)).object();
        QCOMPARE(status, kReportOk);
        const QJsonArray types = report.value("types").toArray();
        QTableWidget *table = window->typeTable();
        // One table row per type in the report, plus the "Gesamt" row for the totals.
        QCOMPARE(table->rowCount(), types.size() + 1);
        // The "Übertragen" column appears only for a compressing encoding.
        QCOMPARE(table->isColumnHidden(3), !wire);
        // Count, size and sent texts are compared as the report prints them, so the window must
        // format them the same way.
        const auto expectRow = [&](int row, const QJsonObject &expected) {
            QCOMPARE(table->item(row, 1)->text(), QString::number(expected.value("count").toInt()));
            QCOMPARE(table->item(row, 2)->text(), expected.value("size").toString());
            if (wire)
                QCOMPARE(table->item(row, 3)->text(), expected.value("sent").toString());
        };
        for (int row = 0; row < int(types.size()); ++row) {
            QCOMPARE(table->item(row, 0)->text(), types.at(row).toObject().value("name").toString());
            expectRow(row, types.at(row).toObject());
        }
        QCOMPARE(table->item(int(types.size()), 0)->text(), QStringLiteral("Gesamt"));
        expectRow(int(types.size()), report.value("totals").toObject());
        // Two pictures (one named as a script), one script, one font.
        QCOMPARE(table->item(3, 1)->text(), QStringLiteral("2"));
        QCOMPARE(table->item(2, 1)->text(), QStringLiteral("1"));
        QCOMPARE(table->item(4, 1)->text(), QStringLiteral("1"));

        // Copy is a window shortcut, so the window has to be active before the key sequence
        // reaches it.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keySequence(window, QKeySequence::Copy);
        QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
        // The heading counts six files; the folders are left out, as it says.
        QCOMPARE(lines.takeFirst(),
                 QStringLiteral("Die ausgewählten Dateien nach Typ (6 Dateien; Ordner zählen "
                                "nicht)"));
        if (wire)
            QCOMPARE(lines.takeFirst(), shown(window).modelText());
        // With a compressing encoding a model line sits between the heading and the column header.
        // Both are taken off first, so lines[0] is always the column header and lines[4] is the
        // fourth type row, table row 3, "Bilder" with two files.
        QCOMPARE(lines.value(0), wire ? QStringLiteral("Typ\tDateien\tGröße\tÜbertragen")
                                      : QStringLiteral("Typ\tDateien\tGröße"));
        QCOMPARE(lines.value(4).section(QLatin1Char('\t'), 0, 1), QStringLiteral("Bilder\t2"));
    }

    // Today's connections replace the eleven in the chart and the table;
    // the main window's slider has none of them to move to.
    void todaysConnections()
    {
        makeSite();
        f->dropPaths({site});
        ProfileComparison *window = open();
        // Round trips switched on enable the RTT box; choosing today's connections then disables
        // it again.
        window->roundTripsBox()->setChecked(true);
        QVERIFY(window->rttBox()->isEnabled());
        window->profilesBox()->setCurrentIndex(window->profilesBox()->findData(int(ProfileSet::Today)));
        QVERIFY(!window->rttBox()->isEnabled()); // they bring their own
        QVERIFY(waitFinal(window));
        const ProfileFigures &figures = shown(window);
        // Today's set has six profiles, in the model and in the table alike.
        QCOMPARE(figures.count(), 6);
        QCOMPARE(window->table()->rowCount(), 6);
        // At the default 90 % availability each name says the rate the model uses.
        QCOMPARE(window->table()->item(4, 0)->text(), QStringLiteral("LTE (10,8 von 12 Mbit/s, 70 ms)"));
        // The highlighted row is the first one here, where the eleven profiles gave row 4.
        QCOMPARE(figures.currentRow(), 0);
        QVERIFY(figures.modelText().endsWith(QStringLiteral(
            "unkomprimiert, mit Umlaufzeiten (Umlaufzeit je Profil, HTTP/2), heutige Verbindungen")));
        // Fibre is fastest, and its round trips are the shortest.
        QVERIFY(figures.secondsAt(6) < figures.secondsAt(5));

        const int before = f->slider(0)->value();
        ProfileChart *chart = window->chart();
        // Walks down the middle of the chart in 4-pixel steps until profileAt finds profile 5,
        // then clicks there. If no point hits it, nothing is clicked and the highlight check below
        // fails.
        for (int y = 0; y < chart->height(); y += 4) {
            if (chart->profileAt(QPointF(chart->width() / 2.0, y)) == 5) {
                QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(chart->width() / 2, y));
                break;
            }
        }
        QCOMPARE(chart->highlightedProfile(), 5);
        // A click on one of today's profiles highlights it in the chart but leaves the main
        // window's slider where it was.
        QCOMPARE(f->slider(0)->value(), before);

        // The copied figures say what they follow.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The key goes to the chart itself; its copy holds the title, the model line, the size
        // line and one line per profile.
        QTest::keyClick(chart, Qt::Key_C, Qt::ControlModifier);
        const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), figures.title());
        QCOMPARE(lines.value(1), figures.modelText());
        QCOMPARE(lines.value(2), figures.sizeText());
        // The first profile row: the profile's name with the rate the model uses and its round
        // trip, a tab, then its time text.
        QCOMPARE(lines.value(3), QStringLiteral("3G (1,44 von 1,6 Mbit/s, 150 ms)\t") + figures.timeText(1));
        // Three heading lines and six profile rows, plus one more element from the split.
        QCOMPARE(lines.size(), 3 + 6 + 1);
    }

    // app.js beside app.js.br and app.js.gz, as a server with static
    // compression keeps them: one request, of what the chosen encoding
    // sends, alike in the window, the dialog and the report.
    void precompressedSiblingsAreOneRequest_data()
    {
        QTest::addColumn<ContentEncoding>("encoding");
        QTest::addColumn<QByteArray>("option");
        QTest::newRow("Brotli") << ContentEncoding::Brotli << QByteArray("br");
        QTest::newRow("gzip") << ContentEncoding::Gzip << QByteArray("gzip");
        QTest::newRow("zstd, none kept") << ContentEncoding::Zstd << QByteArray("zstd");
    }
    void precompressedSiblingsAreOneRequest()
    {
        QFETCH(ContentEncoding, encoding);
        QFETCH(QByteArray, option);
        const QString folder = f->makeFolder(QStringLiteral("statisch"));
        // The siblings are random bytes of fixed lengths, so what the server sends is exactly
        // their size: 26,800 bytes for Brotli and 31,000 for gzip. zstd has no sibling, so its
        // sent size is zstdReference of the script.
        const QByteArray script = prose(80000, 77);
        const QByteArray br = randomBytes(26800, 78), gz = randomBytes(31000, 79);
        const auto write = [&](const QString &name, const QByteArray &data) {
            QFile file(QDir(folder).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(data), data.size());
        };
        write(QStringLiteral("app.js"), script);
        write(QStringLiteral("app.js.br"), br);
        write(QStringLiteral("app.js.gz"), gz);
        const int64_t sent = encoding == ContentEncoding::Brotli ? br.size()
                             : encoding == ContentEncoding::Gzip ? gz.size()
                                                                 : zstdReference(script);
        f->dropPaths({folder});
        ProfileComparison *window = open();
        // Round trips are switched on so that the window counts requests; the three files must
        // make a single one.
        window->roundTripsBox()->setChecked(true);
        choose(window, encoding);
        QVERIFY(waitFinal(window));
        QCOMPARE(shown(window).wire.sentBytes, sent);
        QCOMPARE(shown(window).wire.requests, int64_t(1));

        int status = -1;
        const QByteArray out = reportOut(
            {"--encoding", option, "--rtt", "100", "--format", "json", QFile::encodeName(folder)}, &status);
        QCOMPARE(status, kReportOk);
        const QJsonObject report = QJsonDocument::fromJson(out).object();
        QCOMPARE(report.value("transfer").toObject().value("requests").toInteger(), qint64(1));
        QCOMPARE(report.value("totals").toObject().value("sentBytes").toInteger(), sent);

        // The dialog: the siblings send nothing of their own.
        f->control<QAction>(QStringLiteral("TransferAction"))->trigger();
        TransferDialog *dialog = TransferDialog::instance();
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->complete(), 60000);
        QAbstractItemModel *rows = dialog->table()->model();
        // Column 0 holds the name and column 1 the raw size; the encodings follow as EncodingIndex
        // plus 1. Gzip is then column 2, Brotli 3 and zstd 4, matching the headers checked in
        // transferDialog.
        const int column = 1 + EncodingIndex(encoding);
        // Rows are looked up by the path as the main window shows it, with the platform's
        // separators.
        const int sibling
            = f->rowOf(QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("app.js.br"))));
        // Column 5 is "Server komprimiert"; a kept sibling is marked "vorkomprimiert" and has no
        // size of its own in the encoding's column.
        QCOMPARE(rows->index(sibling, 5).data().toString(), QStringLiteral("vorkomprimiert"));
        QCOMPARE(rows->index(sibling, column).data().toString(), QStringLiteral("–"));
        const int app = f->rowOf(QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("app.js"))));
        QCOMPARE(rows->index(app, column).data().toString(), bytesText(sent));
        // The sum row in the last line holds app.js alone, since the siblings contribute nothing.
        QCOMPARE(rows->index(rows->rowCount() - 1, column).data().toString(), bytesText(sent));
    }

    // At the window's default size the bars keep a useful width and the
    // axis its ticks, however long the profiles' names.
    void barsKeepTheirWidth_data()
    {
        QTest::addColumn<ProfileSet>("profiles");
        QTest::newRow("today's connections") << ProfileSet::Today;
        QTest::newRow("the eleven") << ProfileSet::MainWindow;
    }
    void barsKeepTheirWidth()
    {
        QFETCH(ProfileSet, profiles);
        makeSite();
        f->dropPaths({site});
        // ShowProfileComparison is called directly instead of open(), so the window keeps its
        // default size rather than 760 by 480.
        f->form->ShowProfileComparison();
        ProfileComparison *window = ProfileComparison::instance();
        QVERIFY(window);
        // The chart's geometry is only meaningful once the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->roundTripsBox()->setChecked(true);
        choose(window, ContentEncoding::Brotli);
        window->profilesBox()->setCurrentIndex(window->profilesBox()->findData(int(profiles)));
        QVERIFY(waitFinal(window));
        const ProfileChart *chart = window->chart();
        const QRectF bars = chart->barsArea();
        // The bars must take at least a quarter of the chart's width, whatever width the profile
        // names need beside them.
        QVERIFY2(bars.width() >= chart->width() * 0.25,
                 qPrintable(QStringLiteral("%1 of %2 px").arg(bars.width()).arg(chart->width())));
        QVERIFY2(chart->axisTicks().size() >= 2, qPrintable(QString::number(chart->axisTicks().size())));
    }

    // The window's choices outlive it in keys of their own; what cannot
    // be read falls back to the default.
    void remembersItsChoices()
    {
        // No files are dropped here; only the stored choices matter.
        ProfileComparison *window = open();
        QCOMPARE(window->choice(), WireChoice());
        // Encoding entry 2 is Brotli, HTTP entry 0 is HTTP/1.1 and profile entry 1 is today's
        // connections, as the expected choice after the restart shows.
        window->encodingBox()->setCurrentIndex(2);
        window->roundTripsBox()->setChecked(true);
        window->rttBox()->setValue(80);
        window->httpBox()->setCurrentIndex(0);
        window->profilesBox()->setCurrentIndex(1);
        const QStringList keys = {"VergleichKodierung", "VergleichUmlaufzeiten", "VergleichRTT",
                                  "VergleichHTTP", "VergleichProfile"};
        QStringList stored;
        for (const QString &key : keys)
            stored.append(f->settings.stored(key));
        // Each control is written at once under its own key, as a string of the index, the flag or
        // the milliseconds.
        QCOMPARE(stored, QStringList({"2", "1", "80", "0", "1"}));
        // The main window's slider key is untouched by the comparison's choices.
        QCOMPARE(f->settings.stored("Regler0"), QStringLiteral("4"));

        // A new start of the program shows them.
        delete window;
        // The form is rebuilt from the same settings store, which stands for the program starting
        // again.
        f->form.reset();
        f->start();
        window = open();
        WireChoice expected;
        expected.encoding = ContentEncoding::Brotli;
        expected.roundTrips = true;
        expected.rttMs = 80;
        expected.http = HttpVersion::Http11;
        expected.profiles = ProfileSet::Today;
        QCOMPARE(window->choice(), expected);
        // The RTT box stays disabled after the restart because today's connections bring their own
        // round trips.
        QVERIFY(!window->rttBox()->isEnabled());
    }

    void unreadableChoicesFallBack_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Each row stores one value that is out of range or not a number; the others are left
        // unset. Together with remembersItsChoices the accepted ranges are encoding 0 to 3, round
        // trips 0 or 1, RTT 1 to 3000 ms, HTTP 0 to 2 and profiles 0 or 1.
        QTest::newRow("encoding too high") << "VergleichKodierung"
                                           << "4";
        QTest::newRow("encoding negative") << "VergleichKodierung"
                                           << "-1";
        QTest::newRow("encoding text") << "VergleichKodierung"
                                       << "br";
        QTest::newRow("round trips 2") << "VergleichUmlaufzeiten"
                                       << "2";
        QTest::newRow("round trip 0 ms") << "VergleichRTT"
                                         << "0";
        QTest::newRow("round trip beyond 3000 ms") << "VergleichRTT"
                                                   << "3001";
        QTest::newRow("round trip beyond 32 bits") << "VergleichRTT"
                                                   << "99999999999";
        QTest::newRow("HTTP 3") << "VergleichHTTP"
                                << "3";
        QTest::newRow("profiles 2") << "VergleichProfile"
                                    << "2";
    }
    void unreadableChoicesFallBack()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        // The value is written straight into the settings file before the window reads it on
        // opening.
        QSettings(f->settings.file(), QSettings::IniFormat).setValue(key, value);
        ProfileComparison *window = open();
        QCOMPARE(window->choice(), WireChoice());
        // Falling back to the default choice also means showing the main window's figures.
        QVERIFY(shown(window).mainWindowModel());
    }

    // Stopped, the figures stay upper bounds and say so; continued, they
    // become final. The main window's pass holds the workers meanwhile.
    void stopsAndContinues()
    {
        // The file is created empty and then filled with 1.5 MB of prose, so that Brotli is still
        // busy when the stop button is pressed.
        const QString big = f->makeFile(QStringLiteral("gross.html"), 0);
        {
            QFile file(big);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(prose(1500000, 5));
        }
        f->dropPaths({big});
        ProfileComparison *window = open();
        choose(window, ContentEncoding::Brotli);
        QVERIFY(window->stopButton()->isVisibleTo(window));
        QCOMPARE(window->stopButton()->text(), QStringLiteral("&Anhalten"));
        window->stopButton()->click();
        // The button's text changes through the event loop, hence QTRY_COMPARE.
        QTRY_COMPARE(window->stopButton()->text(), QStringLiteral("&Fortsetzen"));
        QVERIFY(shown(window).stopped);
        QVERIFY(
            window->progressLabel()->text().startsWith(QStringLiteral("Brotli-Größen angehalten bei 0 von 1 "
                                                                      "Dateien")));
        QVERIFY(shown(window).timeText(1).startsWith(QStringLiteral("≤ ")));
        TransferWork *work = &f->form->transferWork();
        // The file in hand is dropped at the worker's next buffer.
        QTRY_VERIFY(work->isIdle());
        // A pass queues nothing while the work stands.
        f->click(BtnRecalculate);
        QVERIFY(work->isIdle());
        QVERIFY(shown(window).stopped);

        window->stopButton()->click();
        QVERIFY(!shown(window).stopped);
        // The pass holds the workers while it stats, and lets them go after.
        bool pausedInPass = false;
        // figuresChanged is emitted during the pass, so the lambda records whether the queue is
        // paused at that moment.
        const QMetaObject::Connection watch = connect(f->form.get(), &Form1::figuresChanged, this,
                                                      [&]() { pausedInPass = work->queue().isPaused(); });
        f->click(BtnRecalculate);
        // The lambda holds a reference to a local variable, so it is disconnected before the test
        // leaves this scope.
        disconnect(watch);
        QVERIFY(pausedInPass);
        QVERIFY(!work->queue().isPaused());
        QVERIFY(waitFinal(window));
        // After continuing, the figure is final and equals brotliReference of the same prose.
        QCOMPARE(shown(window).wire.sentBytes, brotliReference(prose(1500000, 5)));
    }

    // A file changed after its first compression is compressed again, and
    // an unchanged one never twice.
    // A file changed after its figures: compressed again after the next
    // pass, also when the rewrite kept the length and set the old
    // modification time back (touch -d, rsync -t, tar).
    void aChangedFileIsCompressedAgain_data()
    {
        QTest::addColumn<int>("secondLength");
        QTest::addColumn<bool>("oldTime");
        QTest::newRow("longer") << 52000 << false;
        QTest::newRow("same length, the old time set back") << 40000 << true;
    }
    void aChangedFileIsCompressedAgain()
    {
        QFETCH(int, secondLength);
        QFETCH(bool, oldTime);
        const QString path = f->makeFile(QStringLiteral("artikel.html"), 0);
        const auto write = [&](const QByteArray &data) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(data);
        };
        const QByteArray first = prose(40000, 1), second = prose(secondLength, 2);
        write(first);
        // The modification time of the first write, to be set back after the rewrite in the "same
        // length" row.
        const QDateTime written = QFileInfo(path).lastModified();
        f->dropPaths({path});
        ProfileComparison *window = open();
        choose(window, ContentEncoding::Gzip);
        QVERIFY(waitFinal(window));
        QCOMPARE(shown(window).wire.sentBytes, gzipReference(first));
        TransferSizeQueue &queue = f->form->transferWork().queue();
        QTRY_VERIFY(queue.isIdle());
        const int64_t compressions = queue.compressions();
        QCOMPARE(compressions, int64_t(3)); // the other two encodings follow the one looked at

        // Closed and opened again: answered from the cache.
        window->close();
        QTRY_VERIFY(!ProfileComparison::instance());
        window = open();
        QVERIFY(shown(window).complete());
        QCOMPARE(queue.compressions(), compressions);

        QTest::qWait(20); // the status time moves on
        write(second);
        // In this row the second text has the first one's length of 40,000 bytes and the old time,
        // so neither size nor modification time shows the change.
        if (oldTime) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
        }
        f->click(BtnRecalculate);
        // The old figures stay on show, complete, while a worker looks
        // again; the new one arrives with the workers' idle signal, which
        // reaches the window after the queue is idle.
        QTRY_COMPARE_WITH_TIMEOUT(shown(window).wire.sentBytes, gzipReference(second), 60000);
        QVERIFY(shown(window).complete());
        QTRY_VERIFY(queue.isIdle());
        // The page is compressed again in all three encodings, once each.
        QCOMPARE(queue.compressions(), compressions + 3);
    }

    // Nobody waits for the figures once the last window that shows them
    // is closed: the workers drop their work at once, and the next
    // window queues what it misses.
    void workStopsWhenNobodyWaits()
    {
        QStringList paths;
        // Six files of 800,000 bytes keep the Brotli workers busy while windows open and close.
        for (int i = 0; i < 6; ++i) {
            paths << f->makeFile(QStringLiteral("lang%1.html").arg(i), 0);
            QFile file(paths.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(prose(800000, quint32(80 + i)));
        }
        f->dropPaths(paths);
        ProfileComparison *window = open();
        choose(window, ContentEncoding::Brotli);
        TransferWork &work = f->form->transferWork();
        QTRY_VERIFY(work.started() && !work.isIdle());
        QAction *action = f->control<QAction>(QStringLiteral("TransferAction"));
        action->trigger();
        QVERIFY(TransferDialog::instance());
        // The comparison window and the dialog each count as one waiter.
        QCOMPARE(work.waiters(), 2);

        // One of two closed: the other still waits.
        window->close();
        QTRY_VERIFY(!ProfileComparison::instance());
        QCOMPARE(work.waiters(), 1);
        QVERIFY(!work.isIdle());

        TransferDialog::instance()->close();
        QTRY_VERIFY(!TransferDialog::instance());
        QCOMPARE(work.waiters(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(work.isIdle(), 20000); // the call in hand ends
        const int64_t compressions = work.queue().compressions();
        // 300 ms without a single new compression shows that the work really stopped and was not
        // just between two files.
        QTest::qWait(300);
        QCOMPARE(work.queue().compressions(), compressions);
        QVERIFY(!work.stopped()); // not the user's stop

        // The reopened window finds its figures missing and queues them again, then completes.
        window = open();
        QVERIFY(!shown(window).complete());
        QVERIFY(waitFinal(window));
    }

    // Quitting never waits for a compression more than a moment: not at
    // 101,000 queued files, not during a 47 MB text.
    void quittingDoesNotWait()
    {
        // A temporary directory of its own, apart from the fixture's files, since this test uses
        // its own TransferWork instead of the form's.
        QTemporaryDir dir;
        const QString big = dir.filePath(QStringLiteral("gross.txt"));
        {
            QFile file(big);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(prose(47'000'000, 90));
        }
        const std::string bigPath = QFile::encodeName(big).toStdString();
        std::vector<std::string> paths{bigPath};
        // 101,000 paths to files that do not exist fill the queue behind the big file.
        for (int i = 0; i < 101'000; ++i)
            paths.push_back(
                QFile::encodeName(dir.filePath(QStringLiteral("fehlt%1.js").arg(i))).toStdString());
        // The views point into paths, which is declared before work and so is destroyed after it.
        const std::vector<std::string_view> views(paths.begin(), paths.end());
        auto work = std::make_unique<TransferWork>();
        std::atomic<bool> begun{false};
        // The trace fires when a file's compression begins; begun is atomic because the test polls
        // it while the work sets it.
        work->queue().setTrace([&](const std::string &path, ContentEncoding) {
            if (path == bigPath)
                begun = true;
        });
        work->queue().setFirstEncoding(ContentEncoding::Brotli);
        work->queue().enqueue(views);
        QTRY_VERIFY(begun.load());
        // A further 300 ms puts the worker well inside the 47 MB Brotli compression before
        // quitting.
        QTest::qWait(300);
        QElapsedTimer quitting;
        quitting.start();
        // Destroying the TransferWork is what quitting does to it; it has to return within 100 ms.
        work.reset();
        QVERIFY2(quitting.elapsed() < 100, qPrintable(QString::number(quitting.elapsed())));
    }

    // The dialog's figure columns follow their figures as they arrive, and
    // at the default width every column is on screen, however long the
    // file names.
    void transferColumnsFitTheirFigures()
    {
        // Deep folders and long names make the name column as wide as possible, to press on the
        // figure columns.
        const QString deep = QStringLiteral("ein/sehr/tief/verschachtelter/ordner/mit/langen/namen/darin/");
        QStringList paths;
        for (int i = 0; i < 3; ++i) {
            paths << f->makeFile(deep + QStringLiteral("eine-recht-lange-datei-fuer-die-spalte-%1.js").arg(i),
                                 0);
            QFile file(paths.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The three files get 100,000, 200,000 and 300,000 bytes of prose.
            file.write(prose(100000 * (i + 1), quint32(95 + i)));
        }
        f->dropPaths(paths);
        f->control<QAction>(QStringLiteral("TransferAction"))->trigger();
        TransferDialog *dialog = TransferDialog::instance();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->complete(), 60000);
        QTableView *table = dialog->table();
        QTRY_VERIFY(table->isVisible());
        // Lets the columns resize to the figures that arrived before their widths are measured.
        QCoreApplication::processEvents();
        // Column 0, the file name, is left out; every figure column from 1 on is checked.
        for (int c = 1; c < table->model()->columnCount(); ++c) {
            // sizeHintForColumn is called through QAbstractItemView, where it is public; it is
            // virtual, so the table's own hint is still returned.
            const int wanted = std::max(static_cast<const QAbstractItemView *>(table)->sizeHintForColumn(c),
                                        table->horizontalHeader()->sectionSizeHint(c));
            QVERIFY2(table->columnWidth(c) >= wanted,
                     qPrintable(
                         QStringLiteral("column %1: %2 < %3").arg(c).arg(table->columnWidth(c)).arg(wanted)));
            // The column's right edge must lie within the viewport, so no horizontal scrolling is
            // needed to see it.
            QVERIFY2(table->columnViewportPosition(c) + table->columnWidth(c) <= table->viewport()->width(),
                     qPrintable(QStringLiteral("column %1 off screen").arg(c)));
        }
    }

    // "Übertragung …": every selected row's sizes in a table a screen
    // reader reads and a user copies.
    void transferDialog()
    {
        makeSite();
        // weg.js is dropped and then deleted before the recalculation, so its row reports "nicht
        // gefunden".
        const QString gone = f->makeFile(QStringLiteral("weg.js"), 100);
        f->dropPaths({site, gone});
        QFile::remove(gone);
        f->click(BtnRecalculate);
        QAction *action = f->control<QAction>(QStringLiteral("TransferAction"));
        QCOMPARE(action->text(), QStringLiteral("Ü&bertragung …"));
        action->trigger();
        TransferDialog *dialog = TransferDialog::instance();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Übertragung"));
        QTableView *table = dialog->table();
        QAbstractItemModel *rows = table->model();
        // One dialog row per row of the main window's list, plus the sum row.
        QCOMPARE(rows->rowCount(), f->model()->rowCount() + 1);

        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(table);
        QCOMPARE(accessible->role(), QAccessible::Table);
        QCOMPARE(accessible->text(QAccessible::Name),
                 QStringLiteral("Übertragungsgrößen der ausgewählten Dateien"));
        QAccessibleTableInterface *cells = accessible->tableInterface();
        QCOMPARE(cells->columnCount(), 6);
        QStringList headers;
        for (int c = 0; c < 6; ++c)
            headers.append(cells->columnDescription(c));
        QCOMPARE(headers,
                 QStringList({"Dateiname", "Größe", "gzip", "Brotli", "zstd", "Server komprimiert"}));
        const int htmlRow = f->rowOf(QDir(site).filePath("index.html"));
        // Only while the work is still running: the Brotli cell of the page tells a screen reader
        // that it is being computed.
        if (!dialog->complete())
            QCOMPARE(cells->cellAt(htmlRow, 3)->text(QAccessible::Name), QStringLiteral("wird ausgerechnet"));

        QTRY_VERIFY_WITH_TIMEOUT(dialog->complete(), 60000);
        QVERIFY(!dialog->progressBar()->isVisibleTo(dialog));
        // Returns columns 1 to 5 of the named file's row, leaving out the name.
        const auto row = [&](const QString &name) {
            QStringList texts;
            const int r = f->rowOf(QDir::toNativeSeparators(QDir(site).filePath(name)));
            for (int c = 0; c < 6; ++c)
                texts.append(rows->index(r, c).data().toString());
            return texts.mid(1);
        };
        QCOMPARE(row("index.html"),
                 QStringList({bytesText(html.size()), bytesText(gzipReference(html)),
                              bytesText(brotliReference(html)), bytesText(zstdReference(html)), "ja"}));
        const QString pngSize = bytesText(png.size());
        QCOMPARE(row("bilder/logo.png"),
                 QStringList({pngSize, pngSize, pngSize, pngSize, "nein, schon komprimiert"}));
        const QString noiseSize = bytesText(noise.size());
        QCOMPARE(row("zufall.js"), QStringList({noiseSize, noiseSize, noiseSize, noiseSize, "ja"}));
        QCOMPARE(row("leer.css"), QStringList({"0 Byte", "0 Byte", "0 Byte", "0 Byte", "ja"}));
        // The folder has no encoded sizes of its own, shown as "–", and is marked "Ordner".
        QCOMPARE(row("bilder"), QStringList({"0 Byte", "–", "–", "–", "Ordner"}));
        QCOMPARE(rows->index(f->rowOf(gone), 1).data().toString(), QStringLiteral("nicht gefunden"));
        QCOMPARE(rows->index(rows->rowCount() - 1, 0).data().toString(), QStringLiteral("Summe (6 Dateien)"));

        // Ctrl+C: a header and every row, the sizes also in whole bytes.
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        table->setFocus();
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
        // The copied text ends with a newline, so the split leaves one empty element at the end.
        QCOMPARE(lines.takeLast(), QString());
        // The header line plus one line per dialog row, the sum row included.
        QCOMPARE(lines.size(), rows->rowCount() + 1);
        // The six visible columns, followed by the raw size and the three encoded sizes in whole
        // bytes.
        QCOMPARE(lines.first().split('\t'),
                 QStringList({"Dateiname", "Größe", "gzip", "Brotli", "zstd", "Server komprimiert", "Bytes",
                              "gzip (Bytes)", "Brotli (Bytes)", "zstd (Bytes)"}));
        // The header line shifts every data line by one, hence htmlRow + 1.
        const QStringList htmlLine = lines.at(htmlRow + 1).split('\t');
        QCOMPARE(htmlLine.first(), QDir::toNativeSeparators(QDir(site).filePath("index.html")));
        QCOMPARE(htmlLine.mid(6),
                 QStringList({QString::number(html.size()), QString::number(gzipReference(html)),
                              QString::number(brotliReference(html)), QString::number(zstdReference(html))}));
        const QStringList sum = lines.last().split('\t');
        // Column 7 is gzip in whole bytes. The sum adds the page's gzip size to the picture's and
        // the script's own sizes; the empty file adds 0.
        QCOMPARE(sum.value(7).toLongLong(), gzipReference(html) + png.size() + noise.size());

        // Only the rows marked in the table, when some are.
        table->selectRow(htmlRow);
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(1).split('\t'), htmlLine);

        // Tab goes from the table to the buttons.
        table->setFocus();
        // Tab leaves the table for the buttons instead of moving between cells.
        QTest::keyClick(table, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog->copyButton());
    }

    void transferNeedsASelection()
    {
        // The dropped file starts selected, so the first pass checks the menu with a selection and
        // the second after selecting none.
        f->dropPaths({f->makeFile(QStringLiteral("a.html"), 100)});
        QAction *action = f->control<QAction>(QStringLiteral("TransferAction"));
        for (const bool selected : {true, false}) {
            if (!selected)
                f->click(BtnSelectNone);
            // The menu runs its own event loop; the poll lives as long as that.
            bool listed = false;
            // The context menu runs its own event loop, so this 10 ms timer finds the popup, notes
            // whether the action is listed and closes it, which lets sendEvent return.
            QTimer poll;
            poll.setInterval(10);
            connect(&poll, &QTimer::timeout, [&]() {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                poll.stop();
                listed = menu->actions().contains(action);
                menu->close();
            });
            poll.start();
            // A keyboard context-menu event, as the menu key sends it, on the main window's list.
            QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
            QApplication::sendEvent(f->liste(), &menuKey);
            QVERIFY(listed);
            // The action is always listed, but is enabled only while files are selected.
            QCOMPARE(action->isEnabled(), selected);
        }
    }
};

// QTEST_MAIN creates the application object the widgets need and runs every private slot as a
// test.
QTEST_MAIN(TestTransferWire)
#include "tst_transferwire.moc"
