/*
 * Tests the profile comparison window against a running main window. init builds a fresh
 * MainWindowFixture for every test function and data row, and cleanup deletes any comparison
 * window still open before the fixture goes. Each test drops files into the fixture's list, opens
 * the window through open(), and checks that the chart and the table agree with the main window's
 * sliders, total label, count label and stored settings. The helpers in the anonymous namespace
 * answer the save dialog from a polling timer, cut the time out of the total label, and look for a
 * colour in a rendered image, so picture checks never rely on pixel positions.
 */
#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include "mainwindowfixture.h"
#include "model/figures/format.h"
#include "model/figures/transferrates.h"
#include "ui/compare/chartpicture.h"
#include "ui/compare/profilechart.h"
#include "ui/compare/profilecomparison.h"

namespace {

// The two filters the save dialog must offer, in this order. AnswerNextFileDialog compares the
// dialog's whole filter list with them, and it finds the kind box by the PNG entry being first.
const QString kPngFilter = QStringLiteral("PNG-Bild (*.png)");
const QString kSvgFilter = QStringLiteral("SVG-Grafik (*.svg)");

// Waits (from the event loop) for the save dialog, goes to `folder`, picks
// the SVG kind the way a user does (the arrow key on the kind's box) if
// asked, types `name` unless it is empty, and accepts. Call before the
// click that opens it.
void AnswerNextFileDialog(bool *seen, const QString &folder, bool svg, const QString &name)
{
    // A polling timer is needed because the click that follows opens the dialog modally, so only
    // the dialog's own nested event loop can run this lambda. The timer and the clock are heap
    // objects so they outlive this function, which returns before the dialog appears.
    auto *timer = new QTimer;
    timer->setInterval(10);
    auto *clock = new QElapsedTimer;
    clock->start();
    // The lambda captures the timer, the clock, the flag pointer and the two strings by value.
    // Each tick ends the polling if a file dialog is the active modal widget or if 5000 ms have
    // passed without one.
    QObject::connect(timer, &QTimer::timeout, [=]() {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // There is no dialog yet and the time is not up, so the lambda waits for the next tick, 10
        // ms later.
        if (!dialog && clock->elapsed() < 5000)
            return;
        // The polling is over either way. deleteLater is used rather than delete because the timer
        // is still emitting the signal that runs this code.
        timer->stop();
        timer->deleteLater();
        delete clock;
        // If the time ran out with no dialog, *seen keeps the value the caller gave it, which is
        // false in every caller, so the caller's QVERIFY fails.
        if (!dialog)
            return;
        *seen = dialog->acceptMode() == QFileDialog::AcceptSave
                && dialog->nameFilters() == QStringList({kPngFilter, kSvgFilter});
        // The folder is set first so that an accepted offered name, when `name` is empty, is saved
        // in that folder.
        dialog->setDirectory(folder);
        if (svg) {
            // The kind box has no name to look it up by. It is found by its contents: exactly two
            // entries with the PNG filter first. Key_Down moves it to the SVG entry and fires the
            // same signals a user's choice does, so the offered name's suffix can follow the kind.
            for (QComboBox *box : dialog->findChildren<QComboBox *>()) {
                if (box->count() == 2 && box->itemText(0) == kPngFilter)
                    QTest::keyClick(box, Qt::Key_Down);
            }
        }
        // Typed, as a user types it: a name selected in the view would wait
        // for the dialog's listing, which runs on a thread of its own.
        if (!name.isEmpty()) {
            // The field is looked up by its object name. If it is not found, nothing is typed and
            // the offered name is accepted.
            if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                edit->setText(QDir(folder).filePath(name));
        }
        static_cast<QDialog *>(dialog)->accept(); // as the "Save" button does
    });
    // The timer is started before the caller's click, so its first tick comes from inside the
    // dialog's event loop.
    timer->start();
}

// The time part of the total label: "0:00:21" of "0:00:21 für 97,7 KB".
QString TimeOfTotal(const QString &total)
{
    // Returns everything before the first " für ". A label without that separator, such as "(
    // keine Auswahl )", comes back whole, and then it never equals a time.
    return total.section(QStringLiteral(" für "), 0, 0);
}

// Checks every pixel row by row and stops at the first exact QColor match. Only an identical
// colour counts, and an empty image gives false.
bool HasColour(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

} // namespace

class TestProfileComparison : public QObject
{
    Q_OBJECT

private:
    // Recreated in init and reset in cleanup, so no files, selection or settings carry over from
    // one test or data row to the next.
    std::unique_ptr<MainWindowFixture> f;

