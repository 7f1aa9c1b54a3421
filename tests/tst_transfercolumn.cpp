#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>

#include "mainwindowfixture.h"
#include "model/figures/format.h"
#include "model/wire/transfersizequeue.h"
#include "services/settings.h"
#include "transferfixtures.h"
#include "ui/compare/profilecomparison.h"
#include "ui/main/transferwork.h"

Q_DECLARE_METATYPE(ContentEncoding)

namespace {

constexpr int kColumn = FileListModel::kExtraColumn;

QString bytesText(int64_t bytes)
{
    return FormatBytes(double(bytes), 1, 0);
}

} // namespace

// The main list's optional column "Übertragen": hidden until a user shows
// it from the header, remembered, filled in by the workers, sortable, and
// the list's own columns as they were whether it shows or not.
class TestTransferColumn : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindowFixture> f;
    QByteArray html, png, noise;
    QString site;

    // A page that compresses, a picture and a script where compressing
    // saves nothing, an empty file and a folder.
    void makeSite()
    {
        html = page(400);
        png = pngBytes();
        noise = randomBytes(6000, 11);
        site = f->makeFolder(QStringLiteral("seite"));
        f->makeFolder(QStringLiteral("seite/bilder"));
        write(QStringLiteral("index.html"), html);
        write(QStringLiteral("bilder/logo.png"), png);
        write(QStringLiteral("zufall.js"), noise);
        write(QStringLiteral("leer.css"), QByteArray());
    }
    void write(const QString &name, const QByteArray &data) const
    {
        QFile file(QDir(site).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(data), data.size());
    }
    QString pathOf(const QString &name) const { return QDir::toNativeSeparators(QDir(site).filePath(name)); }
    // What the list shows in the column for the row of `name`.
    QString shown(const QString &name) const
    {
        const int row = f->rowOf(pathOf(name));
        return f->model()->data(f->model()->index(row, kColumn)).toString();
    }
    QAction *action() const { return f->control<QAction>(QStringLiteral("TransferColumnAction")); }
    QAccessibleTableInterface *table() const
    {
        return QAccessible::queryAccessibleInterface(f->liste())->tableInterface();
    }
    // The list's own columns as the header lays them out, and every row's texts.
    QStringList layout() const
    {
        QHeaderView *header = f->liste()->header();
        QStringList parts;
        for (int c = 0; c < ColumnCount; ++c)
            parts << QStringLiteral("%1:%2@%3%4")
                         .arg(c)
                         .arg(header->sectionSize(c))
                         .arg(header->sectionViewportPosition(c))
                         .arg(header->isSectionHidden(c) ? QStringLiteral("h") : QString());
        for (int r = 0; r < f->model()->rowCount(); ++r)
            parts << f->rowTexts(r).join(QLatin1Char('|'));
        return parts;
    }

