#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <numeric>
#include <random>

#include "model/figures/format.h"
#include "model/list/filelist.h"
#include "model/list/rowsort.h"
#include "model/list/rowstore.h"

// The list model without a window: its row store, its use of the selection
// and the recalculation, and its behaviour as a Qt item list.
class TestFileList : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    static constexpr float kWorkedRate = 4764.375f; // profile 4 at 90 %

    std::string make(const QString &relative, qint64 size, const QDateTime &modified = QDateTime())
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
            return std::string();
        if (modified.isValid())
            f.setFileTime(modified, QFileDevice::FileModificationTime);
        return QFile::encodeName(path).toStdString();
    }
    // As a click on the column's header sorts.
    static void sortBy(FileList &list, int column, Qt::SortOrder order = Qt::AscendingOrder)
    {
        list.setSort(
            {.on = true, .keyColumn = SortKeyOfColumn(column), .descending = order == Qt::DescendingOrder});
    }
    static QStringList paths(const FileList &m)
    {
        QStringList list;
        for (int r = 0; r < m.size(); ++r)
            list.append(QFileInfo(m.path(r)).fileName());
        return list;
    }

private Q_SLOTS:
    void asAList()
    {
        FileList list;
        const std::string a = make("t/a.txt", 300), b = make("t/b.txt", 100), c = make("t/c.txt", 200);
        QVERIFY(list.addRow(c));
        QVERIFY(list.addRow(a));
        QCOMPARE(list.size(), 2); // every row stored counts, no view needed
        QVERIFY(list.addRow(b));
        QVERIFY(!list.addRow(a)); // already listed
        const PassTotals totals = list.recalculate(kWorkedRate);
        QCOMPARE(totals.rows, 3);
        QCOMPARE(totals.selected, 3); // new rows are selected
        QCOMPARE(totals.size, 600.0f);
        QCOMPARE(paths(list), QStringList({"b.txt", "a.txt", "c.txt"})); // newest on top

        // Choosing a key without switching sorting on orders nothing yet.
        list.setSort({.on = false, .keyColumn = ColLengthKey});
        QCOMPARE(paths(list), QStringList({"b.txt", "a.txt", "c.txt"}));
        list.setSort({.on = true, .keyColumn = ColLengthKey});
        QCOMPARE(paths(list), QStringList({"b.txt", "c.txt", "a.txt"}));
        sortBy(list, ColName, Qt::DescendingOrder);
        QCOMPARE(list.sort().keyColumn, int(ColName));
        QCOMPARE(paths(list), QStringList({"c.txt", "b.txt", "a.txt"}));

        list.setSelected(1, false);
        list.removeSelected();
        QCOMPARE(paths(list), QStringList({"b.txt"}));
        QVERIFY(list.containsPath(b));
        QVERIFY(!list.containsPath(a));
        QVERIFY(list.addRow(a)); // removed rows may come back
        list.clear();
        QCOMPARE(list.size(), 0);
        QVERIFY(!list.containsPath(b));
    }

    void workedRow()
    {
        FileList list;
        const std::string page = make("seite.htm", 100000, QDateTime(QDate(2002, 3, 5), QTime(14, 7, 9)));
        list.addRow(page);
        QCOMPARE(list.text(0, ColSize), QString()); // unmeasured rows show no figures
        const PassTotals totals = list.recalculate(kWorkedRate);
        QStringList texts;
        for (int c = ColSize; c < ColumnCount; ++c)
            texts << list.text(0, c);
        QCOMPARE(texts, QStringList({"97,7 KB", "05.03.2002 14:07:09", "0:00:21", "", "20020305140709",
                                     "000186A0", "000000D2"}));
        QCOMPARE(CountText(totals.rows, totals.selected), QStringLiteral("1 Datei, davon 1 ausgewählt"));
        QCOMPARE(TotalText(totals.seconds, totals.size), QStringLiteral("0:00:21 für 97,7 KB"));
        QCOMPARE(ColumnHeader(ColTimeKey), QStringLiteral("---hiddenladezeit---"));
    }

    void summaryTexts_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << 0 << "0 Dateien, davon 0 ausgewählt";
        QTest::newRow("one") << 1 << 0 << "1 Datei, davon 0 ausgewählt";
        QTest::newRow("several") << 3 << 2 << "3 Dateien, davon 2 ausgewählt";
    }
    void summaryTexts()
    {
        QFETCH(int, rows);
        QFETCH(int, selected);
        QFETCH(QString, text);
        QCOMPARE(CountText(rows, selected), text);
        QCOMPARE(TotalText(0.0f, 1234.0f), QStringLiteral("( keine Auswahl )")); // the time decides
    }

    void totalsAtEveryProfile()
    {
        FileList list;
        list.addRow(make("p/seite.htm", 100000));
        list.addRow(make("p/bild.png", 1048576));
        list.setSelected(0, false); // only the page counts
        const PassTotals pass = list.recalculate(EffectiveRate(4, 90));
        const std::array<float, kRateMax + 1> totals = list.totalSecondsByProfile(90);
        QCOMPARE(totals[4], pass.seconds);
        QCOMPARE(FormatDuration(totals[4]), QStringLiteral("0:00:21"));
        QCOMPARE(FormatDuration(totals[1]), QStringLiteral("0:01:11"));  // 100000 / 1417.5
        QCOMPARE(FormatDuration(totals[11]), QStringLiteral("0:00:01")); // 100000 / 86400
        QCOMPARE(list.recalculate(EffectiveRate(11, 90)).seconds, totals[11]);
        QCOMPARE(totals[0], 0.0f); // no profile 0
    }

    void totalsFollowTheListOrder()
    {
        // Single-precision sums depend on their order: one large file and
        // many small ones whose times each round up against the large one.
        FileList list;
        list.addRow(make("o/gross.bin", qint64(1) << 28)); // 56342,7 s: steps of 1/256 s
        for (int i = 0; i < 100; ++i)
            list.addRow(make(QStringLiteral("o/klein%1.txt").arg(i), 10)); // 0,0021 s each
        list.recalculate(kWorkedRate);
        sortBy(list, ColSize, Qt::AscendingOrder);
        const PassTotals smallFirst = list.totals();
        sortBy(list, ColSize, Qt::DescendingOrder);
        const PassTotals largeFirst = list.totals();
        QVERIFY(smallFirst.seconds != largeFirst.seconds);

        // After a sort, the totals are those of a pass in the new order.
        const PassTotals pass = list.recalculate(kWorkedRate);
        QVERIFY(pass.seconds == largeFirst.seconds);
        QVERIFY(pass.size == largeFirst.size);
        QCOMPARE(largeFirst.rows, 101);
        QCOMPARE(largeFirst.selected, 101);
        QVERIFY(!largeFirst.factsChanged);
        list.setSelected(0, false);
        QCOMPARE(list.totals().selected, 100);
    }

    void sumsAtAllProfilesMatchEachAlone_data()
    {
        QTest::addColumn<int>("availability");
        for (int percent : {10, 37, 90, 100})
            QTest::newRow(qPrintable(QStringLiteral("%1 %").arg(percent))) << percent;
    }
    void sumsAtAllProfilesMatchEachAlone()
    {
        // Many rows of sizes from a byte to gigabytes, some missing, some not
        // measured, a third unselected, in a shuffled list order: any change
        // of order or precision in the sums shows in the last bits.
        QFETCH(int, availability);
        RowStore rows(PathIdentity::Exact);
        RowSelection selection;
        std::mt19937_64 random(20261213);
        const int count = 50000;
        for (int i = 0; i < count; ++i) {
            QVERIFY(rows.addAtTop("/t/" + std::to_string(i)));
            selection.insertTop(random() % 3 != 0);
            RowFacts &facts = rows.facts(uint32_t(i));
            const uint64_t pick = random();
            facts.length = int64_t(pick % 4 == 0 ? pick % 5000000000 : pick % 200000);
            facts.modified = pick % 50 == 0   ? RowFacts::kMissing
                             : pick % 77 == 0 ? RowFacts::kUnmeasured
                                              : int64_t(pick % 2000000000);
        }
        std::vector<uint32_t> order(count);
        for (int i = 0; i < count; ++i)
            order[size_t(i)] = uint32_t(i);
        std::shuffle(order.begin(), order.end(), random);
        rows.reorder(order);
        selection.reorder(order);

        const std::array<float, kRateMax + 1> totals
            = Recalculation::totalSecondsByProfile(rows, selection, availability);
        for (int p = kRateMin; p <= kRateMax; ++p) {
            const float one = Recalculation::totalSeconds(rows, selection, EffectiveRate(p, availability));
            QVERIFY(one > 0.0f);
            QCOMPARE(std::bit_cast<uint32_t>(totals[size_t(p)]), std::bit_cast<uint32_t>(one));
        }
        QCOMPARE(totals[0], 0.0f);
    }

    void theRateChangesTimesNotSizes()
    {
        FileList list;
        list.addRow(make("r/bild.jpg", 100000));
        list.recalculate(kWorkedRate);
        QCOMPARE(list.text(0, ColTime), QStringLiteral("0:00:21"));
        list.recalculate(5293.75f); // 100 %
        QCOMPARE(list.text(0, ColTime), QStringLiteral("0:00:19"));
        QCOMPARE(list.text(0, ColTimeKey), QStringLiteral("000000BD"));
        QCOMPARE(list.text(0, ColSize), QStringLiteral("97,7 KB"));
    }

    void sortingByTimeFollowsTheRate()
    {
        // Two files whose times differ only at another rate: equal keys keep their order.
        FileList list;
        list.addRow(make("s/a", 1000));
        list.addRow(make("s/b", 1001));
        sortBy(list, ColTime);
        list.recalculate(96000.0f); // both take 0 tenths: the order stays
        QCOMPARE(paths(list), QStringList({"b", "a"}));
        list.recalculate(157.5f); // 6,349 s and 6,356 s: 63 and 64 tenths
        QCOMPARE(paths(list), QStringList({"a", "b"}));
    }

    void theFastPathOrderIsTheComparisonsOrder()
    {
        // Names in mixed case and beyond ASCII, sharing long prefixes, of
        // lengths around the eight-byte steps of the sort, with letters that
        // fold to ASCII (Kelvin sign, long s), a character outside the basic
        // plane and bytes that are not UTF-8: the sort must order them as the
        // comparison of decoded texts does (without case, with case, bytes).
        const std::vector<QByteArray> parts = {"a",
                                               "A",
                                               "b",
                                               "B",
                                               "z",
                                               "Z",
                                               "_",
                                               "-",
                                               ".",
                                               "0",
                                               "9",
                                               "ä",
                                               "Ä",
                                               "ö",
                                               "Ö",
                                               "ü",
                                               "ß",
                                               "ẞ",
                                               "é",
                                               "É",
                                               "\xE2\x84\xAA" /* Kelvin sign */,
                                               "k",
                                               "K",
                                               "\xC5\xBF" /* long s */,
                                               "s",
                                               "S",
                                               "\xF0\x9F\x98\x80" /* outside the BMP */,
                                               "\xEF\xBF\xBD",
                                               "\xE9",
                                               "\xE8",
                                               "/",
                                               "seite",
                                               "Seite",
                                               "bild",
                                               "BILD",
                                               "abcdefgh",
                                               "ABCDEFGH",
                                               "abcdefghi",
                                               "abcdefg"};
        // A small list, and one large enough that two threads share the sort.
        for (const int count : {3000, 60000}) {
            std::vector<std::string> paths;
            uint32_t seed = 7;
            auto next = [&]() { return seed = seed * 1103515245u + 12345u; };
            for (int i = 0; i < count; ++i) {
                std::string path = "/gemeinsamer/langer/Pfad/";
                const int pieces = 1 + int(next() >> 16) % 4;
                for (int k = 0; k < pieces; ++k)
                    path += parts[(next() >> 8) % parts.size()].toStdString();
                paths.push_back(path);
            }
            RowStore rows(PathIdentity::Exact);
            for (const std::string &p : paths)
                rows.addAtTop(p);
            const int n = rows.size();
            QVERIFY(n > count / 3);
            std::vector<uint32_t> expected(static_cast<size_t>(n));
            std::iota(expected.begin(), expected.end(), 0u);
            std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
                return ComparePathsForSort(rows.path(rows.idAt(int(a))), rows.path(rows.idAt(int(b)))) < 0;
            });
            QCOMPARE(SortedOrder(rows, ColName, false, 1.0f), expected);
            std::reverse(expected.begin(), expected.end());
            QCOMPARE(SortedOrder(rows, ColName, true, 1.0f), expected);
        }
        // And the comparison itself: without case first, then with case.
        QVERIFY(ComparePathsForSort("/a/README", "/a/readme") < 0);
        QVERIFY(ComparePathsForSort("/a/readme", "/a/Seite") < 0);
        QVERIFY(ComparePathsForSort("/a/Äpfel", "/a/äpfel") < 0);
        QVERIFY(ComparePathsForSort("/a/äpfel", "/a/Birne") > 0); // "ä" sorts after the ASCII letters
    }

    void rowsTakeAWalksPathsWithoutCopies()
    {
        RowStore rows(PathIdentity::Exact);
        QVERIFY(rows.addAtTop("/vorher"));
        auto found = std::make_unique<PathList>();
        PathList folders;
        for (int i = 0; i < 3000; ++i) // several blocks
            found->append("/gefunden/" + std::to_string(i));
        rows.share(*found, folders);
        for (qsizetype k = 0; k < found->size(); ++k)
            QVERIFY(rows.addAtTop(found->at(k)));
        // The rows point at the walk's own bytes...
        QVERIFY(rows.pathData(rows.idAt(0)) == found->at(found->size() - 1).data());
        const std::string last(found->at(found->size() - 1));
        // ...which outlive the walk's list.
        found.reset();
        QCOMPARE(rows.path(rows.idAt(0)), std::string_view(last));
        QCOMPARE(rows.path(rows.idAt(rows.size() - 1)), std::string_view("/vorher"));
        QVERIFY(rows.addAtTop("/danach")); // an own path again
        QCOMPARE(rows.path(rows.idAt(0)), std::string_view("/danach"));

        // A path that is not a stored one's end is copied.
        PathList other;
        other.append("/anders/name.txt");
        rows.share(other, folders);
        const std::string_view inner = other.at(0).substr(0, 7); // "/anders", not NUL-terminated there
        QVERIFY(rows.addAtTop(inner));
        QVERIFY(rows.pathData(rows.idAt(0)) != inner.data());
        QCOMPARE(rows.path(rows.idAt(0)), std::string_view("/anders"));
        // Removing rows repacks what stays.
        std::vector<bool> every(size_t(rows.size()), false);
        every[0] = true;
        rows.removeAt(every);
        QCOMPARE(rows.path(rows.idAt(0)), std::string_view("/danach"));
        QCOMPARE(rows.size(), 3002);
    }

    void rowStoreKeepsIdsAndOrderApart()
    {
        RowStore rows(PathIdentity::Exact);
        for (const char *p : {"/x/1", "/x/2", "/x/3", "/x/4"})
            QVERIFY(rows.addAtTop(p));
        // The list shows the newest first; ids keep the order of adding.
        QCOMPARE(rows.path(rows.idAt(0)), std::string_view("/x/4"));
        QCOMPARE(rows.idAt(0), 3u);
        rows.reorder({3, 2, 1, 0}); // reverse the list
        QCOMPARE(rows.path(rows.idAt(0)), std::string_view("/x/1"));
        QCOMPARE(rows.idAt(0), 0u);
        rows.facts(rows.idAt(1)).length = 22;      // "/x/2"
        rows.removeAt({true, false, true, false}); // "/x/1" and "/x/3"
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.path(rows.idAt(0)), std::string_view("/x/2"));
        QCOMPARE(rows.facts(rows.idAt(0)).length, int64_t(22));
        QCOMPARE(rows.path(rows.idAt(1)), std::string_view("/x/4"));
        QVERIFY(rows.contains("/x/4"));
        QVERIFY(!rows.contains("/x/3"));
        QVERIFY(std::string_view(rows.pathData(rows.idAt(1))) == "/x/4"); // NUL-terminated
    }

    void identity_data()
    {
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<bool>("same");
        QTest::newRow("exact: case differs")
            << false << QByteArray("/a/README") << QByteArray("/a/readme") << false;
        QTest::newRow("exact: equal") << false << QByteArray("/a/b") << QByteArray("/a/b") << true;
        QTest::newRow("exact: bytes that decode alike")
            << false << QByteArray("/caf\xE9") << QByteArray("/caf\xE8") << false;
        QTest::newRow("ignore case: ASCII")
            << true << QByteArray("/a/README") << QByteArray("/a/readme") << true;
        QTest::newRow("ignore case: beyond ASCII")
            << true << QByteArray("/Äpfel/Öl") << QByteArray("/äpfel/öl") << true;
        QTest::newRow("ignore case: different") << true << QByteArray("/a/b") << QByteArray("/a/c") << false;
    }
    void identity()
    {
        QFETCH(bool, ignoreCase);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(bool, same);
        RowStore rows(ignoreCase ? PathIdentity::IgnoreCase : PathIdentity::Exact);
        QVERIFY(rows.addAtTop(first.toStdString()));
        QCOMPARE(rows.addAtTop(second.toStdString()), !same);
        QCOMPARE(rows.size(), same ? 1 : 2);
    }

    void pathOrder_data()
    {
        // Long shared beginnings, with the first difference before, at and
        // after an eight-byte boundary.
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("equal") << QByteArray("/gemeinsamer/pfad/x") << QByteArray("/gemeinsamer/pfad/x") << 0;
        QTest::newRow("case comes second")
            << QByteArray("/gemeinsamer/pfad/Datei") << QByteArray("/gemeinsamer/pfad/datei") << -1;
        QTest::newRow("letters before case")
            << QByteArray("/gemeinsamer/pfad/a") << QByteArray("/gemeinsamer/pfad/B") << -1;
        QTest::newRow("case at byte 7") << QByteArray("/123456b8") << QByteArray("/123456A8") << 1;
        QTest::newRow("case at byte 8") << QByteArray("/1234567b") << QByteArray("/1234567A") << 1;
        QTest::newRow("case in the first word and a later difference")
            << QByteArray("/ABCDEFGHIJKLa") << QByteArray("/abcdefghijklb") << -1;
        QTest::newRow("beyond ASCII after the prefix")
            << QByteArray("/gemeinsamer/pfad/Äpfel") << QByteArray("/gemeinsamer/pfad/zebra") << 1;
        QTest::newRow("beyond ASCII in the first word")
            << QByteArray("/Öl/a/b/c/d") << QByteArray("/ol/a/b/c/d") << 1;
        QTest::newRow("a prefix first")
            << QByteArray("/gemeinsamer/pfad") << QByteArray("/gemeinsamer/pfad/x") << -1;
        QTest::newRow("bytes that decode alike")
            << QByteArray("/gemeinsam/caf\xE9") << QByteArray("/gemeinsam/caf\xE8") << 1;
    }
    void pathOrder()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(int, order);
        const auto sign = [](int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; };
        QCOMPARE(sign(ComparePathsForSort(a.toStdString(), b.toStdString())), order);
        QCOMPARE(sign(ComparePathsForSort(b.toStdString(), a.toStdString())), -order);
    }

    void rowsAddedAsNewAreFoundLater()
    {
        // Rows added without the duplicate test (a walk's finds into an
        // empty list) count for every later test: after more rows, after
        // removals, and in an index made for a larger list.
        RowStore rows(PathIdentity::Exact);
        rows.reserve(3000);
        for (int i = 0; i < 3000; ++i)
            rows.addNewAtTop("/neu/" + std::to_string(i));
        QVERIFY(!rows.addAtTop("/neu/2999"));
        QVERIFY(!rows.addAtTop("/neu/0"));
        QVERIFY(rows.addAtTop("/danach"));
        QVERIFY(!rows.addAtTop("/danach"));
        rows.addNewAtTop("/noch/eins");
        QVERIFY(rows.contains("/noch/eins") && rows.contains("/neu/17"));
        std::vector<bool> gone(size_t(rows.size()), false);
        gone[0] = gone[5] = true; // "/noch/eins" and "/neu/2996"
        rows.removeAt(gone);
        QVERIFY(!rows.contains("/noch/eins") && !rows.contains("/neu/2996"));
        QVERIFY(rows.contains("/neu/2995") && rows.contains("/danach"));
        rows.reserve(10000);
        QVERIFY(rows.addAtTop("/noch/eins"));
        QVERIFY(!rows.addAtTop("/neu/1"));
        QCOMPARE(rows.size(), 3001);
    }

    void manyRowsKeepTheirIndex()
    {
        // The hash index grows and is rebuilt after removals.
        FileList list(PathIdentity::Exact);
        for (int i = 0; i < 5000; ++i)
            QVERIFY(list.addRow("/viele/" + std::to_string(i)));
        list.editSelection([](RowSelection &s) {
            for (int p = 0; p < s.size(); ++p)
                s.set(p, p % 3 == 0);
        });
        list.removeSelected();
        QCOMPARE(list.size(), 5000 - 1667);
        for (int i = 0; i < 5000; ++i)
            QCOMPARE(list.containsPath("/viele/" + std::to_string(i)), (4999 - i) % 3 != 0);
    }
};

QTEST_GUILESS_MAIN(TestFileList)
#include "tst_filelist.moc"
