#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleTableInterface>
#include <QAccessibleValueInterface>
#include <QDesktopServices>

#include "mainwindowfixture.h"
#include "ui/about/infoform.h"
#include "ui/compare/profilecomparison.h"

// What assistive technology is given: roles, names, value texts, the list
// as a table of its four visible columns with the list's own selection, and
// the actions a screen reader user takes.
class TestAccessibility : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindowFixture> f;
    static QAccessibleInterface *of(QObject *object) { return QAccessible::queryAccessibleInterface(object); }
    QAccessibleTableInterface *table() const { return of(f->liste())->tableInterface(); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<MainWindowFixture>();
        f->start();
    }
    void cleanup() { f.reset(); }

    void windowsAndPanels()
    {
        QCOMPARE(of(f->form.get())->role(), QAccessible::Window);
        QCOMPARE(of(f->form.get())->text(QAccessible::Name), QStringLiteral("Ladograf"));
        // The panels are containers, not frames that read as windows.
        for (const char *panel : {"Picture1sss", "Picture1eee", "Picture1eeeeeee", "Picture28387763"}) {
            QWidget *w = f->control<QWidget>(QString::fromLatin1(panel));
            QVERIFY2(!qobject_cast<QFrame *>(w), panel);
            QVERIFY2(of(w)->role() != QAccessible::Border && of(w)->role() != QAccessible::Window, panel);
        }
        f->click(BtnInfo);
        QCOMPARE(of(InfoForm::instance())->role(), QAccessible::Dialog);
        QCOMPARE(of(InfoForm::instance())->text(QAccessible::Name), QStringLiteral("Ladograf - Info"));
        QCOMPARE(of(InfoForm::instance()->Line1)->role(), QAccessible::Separator);
        // The comparison is announced as a window of its own (it read as a filler).
        f->form->ShowProfileComparison();
        QCOMPARE(of(ProfileComparison::instance())->role(), QAccessible::Dialog);
        QCOMPARE(of(ProfileComparison::instance())->text(QAccessible::Name),
                 QStringLiteral("Profilvergleich"));
        delete ProfileComparison::instance();
        // Its keyboard order is its three buttons; the banner takes no focus
        // there (Enter on it would open a site).
        QCOMPARE(InfoForm::instance()->Image1->focusPolicy(), Qt::NoFocus);
    }

    void namesAndValues()
    {
        QCOMPARE(of(f->liste())->text(QAccessible::Name),
                 QStringLiteral("Liste der zu prüfenden Dateien (Mit der Maus hier hineinziehen... )"));
        QCOMPARE(of(f->progress())->text(QAccessible::Name), QStringLiteral("Verarbeitungsstand"));
        const QStringList names = {"Transferrate", "Serververfügbarkeit"};
        for (int i = 0; i < 2; ++i)
            QCOMPARE(of(f->slider(i))->text(QAccessible::Name), names[i]);
        QCOMPARE(of(f->slider(0))->text(QAccessible::Value), QStringLiteral("Modem 56 kBit"));
        QCOMPARE(of(f->slider(0))->valueInterface()->currentValue().toInt(), 4);
        QCOMPARE(of(f->slider(1))->text(QAccessible::Value), QStringLiteral("90 %"));
        f->slider(1)->setValue(91);
        QCOMPARE(of(f->slider(1))->text(QAccessible::Value), QStringLiteral("91 %"));
        QCOMPARE(of(f->slider(1))->text(QAccessible::Description), QStringLiteral("91 %"));
        f->slider(0)->setValue(11);
        QCOMPARE(of(f->slider(0))->text(QAccessible::Value), QStringLiteral("DSL 768 kBit"));

        // The banner that shows is a link named by its tip.
        ClickablePicture *banner = f->banner(1)->isVisible() ? f->banner(1) : f->banner(2);
        QCOMPARE(of(banner)->role(), QAccessible::Link);
        QCOMPARE(of(banner)->text(QAccessible::Name), banner->toolTip());
    }

    void theListAsATable()
    {
        const QString page = f->makeFile(QStringLiteral("t/seite.htm"), 100000,
                                         QDateTime(QDate(2002, 3, 5), QTime(14, 7, 9)));
        const QString style = f->makeFile(QStringLiteral("t/stil.css"), 10);
        const QString image = f->makeFile(QStringLiteral("t/bild.png"), 20);
        f->dropPaths({page, style, image});
        QAccessibleTableInterface *t = table();
        QVERIFY(t);
        // Four visible columns: no spacer, no hidden keys.
        QCOMPARE(t->columnCount(), 4);
        QCOMPARE(t->rowCount(), 3);
        QStringList headers;
        for (int c = 0; c < t->columnCount(); ++c)
            headers << t->columnDescription(c);
        QCOMPARE(headers, QStringList({"Dateiname", "Größe", "Datum", "Dauer h:mm:ss"}));
        QCOMPARE(of(f->liste())->childCount(), 16); // a header row and three rows, four cells each
        QCOMPARE(of(f->liste())->child(1)->role(), QAccessible::ColumnHeader);
        const int row = f->rowOf(page);
        QCOMPARE(t->cellAt(row, 1)->text(QAccessible::Name), QStringLiteral("97,7 KB"));
        QCOMPARE(t->cellAt(row, 3)->text(QAccessible::Name), QStringLiteral("0:00:21"));
        QCOMPARE(of(f->liste())->indexOfChild(t->cellAt(row, 2)), (row + 1) * 4 + 2);

        // Every selected row says so, and the count is the status panel's.
        f->model()->setSelected(0, false);
        f->form->ChkSituation();
        QCOMPARE(f->countText(), QStringLiteral("3 Dateien, davon 2 ausgewählt"));
        QCOMPARE(t->selectedRowCount(), 2);
        QCOMPARE(t->selectedRows(), QList<int>({1, 2}));
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c)
                QCOMPARE(t->cellAt(r, c)->state().selected, r != 0);
            QCOMPARE(t->isRowSelected(r), r != 0);
        }

        // A pass brings new figures, not new cells: a screen reader may still
        // be reading the one it was told of (the focused row's). The view
        // tells the table so only while assistive technology listens, which
        // it does not offscreen (atspi_table checks it over AT-SPI).
        const QAccessible::Id cell = QAccessible::uniqueId(t->cellAt(1, 3));
        QAccessibleTableModelChangeEvent figures(f->liste(), QAccessibleTableModelChangeEvent::DataChanged);
        figures.setFirstRow(0);
        figures.setLastRow(2);
        t->modelChange(&figures);
        QVERIFY(QAccessible::accessibleInterface(cell));
        QCOMPARE(QAccessible::uniqueId(t->cellAt(1, 3)), cell);

        // Selecting through the table is a click: the selection and the pass.
        QVERIFY(t->selectRow(0));
        QCOMPARE(f->countText(), QStringLiteral("3 Dateien, davon 3 ausgewählt"));
        QVERIFY(t->unselectRow(2));
        QCOMPARE(f->selection(), QList<bool>({true, true, false}));
        QCOMPARE(f->countText(), QStringLiteral("3 Dateien, davon 2 ausgewählt"));
        QCOMPARE(t->selectedRowCount(), 2);

        // Cells are made anew when rows go.
        f->click(BtnDeleteSelected);
        QCOMPARE(t->rowCount(), 1);
        QCOMPARE(t->cellAt(0, 0)->text(QAccessible::Name), f->rowPaths().first());
        QVERIFY(!t->cellAt(1, 0));
    }

    void theTipsFollowTheirBoxThroughItsAction()
    {
        QAccessibleActionInterface *actions = of(f->tipsCheck())->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        actions->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(f->tipsCheck()->isChecked());
        QCOMPARE(f->button(BtnEnd)->toolTip(), QStringLiteral("Beendet das Programm"));
        actions->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(f->button(BtnEnd)->toolTip(), QString());
    }

    void theBannerFromTheKeyboard()
    {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "handle");
        ClickablePicture *banner = f->banner(1)->isVisible() ? f->banner(1) : f->banner(2);
        // The next stop after "&Ende".
        f->button(BtnEnd)->setFocus();
        QTest::keyClick(f->button(BtnEnd), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(banner));
        QTest::keyClick(banner, Qt::Key_Space);
        QTest::keyClick(banner, Qt::Key_Return);
        of(banner)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.urls.size(), 3);
        // It shows where the focus is.
        const QImage withFocus = banner->grab().toImage();
        f->liste()->setFocus();
        const QImage without = banner->grab().toImage();
        QCOMPARE(withFocus.pixelColor(1, 1), banner->palette().color(QPalette::Highlight));
        QVERIFY(without.pixelColor(1, 1) != withFocus.pixelColor(1, 1));
    }

    void theListShowsItsFocus()
    {
        // With no row at all there is no current row to frame; the list is.
        f->liste()->setFocus();
        const QImage focused = f->liste()->viewport()->grab().toImage();
        f->button(BtnEnd)->setFocus();
        const QImage unfocused = f->liste()->viewport()->grab().toImage();
        const QColor highlight = f->liste()->palette().color(QPalette::Highlight);
        QCOMPARE(focused.pixelColor(0, 40), highlight);
        QCOMPARE(focused.pixelColor(focused.width() / 2, focused.height() - 1), highlight);
        QVERIFY(unfocused.pixelColor(0, 40) != highlight);
    }

    void statusPanelsHoldTheirText()
    {
        for (int number : {1, 2}) {
            QLabel *panel = f->statusPanel(number);
            QVERIFY(panel->height() >= panel->fontMetrics().height() + 2 * panel->frameWidth());
            QVERIFY(panel->height() >= 18); // 270 twips
        }
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