    // Opens the window through the main window's own entry point, as the menu action does, then
    // returns the single instance, or null if none was made.
    ProfileComparison *open() const
    {
        f->form->ShowProfileComparison();
        ProfileComparison *window = ProfileComparison::instance();
        if (window)
            window->resize(720, 360); // the same size whatever the fonts
        return window;
    }
    // The fixture's stored setting for `key`. For example, "Regler0" holds the profile slider's
    // position once a choice has been made.
    QString stored(const QString &key) const { return f->settings.stored(key); }
    // A point in the row of `profile`, as the chart lays it out now.
    static QPoint pointOf(const ProfileChart *chart, int profile)
    {
        // Walks down the chart's vertical centre line, half a pixel into each pixel row, to the
        // first row that maps to `profile`. It then extends while the next row still maps to it
        // and returns the middle of that run. For example, a bar covering rows 40 to 59 gives
        // (width / 2, 49). When no row maps to the profile, as with no bars drawn, it returns (-1,
        // -1).
        for (int y = 0; y < chart->height(); ++y) {
            if (chart->profileAt(QPointF(chart->width() / 2.0, y + 0.5)) == profile) {
                int bottom = y;
                while (chart->profileAt(QPointF(chart->width() / 2.0, bottom + 1.5)) == profile)
                    ++bottom;
                return {chart->width() / 2, (y + bottom) / 2};
            }
        }
        return {-1, -1};
    }
    // What the chart and the table show for every profile, and that the two agree.
    static QStringList shownTimes(const ProfileComparison *window)
    {
        QStringList times;
        // Profile p sits in table row p - 1, and column 1 holds its time. On the first
        // disagreement the whole result is replaced by a one-entry message list, so comparing it
        // with an expected list fails and names the profile.
        for (int p = kRateMin; p <= kRateMax; ++p) {
            const QString time = window->chart()->figures().timeText(p);
            if (window->table()->item(p - 1, 1)->text() != time)
                return {QStringLiteral("table differs at profile %1").arg(p)};
            times.append(time);
        }
        return times;
    }
    // The chart's state is the window's state now: the sums of the current
    // selection, the sliders' positions, the total label at the current profile.
    void checkFollowsTheWindow(const ProfileComparison *window) const
    {
        // Slider 0 is the profile and slider 1 the availability. The chart's seconds must equal
        // the list's sums recomputed now at that availability, so a chart still holding the sums
        // of an earlier pass fails here.
        const ProfileFigures &shown = window->chart()->figures();
        QCOMPARE(shown.current, f->slider(0)->value());
        QCOMPARE(shown.availabilityPercent, f->slider(1)->value());
        QCOMPARE(shown.seconds, f->model()->list().totalSecondsByProfile(f->slider(1)->value()));
        // The count label reads like "1 Datei, davon 1 ausgewählt". The part after the first ", "
        // must be built from the chart's selected count.
        QCOMPARE(QStringLiteral("davon %1 ausgewählt").arg(shown.selected),
                 f->countText().section(QStringLiteral(", "), 1));
        // With a selection, the chart's time at the current profile must be the time in the total
        // label. Without one, the label must say "( keine Auswahl )" and there is no time to
        // compare.
        if (shown.hasSelection())
            QCOMPARE(shown.timeText(shown.current), TimeOfTotal(f->totalText()));
        else
            QCOMPARE(f->totalText(), QStringLiteral("( keine Auswahl )"));
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<MainWindowFixture>();
        f->start();
    }
    void cleanup()
    {
        // The window has no parent widget, so nothing else deletes it. It is deleted before the
        // fixture so that it never outlives the list it shows.
        delete ProfileComparison::instance();
        f.reset();
        // Clears the clipboard so that a copy made in one test cannot satisfy the checks of
        // another.
        QGuiApplication::clipboard()->clear();
    }