private Q_SLOTS:
    void initTestCase() { QAccessible::setActive(true); }
    void init() { f = std::make_unique<MainWindowFixture>(); }
    void cleanup()
    {
        delete ProfileComparison::instance();
        f.reset();
    }

    void hiddenUntilShownAndRemembered()
    {
        f->start();
        makeSite();
        f->dropPaths({site});
        QHeaderView *header = f->liste()->header();
        QVERIFY(header->isSectionHidden(kColumn));
        QCOMPARE(header->contextMenuPolicy(), Qt::ActionsContextMenu);
        QVERIFY(header->actions().contains(action()));
        QCOMPARE(action()->text(), QStringLiteral("Übertragen"));
        QVERIFY(action()->isCheckable() && !action()->isChecked());
        QCOMPARE(table()->columnCount(), 4);
        QCOMPARE(f->settings.stored(QStringLiteral("SpalteUebertragen")), QString()); // nothing written
        const QStringList before = layout();
        std::vector<int> sizes;
        for (int c = ColName; c <= ColTime; ++c)
            sizes.push_back(header->sectionSize(c));

        action()->trigger();
        QVERIFY(!header->isSectionHidden(kColumn));
        QCOMPARE(f->settings.stored(QStringLiteral("SpalteUebertragen")), QStringLiteral("1"));
        // Between the figures and the spacer, the figures where they were.
        QCOMPARE(header->visualIndex(kColumn), header->visualIndex(ColTime) + 1);
        QCOMPARE(header->sectionViewportPosition(kColumn),
                 header->sectionViewportPosition(ColTime) + header->sectionSize(ColTime));
        QVERIFY(header->sectionSize(kColumn)
                > f->liste()->fontMetrics().horizontalAdvance(QStringLiteral("≈ 1023,9 KB")));
        // The path column makes room for it: the window keeps its size,
        // and nothing needs a scroll bar.
        QVERIFY(header->sectionSize(ColName) <= sizes[0]);
        for (int c = ColSize; c <= ColTime; ++c)
            QCOMPARE(header->sectionSize(c), sizes[size_t(c)]);
        QTRY_COMPARE(header->length(), f->liste()->viewport()->width());
        QVERIFY(!f->liste()->horizontalScrollBar()->isVisible());
        // Screen readers see a fifth column with its header.
        QCOMPARE(table()->columnCount(), 5);
        QCOMPARE(table()->columnDescription(4), QStringLiteral("Übertragen"));
        const int row = f->rowOf(pathOf(QStringLiteral("bilder/logo.png")));
        QCOMPARE(table()->cellAt(row, 4)->text(QAccessible::Name), bytesText(png.size()));
        QCOMPARE(table()->cellAt(row, 1)->text(QAccessible::Name), bytesText(png.size()));

        // The header takes no focus: Ctrl+U in the list hides and shows it too.
        QCOMPARE(action()->shortcut(), QKeySequence(QStringLiteral("Ctrl+U")));
        f->liste()->setFocus();
        QTest::keyClick(f->liste(), Qt::Key_U, Qt::ControlModifier);
        QVERIFY(header->isSectionHidden(kColumn));
        QTest::keyClick(f->liste(), Qt::Key_U, Qt::ControlModifier);
        QVERIFY(!header->isSectionHidden(kColumn));

        // A new start shows it again; hidden, all is as it was.
        f->form.reset();
        f->start();
        f->dropPaths({site});
        QVERIFY(action()->isChecked());
        QVERIFY(!f->liste()->header()->isSectionHidden(kColumn));
        action()->trigger();
        QVERIFY(f->liste()->header()->isSectionHidden(kColumn));
        QCOMPARE(f->settings.stored(QStringLiteral("SpalteUebertragen")), QStringLiteral("0"));
        QCOMPARE(table()->columnCount(), 4);
        QCOMPARE(layout(), before);
    }

    // "…" while the workers have a file, then the figure the comparison
    // window and the transfer dialog give for it.
    void showsWorkThenTheFigure_data()
    {
        QTest::addColumn<ContentEncoding>("encoding");
        QTest::newRow("unkomprimiert") << ContentEncoding::Raw;
        QTest::newRow("gzip") << ContentEncoding::Gzip;
        QTest::newRow("Brotli") << ContentEncoding::Brotli;
        QTest::newRow("zstd") << ContentEncoding::Zstd;
    }
    void showsWorkThenTheFigure()
    {
        QFETCH(ContentEncoding, encoding);
        SaveProgSetting(QStringLiteral("VergleichKodierung"), int(EncodingIndex(encoding)));
        SaveProgSetting(QStringLiteral("SpalteUebertragen"), 1);
        f->start();
        makeSite();
        TransferWork &work = f->form->transferWork();
        work.queue().pause(); // the first look finds nothing worked out
        f->dropPaths({site});
        const bool compressed = encoding != ContentEncoding::Raw;
        QCOMPARE(shown(QStringLiteral("index.html")),
                 compressed ? QStringLiteral("…") : bytesText(html.size()));
        QCOMPARE(shown(QStringLiteral("leer.css")), QStringLiteral("0 Byte"));
        work.queue().resume();

        QTRY_COMPARE_WITH_TIMEOUT(shown(QStringLiteral("index.html")), bytesText(reference(encoding, html)),
                                  60000);
        QTRY_COMPARE_WITH_TIMEOUT(shown(QStringLiteral("zufall.js")), bytesText(noise.size()), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(shown(QStringLiteral("bilder/logo.png")), bytesText(png.size()), 60000);
        if (compressed) // a folder is no request, once a worker has seen it is one
            QTRY_COMPARE_WITH_TIMEOUT(shown(QStringLiteral("bilder")), QStringLiteral("–"), 60000);
    }

    // The list orders by the bytes sent, both ways; rows with no request
    // come before those with a figure.
    void sortsByIt()
    {
        SaveProgSetting(QStringLiteral("VergleichKodierung"), int(EncodingIndex(ContentEncoding::Gzip)));
        SaveProgSetting(QStringLiteral("SpalteUebertragen"), 1);
        f->start();
        makeSite();
        f->dropPaths({site});
        QTRY_COMPARE_WITH_TIMEOUT(shown(QStringLiteral("index.html")), bytesText(gzipReference(html)), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(shown(QStringLiteral("bilder")), QStringLiteral("–"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(shown(QStringLiteral("zufall.js")), bytesText(noise.size()), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(shown(QStringLiteral("bilder/logo.png")), bytesText(png.size()), 60000);
        // The folder first (no request), then by the bytes sent.
        std::vector<std::pair<int64_t, QString>> sent{
            {-1, pathOf(QStringLiteral("bilder"))},
            {0, pathOf(QStringLiteral("leer.css"))},
            {gzipReference(html), pathOf(QStringLiteral("index.html"))},
            {png.size(), pathOf(QStringLiteral("bilder/logo.png"))},
            {noise.size(), pathOf(QStringLiteral("zufall.js"))}};
        std::sort(sent.begin(), sent.end());
        QStringList ascending;
        for (const auto &[bytes, path] : sent)
            ascending << path;
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        f->form->ListeColumnClick(kColumn + 1);
        QCOMPARE(f->rowPaths(), ascending);
        f->form->ListeColumnClick(kColumn + 1);
        QCOMPARE(f->rowPaths(), descending);
        // The list's own columns sort as before (keeping the direction).
        f->form->ListeColumnClick(kHeaderSize);
        QCOMPARE(f->model()->list().sort().keyColumn, int(ColLengthKey));
        QCOMPARE(f->rowPaths().last(), pathOf(QStringLiteral("bilder")));
    }

    // Another encoding chosen in the comparison: the column follows it.
    void followsTheComparisonsChoice()
    {
        SaveProgSetting(QStringLiteral("SpalteUebertragen"), 1);
        f->start();
        makeSite();
        f->dropPaths({site});
        QCOMPARE(shown(QStringLiteral("index.html")), bytesText(html.size()));
        f->form->ShowProfileComparison();
        QComboBox *encodings = ProfileComparison::instance()->encodingBox();
        encodings->setCurrentIndex(encodings->findData(EncodingIndex(ContentEncoding::Brotli)));
        QTRY_COMPARE_WITH_TIMEOUT(shown(QStringLiteral("index.html")), bytesText(brotliReference(html)),
                                  60000);
        // Closed, the comparison leaves the column its workers.
        delete ProfileComparison::instance();
        encodings = nullptr;
        write(QStringLiteral("neu.html"), html + html);
        f->dropPaths({pathOf(QStringLiteral("neu.html"))});
        QTRY_COMPARE_WITH_TIMEOUT(shown(QStringLiteral("neu.html")), bytesText(brotliReference(html + html)),
                                  60000);
    }

    // app.js beside app.js.br: the server sends the sibling for app.js,
    // and the sibling is no request of its own.
    void precompressedSiblings()
    {
        SaveProgSetting(QStringLiteral("VergleichKodierung"), int(EncodingIndex(ContentEncoding::Brotli)));
        SaveProgSetting(QStringLiteral("SpalteUebertragen"), 1);
        f->start();
        site = f->makeFolder(QStringLiteral("dist"));
        const QByteArray script = prose(20000, 3);
        write(QStringLiteral("app.js"), script);
        write(QStringLiteral("app.js.br"), randomBytes(1234, 5));
        write(QStringLiteral("app.js.gz"), randomBytes(2345, 6));
        write(QStringLiteral("alone.css.gz"), randomBytes(345, 7));
        f->dropPaths({site});
        QCOMPARE(shown(QStringLiteral("app.js")), bytesText(1234));
        QCOMPARE(shown(QStringLiteral("app.js.br")), QStringLiteral("–"));
        QCOMPARE(shown(QStringLiteral("app.js.gz")), QStringLiteral("–"));
        QTRY_COMPARE_WITH_TIMEOUT(shown(QStringLiteral("alone.css.gz")), bytesText(345), 60000);
    }
};

QTEST_MAIN(TestTransferColumn)
#include "tst_transfercolumn.moc"
