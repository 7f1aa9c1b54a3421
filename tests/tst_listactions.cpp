/*
 * Tests sorting by header clicks and mouse and keyboard selection on the main window's list. Each
 * test gets a fresh fixture whose init makes three files with fixed sizes and dates, starts the
 * window and drops them. clickHeader presses the real header, and rowPoint gives the centre of a
 * row's first cell, so clicks follow a user's path. Each test then checks the outcome through the
 * fixture's row paths, selection flags, count and total labels, and the model's dataChanged
 * signal.
 */
#include "mainwindowfixture.h"

class TestListActions : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindowFixture> f;
    // The names run a-, b-, c- against the sizes, so a path sort and a size sort give opposite
    // orders.
    QString small, middle, large; // 999, 1023 and 1024 bytes, names in reverse size order

    void clickHeader(int column) // 1-based, through the real header
    {
        QHeaderView *header = f->liste()->header();
        // The x is the middle of section column-1 in viewport coordinates; for example, column 2
        // aims at the centre of section 1.
        const int x = header->sectionViewportPosition(column - 1) + header->sectionSize(column - 1) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    QPoint rowPoint(int row) const { return f->liste()->visualRect(f->model()->index(row, 0)).center(); }

private Q_SLOTS:
    // The files are made before start and dropped after it, so the first drop meets a list with no
    // sort chosen yet.
    void init()
    {
        f = std::make_unique<MainWindowFixture>();
        small = f->makeFile("c-klein.txt", 999, QDateTime(QDate(2024, 5, 1), QTime(8, 0, 0)));
        middle = f->makeFile("b-mittel.txt", 1023, QDateTime(QDate(2023, 5, 1), QTime(8, 0, 0)));
        large = f->makeFile("a-gross.txt", 1024, QDateTime(QDate(2025, 5, 1), QTime(8, 0, 0)));
        f->start();
        f->dropPaths({small, middle, large});
    }
    void cleanup() { f.reset(); }

    void headerClicks()
    {
        FileListModel *m = f->model();
        // The first drop sorted by path ascending before any click.
        QCOMPARE(f->rowPaths(), QStringList({large, middle, small}));

        clickHeader(2); // first click: sets the key, never reverses
        QCOMPARE(m->list().sort().keyColumn, int(ColLengthKey));
        // 999, 1023, 1024 bytes ascending; the 1024-byte file in row 2 shows as "1 KB".
        QCOMPARE(f->rowPaths(), QStringList({small, middle, large}));
        QCOMPARE(f->rowTexts(2)[1], QStringLiteral("1 KB"));
        clickHeader(2);
        QCOMPARE(f->rowPaths(), QStringList({large, middle, small}));
        clickHeader(2);
        QCOMPARE(f->rowPaths(), QStringList({small, middle, large}));

        clickHeader(3); // date, by the key not the day-first text
        QCOMPARE(m->list().sort().keyColumn, int(ColDateKey));
        // The dates 2023, 2024, 2025 belong to middle, small and large, while the names would give
        // the reverse.
        QCOMPARE(f->rowPaths(), QStringList({middle, small, large}));
        clickHeader(4); // load time in tenths: all three take 0,2 s and keep their order
        QCOMPARE(m->list().sort().keyColumn, int(ColTimeKey));
        QCOMPARE(f->rowTexts(0)[7], f->rowTexts(2)[7]);
        // With equal keys the rows stay in the order the date sort left them.
        QCOMPARE(f->rowPaths(), QStringList({middle, small, large}));

        // Descending under "Dateiname", then "Größe" keeps the descending order.
        clickHeader(1);
        // The second click on the same column reverses, so the names sort c-, b-, a-.
        clickHeader(1);
        QVERIFY(m->list().sort().descending);
        QCOMPARE(f->rowPaths(), QStringList({small, middle, large}));
        // A new column keeps the descending direction: largest first.
        clickHeader(2);
        QCOMPARE(f->rowPaths(), QStringList({large, middle, small}));

        // The untitled column sorts by a key that is empty in every row.
        clickHeader(5);
        QCOMPARE(m->list().sort().keyColumn, int(ColSpacer));
        // Every key is empty, so only the row count is checked, not an order.
        QCOMPARE(f->rowPaths().size(), 3);

        // Each click recalculates.
        QSignalSpy passes(m, &QAbstractItemModel::dataChanged);
        clickHeader(1);
        // One header click gives exactly one dataChanged pass over the model.
        QCOMPARE(passes.count(), 1);
    }

    void keyColumnsAreClickableByNumber()
    {
        f->form->ListeColumnClick(7); // the hidden length key itself
        QCOMPARE(f->model()->list().sort().keyColumn, int(ColLengthKey));
        // The number 7 sorts the same as clicking column 2.
        QCOMPARE(f->rowPaths(), QStringList({small, middle, large}));
    }

    void lastColumnSurvivesClearing()
    {
        clickHeader(2);
        QCOMPARE(f->rowPaths(), QStringList({small, middle, large}));
        // Between the clicks the list is refilled with the same three files, which arrive in size
        // order because the size key was kept.
        f->click(0);
        f->dropPaths({small, middle, large});
        QCOMPARE(f->rowPaths(), QStringList({small, middle, large}));
        clickHeader(2); // reverses instead of setting the key
        QCOMPARE(f->rowPaths(), QStringList({large, middle, small}));
    }

    void newRowsAreSortedByTheirKeys()
    {
        clickHeader(2); // by size, ascending
        const QString tiny = f->makeFile("z-winzig.txt", 1);
        const QString huge = f->makeFile("0-riesig.txt", 5000);
        f->dropPaths({tiny, huge});
        // The 1-byte z- file comes first and the 5000-byte 0- file last, against their names, so
        // the new rows follow the size key.
        QCOMPARE(f->rowPaths(), QStringList({tiny, small, middle, large, huge}));
    }

    void mouseSelection()
    {
        QWidget *viewport = f->liste()->viewport();
        QSignalSpy passes(f->model(), &QAbstractItemModel::dataChanged);

        QTest::mouseClick(viewport, Qt::LeftButton, {}, rowPoint(1));
        QCOMPARE(f->selection(), QList<bool>({false, true, false}));
        QCOMPARE(f->countText(), QStringLiteral("3 Dateien, davon 1 ausgewählt"));
        // Each click that changes the selection makes one dataChanged pass; the five clicks up to
        // here give the count of 5 below.
        QCOMPARE(passes.count(), 1);

        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, rowPoint(0));
        QCOMPARE(f->selection(), QList<bool>({true, true, false}));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, rowPoint(1));
        QCOMPARE(f->selection(), QList<bool>({true, false, false}));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, rowPoint(2));
        QCOMPARE(f->selection(), QList<bool>({false, true, true})); // from the last clicked row
        // Ctrl+Shift adds the range to rows already selected instead of replacing them.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, rowPoint(0));
        QCOMPARE(f->selection(), QList<bool>({true, true, true}));
        QCOMPARE(passes.count(), 5);

        // A click on the empty area below the rows clears the selection.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(10, viewport->height() - 5));
        QCOMPARE(f->selection(), QList<bool>({false, false, false}));
        QCOMPARE(f->totalText(), QStringLiteral("( keine Auswahl )"));
        // With no row selected, button 4 is disabled; deleteSelectedKeepsTheOthers clicks it to
        // remove the selected rows.
        QVERIFY(!f->button(4)->isEnabled());
    }

    void keyboardSelection()
    {
        QWidget *viewport = f->liste()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rowPoint(0));
        QSignalSpy passes(f->model(), &QAbstractItemModel::dataChanged);

        QTest::keyClick(f->liste(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(f->selection(), QList<bool>({true, true, false}));
        QCOMPARE(f->countText(), QStringLiteral("3 Dateien, davon 2 ausgewählt"));
        QCOMPARE(passes.count(), 1);

        QTest::keyClick(f->liste(), Qt::Key_Down);
        // A plain Down moves on and selects only the new row.
        QCOMPARE(f->selection(), QList<bool>({false, false, true}));
        QCOMPARE(passes.count(), 2);

        QTest::keyClick(f->liste(), Qt::Key_Up, Qt::ControlModifier); // moves the focus only
        QCOMPARE(f->selection(), QList<bool>({false, false, true}));
        QTest::keyClick(f->liste(), Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(f->selection(), QList<bool>({false, true, true}));

        QTest::keyClick(f->liste(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(f->selection(), QList<bool>({true, true, true}));
        QCOMPARE(f->countText(), QStringLiteral("3 Dateien, davon 3 ausgewählt"));
        // Four passes: Shift+Down, Down, Ctrl+Space and Ctrl+A; Ctrl+Up made none.
        QCOMPARE(passes.count(), 4);
    }

    void shiftSelectionStartsAtTheSameRowAfterSorting()
    {
        QWidget *viewport = f->liste()->viewport();
        QCOMPARE(f->rowPaths(), QStringList({large, middle, small}));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rowPoint(0)); // the largest file
        // The anchor stays with the clicked file, not its row number: after the sort it sits in
        // row 2, so the Shift click on row 1 selects rows 1 and 2.
        clickHeader(2);                                               // by size: it moves to the end
        QCOMPARE(f->rowPaths(), QStringList({small, middle, large}));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, rowPoint(1));
        QCOMPARE(f->selection(), QList<bool>({false, true, true}));
    }

    void deleteSelectedKeepsTheOthers()
    {
        QStringList more;
        for (int i = 0; i < 6; ++i)
            more << f->makeFile(QString("m%1.txt").arg(i), 10);
        f->dropPaths(more);
        f->click(2);
        const QStringList before = f->rowPaths();
        QStringList kept;
        // Only even rows are selected here; the odd rows must be unselected after click(2) for
        // kept to match what remains.
        for (int r = 0; r < before.size(); ++r) {
            if (r % 2 == 0)
                f->model()->setSelected(r, true);
            else
                kept << before[r];
        }
        // ChkSituation runs between the direct model changes and the click on button 4.
        f->form->ChkSituation();
        f->click(4);
        QCOMPARE(f->rowPaths(), kept);
        QVERIFY(f->selection().indexOf(true) < 0);
        // Removed rows may be dropped again.
        f->dropPaths({before[0]});
        // A path removed from the list is not held back as a duplicate when dropped again.
        QVERIFY(f->rowOf(before[0]) >= 0);
    }
};

QTEST_MAIN(TestListActions)
#include "tst_listactions.moc"
