/*
 * Drives the main window through MainWindowFixture to open the page view for the fixture site's
 * index.html, then reads the view's widgets by object name: the request tree, the totals tree and
 * the summary label. sizesFillIn pauses the fixture's transfer queue so the first reading shows
 * placeholders, then resumes it and checks the filled-in sizes and the total against TotalPage,
 * computed over the same cache the workers filled. timedAtTheComparisonsProfile checks which
 * connection profile the summary's load time names, with the comparison closed or with a chart bar
 * chosen by key presses. Each test gets a fresh fixture from init, and cleanup deletes the
 * comparison's instance before the fixture goes.
 */
#include <QLabel>
#include <QTreeWidget>

#include "mainwindowfixture.h"
#include "model/figures/format.h"
#include "model/page/pagetotals.h"
#include "model/wire/transfersizequeue.h"
#include "services/settings.h"
#include "transferfixtures.h"
#include "ui/compare/profilechart.h"
#include "ui/compare/profilecomparison.h"
#include "ui/page/pageview.h"

// The page view in the window: its sizes over the wire fill in as the
// workers find them, and its time is for the connection the comparison
// stands on.
class TestPageView : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindowFixture> f;
    const QString site = QDir::toNativeSeparators(QStringLiteral(LADOGRAF_PAGE_FIXTURE "/site"));

    // Returns null when the fixture lists no row for index.html or when the view has not finished
    // reading within 20 s, so the caller's QVERIFY(view) fails instead of reading a half-filled
    // view.
    PageView *openPage()
    {
        const int row = f->rowOf(site + QStringLiteral("/index.html"));
        if (row < 0)
            return nullptr;
        f->form->showPage(row);
        auto *view = f->form->findChild<PageView *>(QStringLiteral("PageView"));
        // If no child is named "PageView", view is null and is returned at once without waiting.
        if (view && !QTest::qWaitFor([&]() { return view->isRead(); }, 20000))
            return nullptr;
        return view;
    }
    // The sizes over the wire the tree shows, by path.
    static QMap<QString, QString> sentTexts(const PageView *view)
    {
        QMap<QString, QString> texts;
        const auto *tree = view->findChild<QTreeWidget *>(QStringLiteral("PageRequests"));
        // The iterator needs a non-const tree, hence the const_cast; it visits items at every
        // depth, not just the top level.
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it) {
            // Rows with an empty column 2 are skipped; each kept row maps its column 0 text to its
            // column 3 text.
            if (!(*it)->text(2).isEmpty()) // a file of the site
                texts.insert((*it)->text(0), (*it)->text(3));
        }
        return texts;
    }
    static QString summary(const PageView *view)
    {
        return view->findChild<QLabel *>(QStringLiteral("PageSummary"))->text();
    }
    static QString sentTotal(const PageView *view)
    {
        const auto *totals = view->findChild<QTreeWidget *>(QStringLiteral("PageTotals"));
        // findItems without Qt::MatchRecursive searches only top-level rows in column 0; when no
        // "Gesamt" row exists yet, the empty result lets QTRY_COMPARE keep retrying.
        const QList<QTreeWidgetItem *> all = totals->findItems(QStringLiteral("Gesamt"), Qt::MatchExactly);
        return all.isEmpty() ? QString() : all.first()->text(4);
    }