    void opensLikeTheAboutWindow()
    {
        // The total label and the picture box are found by the object names the main window gives
        // them.
        QLabel *total = f->control<QLabel>("GesamtzeitLabel");
        QWidget *box = f->control<QWidget>("Picture1eeeeeee");

        // A single click opens nothing; a double click on the total or its box does.
        QTest::mouseClick(total, Qt::LeftButton);
        // The point (3, 3) lies inside the box. Neither single click may create the instance.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(!ProfileComparison::instance());
        QTest::mouseDClick(total, Qt::LeftButton);
        // A QPointer, so the later checks see it become null when the window is deleted after it
        // closes.
        QPointer<ProfileComparison> window = ProfileComparison::instance();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Profilvergleich"));
        QVERIFY(!window->parentWidget()); // no owner
        QVERIFY(!window->isModal());
        QCOMPARE(window->closeButton()->text(), QStringLiteral("&Schliessen"));
        QCOMPARE(window->saveButton()->text(), QStringLiteral("Speichern …"));

        // Every other way shows the same one.
        QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(3, 3));
        // Ctrl+P only reaches an active window with focus in the list, so the main window is
        // raised and waited for before the key press.
        f->form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f->form.get()));
        f->liste()->setFocus();
        QTest::keyClick(f->liste(), Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(f->control<QAction>(QStringLiteral("ProfileComparisonAction"))->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+P")));
        f->control<QAction>(QStringLiteral("ProfileComparisonAction"))->trigger();
        f->form->ShowProfileComparison();
        // Four more ways of opening the window (a double click on the box, Ctrl+P, the action and
        // the direct call) must all return the same object.
        QCOMPARE(ProfileComparison::instance(), window.data());
        // Among all top-level widgets there must be exactly one comparison window, so no way of
        // opening it created a second one.
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(windows.begin(), windows.end(),
                               [](QWidget *t) { return qobject_cast<ProfileComparison *>(t) != nullptr; }),
                 1);

        // Ctrl+P reaches it from the list too, once it was closed.
        window->closeButton()->click();
        // The close button leads to deletion later, so the test waits until the QPointer clears.
        QTRY_VERIFY(window.isNull());
        f->form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f->form.get()));
        QTest::keyClick(f->liste(), Qt::Key_P, Qt::ControlModifier);
        window = ProfileComparison::instance();
        QVERIFY(window && window->isVisible());

        // It shows the main window's list, so it goes when that window closes.
        f->click(BtnEnd);
        QTRY_VERIFY(window.isNull());
    }

    // Availabilities across the slider's range, including both ends 10 and 100. The worked file is
    // tried alone and with many other files.
    void figuresAreTheTotalAtEveryProfile_data()
    {
        QTest::addColumn<int>("availability");
        QTest::addColumn<bool>("workedFileOnly");
        QTest::newRow("the worked file, 90 %") << 90 << true;
        QTest::newRow("several files, 90 %") << 90 << false;
        QTest::newRow("several files, 37 %") << 37 << false;
        QTest::newRow("several files, 100 %") << 100 << false;
        QTest::newRow("several files, 10 %") << 10 << false;
    }
    void figuresAreTheTotalAtEveryProfile()
    {
        QFETCH(int, availability);
        QFETCH(bool, workedFileOnly);
        // The worked file: 100000 bytes, which at the default profile 4 and 90 % shows "0:00:21
        // für 97,7 KB".
        QStringList paths = {f->makeFile("seite/index.html", 100000)};
        if (!workedFileOnly) {
            // Sizes whose sums round differently at every profile, an empty
            // file, one unselected and one that vanishes before the pass.
            for (qint64 size : {1, 1023, 4097, 250000, 1234567, 9999999, 0})
                paths.append(f->makeFile(QStringLiteral("seite/datei%1.bin").arg(size), size));
            // The last two paths are the file that gets deselected and the file that is removed
            // before the recalculation.
            paths.append(f->makeFile("seite/nicht-ausgewählt.css", 777777));
            paths.append(f->makeFile("seite/weg.js", 55555));
        }
        // The availability is set before the drop, so the first pass already uses it.
        f->slider(1)->setValue(availability);
        f->dropPaths(paths);
        if (!workedFileOnly) {
            // paths[size - 2] is the .css file, which is deselected. The .js file is then removed
            // from disk, and the recalculation runs a pass after both changes.
            f->model()->setSelected(f->rowOf(paths[paths.size() - 2]), false);
            QFile::remove(paths.last());
            f->click(BtnRecalculate);
        }
        ProfileComparison *window = open();
        QVERIFY(window);
        const QStringList shown = shownTimes(window);
        // There is one entry per profile, from kRateMin to kRateMax.
        QCOMPARE(shown.size(), kRateMax);
        if (workedFileOnly) {
            QCOMPARE(f->totalText(), QStringLiteral("0:00:21 für 97,7 KB"));
            // shown[3] is profile 4, the default position of slider 0.
            QCOMPARE(shown[3], QStringLiteral("0:00:21"));
        }
        // The eleven figures shown at once are what the total label says at
        // each slider position, and the chart keeps them as the slider moves.
        for (int p = kRateMin; p <= kRateMax; ++p) {
            // Moving the profile slider changes which profile is current, but not the per-profile
            // times. So every shown list must stay the same while the current profile and the bold
            // table row move with the slider.
            f->slider(0)->setValue(p);
            QCOMPARE(shown[p - 1], TimeOfTotal(f->totalText()));
            QCOMPARE(shownTimes(window), shown);
            QCOMPARE(window->chart()->figures().current, p);
            QVERIFY(window->table()->item(p - 1, 0)->font().bold());
            // Checks one other row: row 1 when p is 1, because row 0 is then p's own row, and
            // otherwise row 0.
            QVERIFY(!window->table()->item(p == 1 ? 1 : 0, 0)->font().bold());
        }
    }

    // Each step changes something the chart shows. After each step, checkFollowsTheWindow ties the
    // chart to the main window, and the QVERIFY2 requires that at least one of the four figures
    // changed. A step that changed nothing therefore cannot pass as followed.
    void followsEveryPass()
    {
        const QString a = f->makeFile("a.html", 100000);
        const QString b = f->makeFile("b.png", 300000);
        const QString c = f->makeFile("c.css", 20000);
        f->dropPaths({a, b});
        ProfileComparison *window = open();
        checkFollowsTheWindow(window);
        // Both dropped files are selected right after the drop.
        QCOMPARE(window->chart()->figures().selected, 2);

        // Each step has a name, printed if that step changes nothing, and an action run against
        // the shared fixture.
        struct Step {
            const char *what;
            std::function<void()> action;
        };
        const std::vector<Step> steps = {
            {"click on one row",
             [&]() {
                 // A plain click on a's row leaves only that row selected.
                 const QModelIndex row = f->model()->index(f->rowOf(a), 0);
                 QTest::mouseClick(f->liste()->viewport(), Qt::LeftButton, {},
                                   f->liste()->visualRect(row).center());
             }},
            {"invert", [&]() { f->click(BtnInvertSelection); }},
            {"profile slider", [&]() { QTest::keyClick(f->slider(0), Qt::Key_End); }},
            {"availability slider", [&]() { QTest::keyClick(f->slider(1), Qt::Key_PageDown); }},
            {"select all", [&]() { f->click(BtnSelectAll); }},
            {"file grows, Neuberechnung",
             [&]() {
                 // Growing b by 2000000 bytes changes the sums only through the recalculation pass
                 // that follows.
                 QFile grow(b);
                 QVERIFY(grow.open(QIODevice::Append));
                 grow.write(QByteArray(2000000, 'x'));
                 grow.close();
                 f->click(BtnRecalculate);
             }},
            {"drop", [&]() { f->dropPaths({c}); }},
            {"delete selected", [&]() { f->click(BtnDeleteSelected); }},
        };
        // A copy of the figures, replaced after each step, so that each step is compared with the
        // one before it.
        ProfileFigures before = window->chart()->figures();
        for (const Step &step : steps) {
            step.action();
            checkFollowsTheWindow(window);
            const ProfileFigures &after = window->chart()->figures();
            QVERIFY2(after.seconds != before.seconds || after.current != before.current
                         || after.availabilityPercent != before.availabilityPercent
                         || after.selected != before.selected,
                     step.what);
            before = after;
        }
        // The PageDown step is the only change to availability. It takes it from the starting 90
        // to 80, and the chart's title must say so.
        QCOMPARE(window->chart()->figures().availabilityPercent, 80);
        QVERIFY(window->chart()->figures().title().contains(QStringLiteral("bei 80 % Serververfügbarkeit")));
    }

    void saysWhenThereIsNothingToCompare_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("empty list") << "empty";
        QTest::newRow("nothing selected") << "none";
        QTest::newRow("only empty files selected") << "zero";
        QTest::newRow("list cleared") << "cleared";
    }
    // "empty" drops nothing and "zero" drops only an empty file. "none" and "cleared" first drop
    // the page, then remove the selection or the whole list.
    void saysWhenThereIsNothingToCompare()
    {
        QFETCH(QString, situation);
        const QString page = f->makeFile("seite.html", 100000);
        const QString empty = f->makeFile("leer.txt", 0);
        if (situation == "none" || situation == "cleared")
            f->dropPaths({page});
        if (situation == "zero")
            f->dropPaths({empty});
        ProfileComparison *window = open();
        // The colour of the current profile's bar in pictures. If a rendered image lacks it, no
        // bars were drawn.
        const QColor currentBar = ChartColours::inPicture().currentBar;
        if (situation == "none" || situation == "cleared") {
            // Bars first, then the change that leaves nothing to show.
            QVERIFY(window->chart()->figures().hasSelection());
            // Before the change, bars are drawn, so the check that follows is not met trivially.
            QVERIFY(HasColour(ChartImage(*window->chart()), currentBar));
            f->click(situation == "none" ? BtnSelectNone : BtnClearList);
        }
        QCOMPARE(f->totalText(), QStringLiteral("( keine Auswahl )"));
        QVERIFY(!window->chart()->figures().hasSelection());
        QCOMPARE(window->chart()->accessibleDescription(),
                 QStringLiteral("Keine Auswahl – wählen Sie Dateien in der Liste aus."));
        QVERIFY(!HasColour(ChartImage(*window->chart()), currentBar)); // no bars drawn
        // Every profile's time cell shows a dash when there is nothing to compare.
        for (int row = 0; row < kRateMax; ++row)
            QCOMPARE(window->table()->item(row, 1)->text(), QStringLiteral("–"));
        // profileAt returns 0 where no profile is hit. With no bars, even the chart's centre hits
        // none.
        QCOMPARE(window->chart()->profileAt(QPointF(window->chart()->rect().center())), 0);

        // A slider move without a pass still moves the marked profile.
        f->slider(0)->setValue(9);
        // The marked profile follows slider 0 even though no figures are shown.
        QCOMPARE(window->chart()->figures().current, 9);
        QVERIFY(window->table()->item(8, 0)->font().bold());
    }

    void aBarChoosesItsProfile()
    {
        f->dropPaths({f->makeFile("seite.html", 100000)});
        ProfileComparison *window = open();
        ProfileChart *chart = window->chart();
        // dataChanged of the model is counted once per pass, so each choice of a profile must run
        // exactly one pass.
        QSignalSpy passes(f->model(), &QAbstractItemModel::dataChanged);

        // A click in the middle of bar 10 sets the profile slider, its label and the stored
        // setting together.
        QTest::mouseClick(chart, Qt::LeftButton, {}, pointOf(chart, 10));
        QCOMPARE(f->slider(0)->value(), 10);
        QCOMPARE(f->sliderLabel(0)->text(), QStringLiteral("DSL 512 kBit"));
        QCOMPARE(stored("Regler0"), QStringLiteral("10"));
        QCOMPARE(passes.count(), 1);
        QCOMPARE(TimeOfTotal(f->totalText()), chart->figures().timeText(10));
        QCOMPARE(chart->figures().current, 10);

        // Clicks away from the bars, or with the other button, choose nothing.
        QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(chart->width() / 2, 2));
        // A right click on bar 2, after a click two pixels from the top, must leave slider and
        // pass count as they were.
        QTest::mouseClick(chart, Qt::RightButton, {}, pointOf(chart, 2));
        QCOMPARE(f->slider(0)->value(), 10);
        QCOMPARE(passes.count(), 1);

        // The keyboard: arrows move the marked bar, Enter and Space choose it.
        window->activateWindow();
        // Key presses only reach the chart once its window is active.
        QVERIFY(QTest::qWaitForWindowActive(window));
        chart->setFocus();
        // Starting from profile 10, two presses of Up mark profile 8, so Up moves towards lower
        // profile numbers.
        QTest::keyClick(chart, Qt::Key_Up);
        QTest::keyClick(chart, Qt::Key_Up);
        QCOMPARE(chart->highlightedProfile(), 8);
        QCOMPARE(chart->accessibleDescription(),
                 QStringLiteral("ISDN 2 x 64 kBit: ") + chart->figures().timeText(8));
        QCOMPARE(f->slider(0)->value(), 10); // moving the mark chooses nothing
        // Return chooses the marked profile 8 and runs a second pass.
        QTest::keyClick(chart, Qt::Key_Return);
        QCOMPARE(f->slider(0)->value(), 8);
        QCOMPARE(stored("Regler0"), QStringLiteral("8"));
        QCOMPARE(passes.count(), 2);
        // Home marks the first profile. Up then stays there, so Space chooses profile 1.
        QTest::keyClick(chart, Qt::Key_Home);
        QTest::keyClick(chart, Qt::Key_Up); // stays on the first
        QTest::keyClick(chart, Qt::Key_Space);
        QCOMPARE(f->slider(0)->value(), 1);
        // End then Down stays on the last profile, and the keypad's Enter chooses it like Return.
        QTest::keyClick(chart, Qt::Key_End);
        QTest::keyClick(chart, Qt::Key_Down);
        QTest::keyClick(chart, Qt::Key_Enter);
        QCOMPARE(f->slider(0)->value(), 11);
        QCOMPARE(stored("Regler0"), QStringLiteral("11"));

        // The mark follows the slider when the main window moves it.
        f->slider(0)->setValue(3);
        // A slider move made outside the chart moves the mark too.
        QCOMPARE(chart->highlightedProfile(), 3);
    }

    void copiesPictureAndFigures()
    {
        // The expected text is the title line, followed by one "label<TAB>time" line per profile
        // taken from the main window at each slider position, joined by newlines and ended by one.
        f->dropPaths({f->makeFile("seite.html", 100000)});
        // The figures as the total label gives them at each profile.
        QStringList lines
            = {QStringLiteral("Gesamtladezeit der Auswahl (1 Datei) bei 90 % Serververfügbarkeit")};
        for (int p = kRateMin; p <= kRateMax; ++p) {
            f->slider(0)->setValue(p);
            lines.append(f->sliderLabel(0)->text() + QLatin1Char('\t') + TimeOfTotal(f->totalText()));
        }
        // The slider goes back to the default profile 4 before the window opens. lines[4] is
        // profile 4 because lines[0] is the title.
        f->slider(0)->setValue(4);
        QCOMPARE(lines[4], QStringLiteral("Modem 56 kBit\t0:00:21"));

        ProfileComparison *window = open();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // From the chart and from the table alike: the whole chart, not a cell.
        for (QWidget *focus :
             {static_cast<QWidget *>(window->chart()), static_cast<QWidget *>(window->table())}) {
            // The clipboard is cleared before each copy, so the checks see this copy and not the
            // previous one.
            QGuiApplication::clipboard()->clear();
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
            const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
            QVERIFY(copied);
            QCOMPARE(copied->text(), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
            QVERIFY(copied->hasImage());
            const QImage image = qvariant_cast<QImage>(copied->imageData());
            // The image is in device pixels: the chart's logical size times its device pixel
            // ratio.
            QCOMPARE(image.size(), window->chart()->size() * window->chart()->devicePixelRatio());
            QVERIFY(HasColour(image, ChartColours::inPicture().currentBar));
        }
    }

    // A name already ending in an offered suffix keeps that suffix. Otherwise the chosen kind's
    // suffix is appended, so "bild.v2" under SVG becomes "bild.v2.svg", and an empty typed name
    // keeps the offered name, whose suffix follows the kind.
    void savesThroughTheDialog_data()
    {
        QTest::addColumn<bool>("svgKind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("PNG as offered") << false << ""
                                        << "profilvergleich.png";
        QTest::newRow("SVG chosen, offered name follows") << true << ""
                                                          << "profilvergleich.svg";
        QTest::newRow("SVG chosen, name without suffix") << true << "bild"
                                                         << "bild.svg";
        QTest::newRow("PNG kind, SVG name") << false << "bild.svg"
                                            << "bild.svg";
        QTest::newRow("SVG kind, other suffix") << true << "bild.v2"
                                                << "bild.v2.svg";
    }
    void savesThroughTheDialog()
    {
        QFETCH(bool, svgKind);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        f->dropPaths({f->makeFile("seite.html", 100000)});
        ProfileComparison *window = open();
        // The folder is removed, with everything saved in it, when the test function ends.
        QTemporaryDir folder;
        bool dialogSeen = false;
        // The dialog answer is armed before the click that opens the dialog.
        AnswerNextFileDialog(&dialogSeen, folder.path(), svgKind, typed);
        window->saveButton()->click();
        QVERIFY(dialogSeen);

        const QString path = folder.filePath(saved);
        // On failure the message lists the files that were written, so a wrongly suffixed name
        // shows up.
        QVERIFY2(QFileInfo::exists(path), qPrintable(QDir(folder.path()).entryList(QDir::Files).join(' ')));
        const QSize size = window->chart()->size();
        if (saved.endsWith(".svg")) {
            QSvgRenderer svg(path);
            QVERIFY(svg.isValid());
            // The SVG's view box is the chart's logical size, unlike the PNG, which is sized in
            // device pixels.
            QCOMPARE(svg.viewBox(), QRect(QPoint(0, 0), size));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray xml = file.readAll();
            QVERIFY(xml.contains("Modem 56 kBit")); // texts stay texts
            // The worked file's time at the default profile must appear as text.
            QVERIFY(xml.contains("0:00:21"));
        } else {
            const QImage image(path);
            QVERIFY(!image.isNull());
            // The PNG holds device pixels, as the copy to the clipboard does.
            QCOMPARE(image.size(), size * window->chart()->devicePixelRatio());
            QVERIFY(HasColour(image, ChartColours::inPicture().currentBar));
        }
    }

    void asksBeforeReplacingTheFileReallyWritten()
    {
        // "chart v1.2" has a suffix of its own for the dialog, which asks
        // nothing; ".png" is added afterwards, so an existing
        // "chart v1.2.png" must be asked about here.
        f->dropPaths({f->makeFile("seite.html", 100000)});
        // The loop answers No first and Yes second. After No the old content "alt" must still be
        // there, and after Yes the file must be a PNG.
        ProfileComparison *window = open();
        QTemporaryDir folder;
        const QString existing = folder.filePath(QStringLiteral("chart v1.2.png"));
        // Writes the three bytes "alt" that a No must leave in place.
        const auto writeOld = [&]() {
            QFile old(existing);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("alt");
        };
        writeOld();
        for (const bool replace : {false, true}) {
            bool dialogSeen = false;
            AnswerNextFileDialog(&dialogSeen, folder.path(), false, QStringLiteral("chart v1.2"));
            QString asked;
            // The question is answered by the text on a button, so the test does not rely on
            // button roles. It records the question text for the comparison below.
            AnswerNextModal<QMessageBox>([&](QMessageBox *box) {
                asked = box->text();
                for (QAbstractButton *button : box->buttons()) {
                    if (button->text() == (replace ? QStringLiteral("&Ja") : QStringLiteral("&Nein")))
                        button->click();
                }
            });
            window->saveButton()->click();
            QVERIFY(dialogSeen);
            QCOMPARE(asked, QStringLiteral("'") + QDir::toNativeSeparators(existing)
                                + QStringLiteral("' gibt es schon.\nMöchten Sie die Datei ersetzen?"));
            QFile file(existing);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // A PNG file starts with the bytes "\x89PNG" and "alt" does not, so this tells which
            // answer was followed.
            QCOMPARE(file.readAll().startsWith("\x89PNG"), replace);
        }
    }

    void aFailedWriteSaysSoAndLeavesNothing()
    {
        f->dropPaths({f->makeFile("seite.html", 100000)});
        ProfileComparison *window = open();
        QTemporaryDir folder;

        // Through the dialog: a folder that does not exist.
        const QString missing = folder.filePath("fehlt/bild.png");
        bool dialogSeen = false;
        SeenMessageBox message;
        AnswerNextFileDialog(&dialogSeen, folder.path(), false, missing);
        // The message box answer is armed next to the dialog answer, both before the click.
        AnswerNextMessageBox(&message);
        window->saveButton()->click();
        QVERIFY(dialogSeen);
        QVERIFY(message.seen);
        QCOMPARE(message.title, QStringLiteral("Ladograf"));
        QCOMPARE(message.icon, QMessageBox::Warning);
        QVERIFY(message.text.startsWith(QStringLiteral("Das Diagramm konnte nicht als '")
                                        + QDir::toNativeSeparators(missing) + "' gespeichert werden."));
        // The failed save must not create the missing folder either.
        QVERIFY(!QFileInfo::exists(folder.filePath("fehlt")));

        // A folder in the way of the name: it stays, and nothing lies beside it.
        QVERIFY(QDir(folder.path()).mkdir("schon.svg"));
        // Reset, so the flag and texts checked next come from the second failure only.
        message = SeenMessageBox();
        AnswerNextMessageBox(&message);
        // saveTo skips the dialog and reports failure through its return value and a message box.
        QVERIFY(!window->saveTo(folder.filePath("schon.svg")));
        QVERIFY(message.seen);
        // The cause as the system gives it, not a guess.
        QVERIFY2(
            message.text.endsWith(QStringLiteral("\n\nUnter diesem Namen gibt es dort schon einen Ordner.")),
            qPrintable(message.text));
        // Hidden entries are listed too, so a leftover file whose name starts with a dot would
        // also fail the check.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList({"schon.svg"}));
        QVERIFY(QFileInfo(folder.filePath("schon.svg")).isDir());
    }

    void aScreenReaderReadsEveryBar()
    {
        f->dropPaths({f->makeFile("seite.html", 100000)});
        ProfileComparison *window = open();
        // The table is checked through the accessibility interface that a screen reader queries.
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(window->table());
        QVERIFY(table);
        QCOMPARE(table->role(), QAccessible::Table);
        QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Gesamtladezeit je Profil"));
        QAccessibleTableInterface *cells = table->tableInterface();
        QVERIFY(cells);
        // There is one row per profile and two columns, the name and the time.
        QCOMPARE(cells->rowCount(), kRateMax);
        QCOMPARE(cells->columnCount(), 2);
        QCOMPARE(cells->columnDescription(0), QStringLiteral("Profil"));
        QCOMPARE(cells->columnDescription(1), QStringLiteral("Gesamtladezeit"));
        for (int p = kRateMin; p <= kRateMax; ++p) {
            QAccessibleInterface *name = cells->cellAt(p - 1, 0);
            QAccessibleInterface *time = cells->cellAt(p - 1, 1);
            QVERIFY(name && time);
            QCOMPARE(name->text(QAccessible::Name), ProfileName(p));
            QCOMPARE(time->text(QAccessible::Name), window->chart()->figures().timeText(p));
            // Only the current profile, 4 by default, carries a description.
            QCOMPARE(name->text(QAccessible::Description),
                     p == 4 ? QStringLiteral("eingestelltes Profil") : QString());
        }
        QCOMPARE(cells->cellAt(3, 1)->text(QAccessible::Name), QStringLiteral("0:00:21"));
        QAccessibleInterface *chart = QAccessible::queryAccessibleInterface(window->chart());
        QCOMPARE(chart->text(QAccessible::Name),
                 QStringLiteral("Balkendiagramm der Gesamtladezeit je Profil"));
        QCOMPARE(chart->text(QAccessible::Description), QStringLiteral("Modem 56 kBit: 0:00:21"));

        // Tab reaches everything, in this order, and comes round again:
        // the figures, the model's controls (the round trip's only while
        // round trips count), the buttons, the views' tabs.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Focus starts on the chart when the window becomes active.
        QCOMPARE(QApplication::focusWidget(), window->chart());
        // The round trips box is checked first, so rttBox takes part in the tab chain.
        window->roundTripsBox()->setChecked(true);
        const QList<QWidget *> order = {
            window->table(),           window->encodingBox(), window->profilesBox(), window->roundTripsBox(),
            window->rttBox(),          window->httpBox(),     window->saveButton(),  window->closeButton(),
            window->views()->tabBar(), window->chart()};
        // Each Tab is sent to whatever has focus now. The last expected widget is the chart again,
        // which proves the chain wraps around.
        for (QWidget *next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }
};

// QTEST_MAIN creates the application object the widgets need, then runs every private slot as a
// test.
QTEST_MAIN(TestProfileComparison)
#include "tst_profilecomparison.moc"
