/*
 * Drives RowSelection without a window. make builds a selection from a string of 0/1 flags, and
 * run turns one step of a small text script into one call on it. flagsOf renders the flags back as
 * text for comparison. steps_data gives each case as start flags, a script, and the expected flags
 * and anchor, and steps also checks that count agrees with the selected rows. An anchor of -1
 * means no anchor, and a press on row -1 means a press on the empty area.
 */
#include <QTest>

#include "model/list/rowselection.h"

// The extended selection of the list as operations on flags, tested without
// a window. Each case starts from a few rows with given flags, runs a script
// of steps and checks the flags (top row first) and the anchor.
class TestRowSelection : public QObject
{
    Q_OBJECT

private:
    // The string is read top row first, so "01" makes row 0 unselected and row 1 selected.
    static RowSelection make(const QString &flags)
    {
        RowSelection s;
        // Rows are added at the top, so the last one added is row 0.
        for (qsizetype i = flags.size() - 1; i >= 0; --i)
            s.insertTop(flags.at(i) == QLatin1Char('1'));
        return s;
    }
    static QString flagsOf(const RowSelection &s)
    {
        QString text;
        for (int p = 0; p < s.size(); ++p)
            text += s.isSelected(p) ? QLatin1Char('1') : QLatin1Char('0');
        return text;
    }
    // One step: "press 2 ctrl shift", "right 1", "drag 3", "cursor 0 1 shift",
    // "space 1 ctrl", "apply none|all|invert", "remove", "reorder 2 0 1", "anchor 1".
    static void run(RowSelection &s, const QString &step)
    {
        // Modifier words may appear anywhere in the step, while the numbers are read by position,
        // so "press 3 ctrl shift" gives row 3 with both modifiers.
        const QStringList w = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        RowSelection::Modifiers mods;
        mods.ctrl = w.contains(QStringLiteral("ctrl"));
        mods.shift = w.contains(QStringLiteral("shift"));
        const QString &op = w.at(0);
        // The steps map to calls one to one. "right" is a press with the third argument set, which
        // is a right click, and "cursor" takes the old row first and then the new one.
        if (op == QLatin1String("press"))
            s.press(w.at(1).toInt(), mods);
        else if (op == QLatin1String("right"))
            s.press(w.at(1).toInt(), mods, true);
        else if (op == QLatin1String("drag"))
            s.dragTo(w.at(1).toInt());
        else if (op == QLatin1String("cursor"))
            s.cursorMoved(w.at(1).toInt(), w.at(2).toInt(), mods);
        else if (op == QLatin1String("space"))
            s.space(w.at(1).toInt(), mods);
        else if (op == QLatin1String("apply"))
            s.apply(w.at(1) == QLatin1String("none")  ? SelectionMode::None
                    : w.at(1) == QLatin1String("all") ? SelectionMode::All
                                                      : SelectionMode::Invert);
        else if (op == QLatin1String("remove"))
            s.removeSelected();
        else if (op == QLatin1String("reorder")) {
            // Each number is the old index of the row that ends up at that position. For example,
            // "reorder 2 3 0 1" puts old row 2 on top, so flags 1010 stay 1010 and an anchor on
            // old row 2 moves to row 0.
            std::vector<uint32_t> from;
            for (qsizetype i = 1; i < w.size(); ++i)
                from.push_back(w.at(i).toUInt());
            s.reorder(from);
        } else if (op == QLatin1String("anchor"))
            s.setAnchor(w.at(1).toInt());
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }

private Q_SLOTS:
    void steps_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<int>("anchor");