private Q_SLOTS:
    void init() { f = std::make_unique<MainWindowFixture>(); }
    void cleanup()
    {
        // The comparison lives on as the instance() object after a test opens it; deleting it
        // keeps the next row, such as "closed", from finding it still open.
        delete ProfileComparison::instance();
        f.reset();
    }

    // Under gzip the files not worked out show "…", then what the workers
    // found; the totals and the summary follow.
    void sizesFillIn()
    {
        // The encoding is saved before f->start(), so the window already has it when it starts.
        SaveProgSetting(QStringLiteral("VergleichKodierung"), int(EncodingIndex(ContentEncoding::Gzip)));
        f->start();
        // The queue is paused before the site is dropped, so no file's size is ready when the view
        // first reads.
        TransferSizeQueue &queue = f->form->transferWork().queue();
        queue.pause(); // the first look finds nothing worked out
        f->dropPaths({site});
        PageView *view = openPage();
        QVERIFY(view);
        QCOMPARE(sentTexts(view).value(QStringLiteral("index.html")), QStringLiteral("…"));
        const QString before = summary(view);
        queue.resume();

        QFile page(site + QStringLiteral("/index.html"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        // The expected cell text is the reference gzip size of the file's bytes on disk, passed
        // through FormatBytes.
        const QString indexSent = FormatBytes(double(gzipReference(page.readAll())), 1, 0);
        QTRY_COMPARE_WITH_TIMEOUT(sentTexts(view).value(QStringLiteral("index.html")), indexSent, 60000);
        // Waits until every row has left the "…" placeholder, not just index.html.
        QTRY_VERIFY_WITH_TIMEOUT(!sentTexts(view).values().contains(QStringLiteral("…")), 60000);
        const Result<PageAnalysis> analysis
            = AnalysePage((site + QStringLiteral("/index.html")).toStdString());
        QVERIFY(analysis.ok());
        // The totals are worked out again from the window's own cache, so the view's total is
        // checked against the model; complete() must hold first, or the expected text would not be
        // final.
        const PageTotals totals
            = TotalPage(*analysis, &f->form->transferWork().cache(), ContentEncoding::Gzip);
        QVERIFY(totals.all.complete());
        const QString total = WireBytesText(totals.all.sentBytes, totals.all.estimated);
        QTRY_COMPARE(sentTotal(view), total);
        QTRY_VERIFY(summary(view).contains(QStringLiteral(", übertragen ") + total + QStringLiteral(". ")));
        // The summary must differ from the one read while the queue was paused.
        QVERIFY(summary(view) != before);
    }

    // Over today's connections the time is for the bar the comparison
    // stands on, and for "Langsames 4G" (the report's) while it is closed.
    void timedAtTheComparisonsProfile_data()
    {
        QTest::addColumn<bool>("comparisonOpen");
        QTest::addColumn<int>("bar");
        QTest::addColumn<QString>("profile");
        QTest::newRow("closed") << false << 0 << QStringLiteral("Langsames 4G");
        QTest::newRow("LTE") << true << 5 << QStringLiteral("LTE");
        QTest::newRow("3G") << true << 1 << QStringLiteral("3G");
    }
    void timedAtTheComparisonsProfile()
    {
        QFETCH(bool, comparisonOpen);
        QFETCH(int, bar);
        QFETCH(QString, profile);
        SaveProgSetting(QStringLiteral("VergleichUmlaufzeiten"), 1);
        SaveProgSetting(QStringLiteral("VergleichProfile"), 1);
        f->start();
        f->dropPaths({site});
        if (comparisonOpen) {
            f->form->ShowProfileComparison();
            ProfileComparison *comparison = ProfileComparison::instance();
            QVERIFY(comparison);
            ProfileChart *chart = comparison->chart();
            chart->setFocus();
            // Home, then bar − 1 presses of Down: for the LTE row, 4 presses must end on bar 5,
            // which the QCOMPARE below checks.
            QTest::keyClick(chart, Qt::Key_Home);
            for (int b = 1; b < bar; ++b)
                QTest::keyClick(chart, Qt::Key_Down);
            QCOMPARE(chart->highlightedProfile(), bar);
        }
        // The page is opened only after the bar is chosen, so the summary is worked out for that
        // profile.
        PageView *view = openPage();
        QVERIFY(view);
        QVERIFY2(summary(view).contains(QStringLiteral(". Ladezeit bei ") + profile + QStringLiteral(": ")),
                 qPrintable(summary(view)));
    }
};

QTEST_MAIN(TestPageView)
#include "tst_pageview.moc"