        QTest::newRow("click selects only that row") << "1111" << QStringList{"press 2"} << "0010" << 2;
        QTest::newRow("ctrl toggles and moves the anchor")
            << "0100" << QStringList{"press 1", "press 3 ctrl", "press 1 ctrl"} << "0001" << 1;
        QTest::newRow("shift extends from the anchor")
            << "0000" << QStringList{"press 1", "press 3 shift"} << "0111" << 1;
        QTest::newRow("shift upwards") << "0000" << QStringList{"press 3", "press 1 shift"} << "0111" << 3;
        QTest::newRow("shift replaces what was selected")
            << "1000" << QStringList{"anchor 2", "press 3 shift"} << "0011" << 2;
        QTest::newRow("ctrl shift adds the range")
            << "1000" << QStringList{"anchor 2", "press 3 ctrl shift"} << "1011" << 2;
        QTest::newRow("shift without anchor acts as a click")
            << "1001" << QStringList{"press 2 shift"} << "0010" << 2;
        // Without ctrl, a press on the empty area clears every flag and drops the anchor; with
        // ctrl it leaves the flags as they were.
        QTest::newRow("empty area clears") << "1101" << QStringList{"press -1"} << "0000" << -1;
        QTest::newRow("empty area with ctrl keeps") << "1101" << QStringList{"press -1 ctrl"} << "1101" << -1;
        // A right click on a selected row changes nothing, not even the missing anchor. A right
        // click on an unselected row acts as a plain click.
        QTest::newRow("right click on the selection keeps it")
            << "0110" << QStringList{"right 2"} << "0110" << -1;
        QTest::newRow("right click elsewhere selects that row")
            << "0110" << QStringList{"right 0"} << "1000" << 0;
        // Dragging extends from the pressed row to the current one and shrinks again when dragged
        // back: drag 3 selects rows 1 to 3, then drag 2 leaves rows 1 to 2.
        QTest::newRow("drag extends from the pressed row")
            << "0000" << QStringList{"press 1", "drag 3", "drag 2"} << "0110" << 1;
        QTest::newRow("cursor moves the selection")
            << "0000" << QStringList{"press 0", "cursor 0 1"} << "0100" << 1;
        QTest::newRow("shift cursor extends")
            << "0000" << QStringList{"press 0", "cursor 0 1 shift", "cursor 1 2 shift"} << "1110" << 0;
        // With no anchor, shift with the cursor uses the old row 1 as the anchor and selects rows
        // 1 to 2.
        QTest::newRow("shift cursor without anchor starts at the old row")
            << "0000" << QStringList{"cursor 1 2 shift"} << "0110" << 1;
        QTest::newRow("ctrl cursor moves focus only")
            << "1000" << QStringList{"press 0", "cursor 0 3 ctrl"} << "1000" << 0;
        QTest::newRow("space selects, ctrl space toggles")
            << "0000" << QStringList{"space 2", "space 1 ctrl", "space 2 ctrl"} << "0100" << 2;
        QTest::newRow("invert") << "1010" << QStringList{"apply invert"} << "0101" << -1;
        QTest::newRow("all and none") << "0100" << QStringList{"apply all"} << "1111" << -1;
        QTest::newRow("none") << "0110" << QStringList{"apply none"} << "0000" << -1;
        // A press on 0 and a ctrl press on 2 select rows 0 and 2, and the anchor is then set to 3.
        // Remove deletes both selected rows and leaves two. Old row 3 is now row 1, and the anchor
        // follows it.
        QTest::newRow("remove keeps the others unselected, anchor follows")
            << "0000" << QStringList{"press 0", "press 2 ctrl", "anchor 3", "remove"} << "00" << 1;
        QTest::newRow("removing the anchor's row drops it")
            << "0000" << QStringList{"press 1", "remove"} << "000" << -1;
        QTest::newRow("sorting carries flags and anchor")
            << "0000" << QStringList{"press 0", "press 2 ctrl", "reorder 2 3 0 1"} << "1010" << 0;
        // After reorder 1 2 3 0 the anchored old row 0 sits at row 3, so shift on row 1 selects
        // rows 1 to 3 and the anchor stays 3.
        QTest::newRow("sort, then shift starts at the same row")
            << "0000" << QStringList{"press 0", "reorder 1 2 3 0", "press 1 shift"} << "0111" << 3;
    }
    void steps()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, steps);
        QFETCH(QString, flags);
        QFETCH(int, anchor);
        RowSelection s = make(start);
        for (const QString &step : steps)
            run(s, step);
        QCOMPARE(flagsOf(s), flags);
        QCOMPARE(s.anchor(), anchor);
        // The count is checked against the expected flags as well, so count must agree with the
        // flags after every script.
        QCOMPARE(s.count(), int(flags.count(QLatin1Char('1'))));
    }

    void newRowsGoOnTop()
    {
        RowSelection s = make(QStringLiteral("01"));
        s.setAnchor(1);
        // insertTop shifts every existing row down by one: "01" becomes "101", and anchor 1
        // becomes 2.
        s.insertTop(true);
        QCOMPARE(flagsOf(s), QStringLiteral("101"));
        QCOMPARE(s.anchor(), 2); // still the same row
    }
};

// Runs without an application object, as RowSelection is used here with no window.
QTEST_APPLESS_MAIN(TestRowSelection)
#include "tst_rowselection.moc"
