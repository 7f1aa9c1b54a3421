#include "ui/main/form1.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

#include "model/dropintake.h"
#include "model/droppedpaths.h"
#include "model/filelistmodel.h"
#include "model/filesystem.h"
#include "model/listcolumns.h"
#include "model/transferrates.h"
#include "services/banner.h"
#include "services/settings.h"
#include "services/shell.h"
#include "ui/about/infoform.h"
#include "ui/clickablepicture.h"
#include "ui/compare/profilecomparison.h"
#include "ui/main/filelistview.h"
#include "ui/main/listexport.h"
#include "ui/main/statuspanels.h"
#include "ui/messages.h"
#include "ui/pictures.h"
#include "ui/placement.h"
#include "ui/twips.h"
#include "ui/valueslider.h"

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The main window's client area: one plain widget that holds the controls
// at their places.
QWidget *clientArea(QMainWindow *window)
{
    auto *client = new QWidget(window);
    client->setObjectName(QStringLiteral("Client"));
    window->setCentralWidget(client);
    return client;
}

// What a drop or a paste of anything but files and folders gets.
void refuseNonFiles(QWidget *window)
{
    ShowProgramMessage(window, QMessageBox::Information,
                       text("Bitte nur Datei- und Verzeichnisnamen in die Liste ziehen."));
}

} // namespace

Form1::Form1(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_model(new FileListModel(this))
    , m_ui(BuildForm1Layout(clientArea(this)))
    , m_hints(m_ui.StatusPanel[1])
    , m_collector([this]() { yieldToEvents(); })
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("---"));
    setWindowIcon(ProgramIcon());
    setFixedSize(m_ui.clientSize);
    // Every row shows the note page; the folder picture is shown by none.
    m_model->setRowDecoration(PictureIcon(QStringLiteral(":/images/note16.svg")));
    m_ui.Liste->setFileModel(m_model);

    connect(m_ui.Liste->header(), &QHeaderView::sectionClicked, this,
            [this](int logical) { ListeColumnClick(logical + 1); });
    connect(m_ui.Liste, &FileListView::listClicked, this, &Form1::ListeClick);
    connect(m_ui.Liste, &FileListView::selectionEdited, this, &Form1::ListeClick);
    connect(m_ui.Liste, &FileListView::dropped, this, &Form1::ListeOLEDragDrop);
    createActions();
    for (const auto &[index, button] : m_ui.Btn)
        connect(button, &QPushButton::clicked, this, [this, index = index]() { BtnClick(index); });
    // However the box changes (mouse, keyboard, assistive technology), the
    // tips follow it.
    connect(m_ui.ToolTipCheck, &QCheckBox::toggled, this,
            [this](bool checked) { LoadToolTips(checked ? 1 : 0); });
    for (int i : {SliderRate, SliderAvailability})
        connect(m_ui.Regler[size_t(i)], &QSlider::valueChanged, this,
                [this, i]() { ServeRegler(int16_t(i)); });
    connect(m_ui.Image1, &ClickablePicture::clicked, this, []() { OpenMakerSite(); });
    connect(m_ui.Image2, &ClickablePicture::clicked, this, []() { OpenMagazineSite(); });

    // The comparison opens from the total time's box and by Ctrl+P.
    for (QWidget *box : {static_cast<QWidget *>(m_ui.Label1[2]), static_cast<QWidget *>(m_ui.Picture1eeeeeee),
                         static_cast<QWidget *>(m_ui.GesamtzeitLabel)})
        box->installEventFilter(this);
    m_comparisonAction = new QAction(QStringLiteral("&Profilvergleich"), this);
    m_comparisonAction->setObjectName(QStringLiteral("ProfileComparisonAction"));
    m_comparisonAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    m_comparisonAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_comparisonAction, &QAction::triggered, this, &Form1::ShowProfileComparison);
    addAction(m_comparisonAction);

    connect(qApp, &QGuiApplication::commitDataRequest, this, [this]() { Form_QueryUnload(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this]() {
        if (!m_positionSaved)
            Form_QueryUnload();
    });
}

Form1::~Form1() = default;

// --- start-up and shutdown -------------------------------------------------------

void Form1::Form_Load()
{
    const SettingsBatch writeOnce; // start-up stores the sliders once, at its end
    setWindowTitle(QStringLiteral("Ladograf"));
    showBanner(ChooseBanner() == Banner::Magazine);
    m_ui.ToolTipCheck->setToolTip(text("Schaltet die automatischen Hinweise ein oder aus"));
    UserInfoLeereListe();

    const std::optional<int32_t> rate
        = WholeNumberFromText(GetProgSetting(QStringLiteral("Regler0"), kRateDefault));
    m_ui.Regler[SliderRate]->setValue(ValidReglerValue(kRateSlider, rate.value_or(-1)));
    ServeRegler(kRateSlider);
    const std::optional<int32_t> availability
        = WholeNumberFromText(GetProgSetting(QStringLiteral("Regler1"), kAvailabilityDefault));
    m_ui.Regler[SliderAvailability]->setValue(
        ValidReglerValue(kAvailabilitySlider, availability.value_or(-1)));
    ServeRegler(kAvailabilitySlider);

    ChkSituation();
    show();
    m_ui.Liste->setFocus();
    RestoreFormPos(this);
}

void Form1::showBanner(bool magazine)
{
    // The magazine's banner takes the maker's place when it shows.
    if (magazine)
        m_ui.Image2->setGeometry(m_ui.Image1->geometry());
    m_ui.Image1->setVisible(!magazine);
    m_ui.Image2->setVisible(magazine);
}

void Form1::Form_QueryUnload()
{
    const SettingsBatch writeOnce;
    SaveFormPos(this);
    m_positionSaved = true;
}

void Form1::closeEvent(QCloseEvent *event)
{
    Form_QueryUnload();
    m_closing = true; // a drop waiting at a yield stops there
    m_collector.stop();
    // The comparison shows this window's list; it goes with it.
    if (m_comparison)
        m_comparison->close();
    event->accept();
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    // Only the boxes of the total time are watched.
    if (event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        ShowProfileComparison();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- sliders, buttons, hints ----------------------------------------------------------

void Form1::ServeRegler(int16_t index)
{
    const int16_t position = int16_t(m_ui.Regler[size_t(index)]->value());
    const QString valueText = ApplyReglerValue(index, position);
    m_ui.ReglerLabel[size_t(index)]->setText(valueText);
    m_ui.Regler[size_t(index)]->setValueText(valueText);
    SaveProgSetting(QStringLiteral("Regler%1").arg(index), int(position));
    m_model->flushAdded();
    if (m_model->rowCount() > 0)
        ChkSituation();
    else
        Q_EMIT figuresChanged();
}

void Form1::BtnClick(int index)
{
    switch (index) {
    case BtnClearList:
        m_model->clear();
        m_ui.Liste->setFocus();
        UserInfoLeereListe();
        ChkSituation();
        break;
    case BtnSelectAll:
    case BtnSelectNone:
    case BtnInvertSelection: {
        const SelectionMode mode = index == BtnSelectAll    ? SelectionMode::All
                                   : index == BtnSelectNone ? SelectionMode::None
                                                            : SelectionMode::Invert;
        ListeSelect(int16_t(mode));
        m_ui.Liste->setFocus();
        ChkSituation();
        break;
    }
    case BtnDeleteSelected:
        ClearAllSelectedItems();
        m_ui.Liste->setFocus();
        ChkSituation();
        break;
    case BtnInfo:
        InfoForm::Show();
        break;
    case BtnRecalculate:
        ChkSituation();
        break;
    case BtnEnd:
        close();
        break;
    case BtnHelp:
        ShowOnlineHelp(QString(), 0);
        break;
    default:
        break;
    }
}

void Form1::UserInfo(const QString &hint)
{
    m_hints.show(hint);
}

void Form1::UserInfoLeereListe()
{
    UserInfo(text("Ziehen Sie die zu prüfenden Dateien in die obige Liste ..."));
}

void Form1::LoadToolTips(int16_t mode)
{
    struct Tip {
        QWidget *control;
        const char *text;
    };
    const Tip tips[] = {
        {m_ui.Liste, "Ziehen Sie die Namen der zu prüfenden Dateien in diese Liste"},
        {m_ui.Btn.at(BtnClearList), "Löscht alle Dateinamen aus der obenstehenden Liste"},
        {m_ui.Btn.at(BtnSelectAll), "Markiert alle Dateien in der Liste als ausgewählt"},
        {m_ui.Btn.at(BtnSelectNone), "Löscht alle Dateimarkierungen"},
        {m_ui.Btn.at(BtnInvertSelection), "Kehrt die aktuelle Dateiauswahl um"},
        {m_ui.Btn.at(BtnDeleteSelected), "Löscht alle markierten Dateinamen aus der obenstehenden Liste"},
        {m_ui.Btn.at(BtnRecalculate), "Startet die Bearbeitung aller markierten Dateien in der Liste"},
        {m_ui.Btn.at(BtnEnd), "Beendet das Programm"},
        {m_ui.Btn.at(BtnInfo), "Gibt Zusatzinfos über das Programm"},
        {m_ui.Btn.at(BtnHelp), "Startet die Online-Hilfe"},
        {m_ui.Progress, "Zeigt den aktuellen Verarbeitungsstand an"},
        {m_ui.StatusPanel[0], "Kleine Statistik über die Dateien in der Liste"},
        {m_ui.StatusPanel[1], "Programmstatus und Hinweise für den Anwender"},
    };
    for (const Tip &tip : tips)
        tip.control->setToolTip(mode ? text(tip.text) : QString());
}

// --- recalculation --------------------------------------------------------------------

void Form1::ChkSituation()
{
    setCursor(Qt::WaitCursor);
    m_ui.Progress->setRange(0, 100);
    // The bar is only redrawn when a pass runs long enough to be watched.
    QElapsedTimer clock;
    clock.start();
    const float rate
        = EffectiveRate(m_ui.Regler[SliderRate]->value(), m_ui.Regler[SliderAvailability]->value());
    const PassTotals totals = m_model->recalculate(rate, [&](int percent) {
        if (clock.elapsed() >= 100)
            m_ui.Progress->setValue(percent);
    });
    SelectedCount = totals.selected;
    m_ui.Btn[BtnDeleteSelected]->setEnabled(SelectedCount > 0);
    m_ui.Btn[BtnRecalculate]->setEnabled(SelectedCount > 0);
    m_ui.Status->setCountText(CountText(totals.rows, SelectedCount));
    m_ui.GesamtzeitLabel->setText(TotalText(totals.seconds, totals.size));
    unsetCursor();
    m_ui.Progress->setValue(0);
    Q_EMIT figuresChanged();
}

// --- the comparison of the profiles -------------------------------------------------

ProfileFigures Form1::profileFigures() const
{
    ProfileFigures figures;
    for (int profile = kRateMin; profile <= kRateMax; ++profile)
        figures.names[size_t(profile)] = ProfileName(profile);
    figures.seconds = m_model->totalSecondsByProfile(m_ui.Regler[SliderAvailability]->value());
    figures.current = m_ui.Regler[SliderRate]->value();
    figures.availabilityPercent = m_ui.Regler[SliderAvailability]->value();
    figures.selected = SelectedCount;
    return figures;
}

void Form1::ShowProfileComparison()
{
    ProfileComparison *window = ProfileComparison::Show(profileFigures(), this, centralWidget()->font());
    if (m_comparison == window)
        return;
    m_comparison = window;
    // Every pass refreshes it while it is open; it goes away on closing.
    connect(this, &Form1::figuresChanged, window, [this, window]() { window->setFigures(profileFigures()); });
    connect(window, &ProfileComparison::profileChosen, this,
            [this](int profile) { m_ui.Regler[SliderRate]->setValue(profile); });
}

// --- selection, deletion, sorting --------------------------------------------------

void Form1::ListeSelect(int16_t mode)
{
    // Modes other than these change nothing.
    if (mode == int16_t(SelectionMode::None) || mode == int16_t(SelectionMode::All)
        || mode == int16_t(SelectionMode::Invert))
        m_model->select(SelectionMode(mode));
}

void Form1::ClearAllSelectedItems()
{
    m_model->removeSelected();
}

void Form1::ListeColumnClick(int column)
{
    if (column == LastSortColumn) {
        m_model->setSortOrder(m_model->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                         : Qt::AscendingOrder);
    } else {
        LastSortColumn = int16_t(column);
        m_model->setSortKey(SortKeyOfColumn(column - 1));
        m_model->setSorted(true);
    }
    ChkSituation();
}

void Form1::ListeClick()
{
    ChkSituation();
}

// --- keyboard ways in and the list's menu ------------------------------------------------

void Form1::createActions()
{
    auto make = [this](const char *caption, const QKeySequence &keys, QWidget *scope, auto slot) {
        auto *action = new QAction(text(caption), this);
        if (!keys.isEmpty())
            action->setShortcut(keys);
        // Keys of list actions act while the list has the focus; the others
        // anywhere in the window.
        action->setShortcutContext(scope == m_ui.Liste ? Qt::WidgetWithChildrenShortcut : Qt::WindowShortcut);
        scope->addAction(action);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_actions.addFiles
        = make("&Dateien hinzufügen …", QKeySequence::Open, this, [this]() { AddFilesFromDialog(); });
    m_actions.addFolder = make("&Ordner hinzufügen …", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), this,
                               [this]() { AddFolderFromDialog(); });
    m_actions.paste = make("&Einfügen", QKeySequence::Paste, m_ui.Liste, [this]() { PasteFromClipboard(); });
    m_actions.paste->setShortcuts({QKeySequence::Paste, QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    m_actions.selectAll
        = make("Alle aus&wählen", QKeySequence::SelectAll, m_ui.Liste, [this]() { BtnClick(BtnSelectAll); });
    m_actions.selectNone = make("&Keine Auswahl", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), m_ui.Liste,
                                [this]() { BtnClick(BtnSelectNone); });
    m_actions.invert = make("Auswahl &umkehren", QKeySequence(Qt::CTRL | Qt::Key_I), m_ui.Liste,
                            [this]() { BtnClick(BtnInvertSelection); });
    // Removes rows from the list, never a file.
    m_actions.remove = make("Ausgewählte aus der Liste &entfernen", QKeySequence::Delete, m_ui.Liste,
                            [this]() { BtnClick(BtnDeleteSelected); });
    m_actions.copyRows = make("Ausgewählte Zeilen &kopieren", QKeySequence::Copy, m_ui.Liste,
                              [this]() { CopySelectedRows(); });
    m_actions.copyPath
        = make("&Pfad kopieren", QKeySequence(), m_ui.Liste, [this]() { CopyPath(m_menuRow); });
    m_actions.showFolder = make("Im Datei&manager zeigen", QKeySequence(), m_ui.Liste,
                                [this]() { ShowInFileManager(m_menuRow); });
    m_actions.saveCsv = make("Liste als &CSV speichern …", QKeySequence(Qt::CTRL | Qt::Key_S), this,
                             [this]() { SaveListAsCsvFromDialog(); });
    const char *sortCaptions[] = {"nach &Dateiname", "nach &Größe", "nach D&atum", "nach Da&uer"};
    for (int column = kHeaderName; column <= kHeaderTime; ++column) {
        // The same rule as a click on that column's header.
        QAction *action = make(sortCaptions[column - 1], QKeySequence(), m_ui.Liste,
                               [this, column]() { ListeColumnClick(column); });
        action->setCheckable(true);
        m_actions.sortBy[size_t(column - 1)] = action;
    }
    m_actions.help = make("H&ilfe", QKeySequence::HelpContents, this, [this]() { BtnClick(BtnHelp); });

    connect(m_ui.Liste, &FileListView::menuWanted, this, &Form1::showListMenu);
}

void Form1::showListMenu(const QPoint &viewportPos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ListMenu"));
    menu.addAction(m_actions.addFiles);
    menu.addAction(m_actions.addFolder);
    menu.addAction(m_actions.paste);
    menu.addSeparator();
    menu.addAction(m_actions.selectAll);
    menu.addAction(m_actions.selectNone);
    menu.addAction(m_actions.invert);
    menu.addAction(m_actions.remove);
    menu.addSeparator();
    // The row under the pointer (or the current row, from the keyboard).
    const QModelIndex under = m_ui.Liste->indexAt(viewportPos);
    m_menuRow = under.isValid() ? under.row() : -1;
    m_actions.copyPath->setEnabled(m_menuRow >= 0);
    m_actions.showFolder->setEnabled(m_menuRow >= 0);
    menu.addAction(m_actions.copyRows);
    menu.addAction(m_actions.copyPath);
    menu.addAction(m_actions.showFolder);
    menu.addAction(m_actions.saveCsv);
    menu.addAction(m_comparisonAction);
    menu.addSeparator();
    QMenu *sorting = menu.addMenu(text("&Sortieren"));
    sorting->setObjectName(QStringLiteral("SortMenu"));
    for (size_t i = 0; i < m_actions.sortBy.size(); ++i) {
        QAction *action = m_actions.sortBy[i];
        const bool current = m_model->sorted() && m_model->sortKey() == SortKeyOfColumn(int(i));
        action->setChecked(current);
        sorting->addAction(action);
    }
    menu.exec(m_ui.Liste->viewport()->mapToGlobal(viewportPos));
}

void Form1::TakeInPaths(const std::vector<QByteArray> &paths)
{
    if (paths.empty())
        return;
    // From the event loop, as a drop is, so it never runs inside another handler.
    QMetaObject::invokeMethod(
        this, [this, paths]() { handleDroppedPaths(paths); }, Qt::QueuedConnection);
}

void Form1::AddFilesFromDialog()
{
    const QList<QUrl> urls = QFileDialog::getOpenFileUrls(this, text("Dateien hinzufügen"));
    std::vector<QByteArray> paths;
    for (const QUrl &url : urls) {
        if (std::optional<QByteArray> path = LocalPathFromFileUrl(url.toEncoded()))
            paths.push_back(*path);
    }
    TakeInPaths(paths);
}

void Form1::AddFolderFromDialog()
{
    const QUrl url = QFileDialog::getExistingDirectoryUrl(this, text("Ordner hinzufügen"));
    if (std::optional<QByteArray> path = LocalPathFromFileUrl(url.toEncoded()))
        TakeInPaths({*path});
}

void Form1::PasteFromClipboard()
{
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    const std::optional<std::vector<QByteArray>> paths = copied ? CopiedLocalPaths(*copied) : std::nullopt;
    if (!paths) {
        refuseNonFiles(this);
        return;
    }
    TakeInPaths(*paths);
}

void Form1::CopySelectedRows()
{
    m_model->flushAdded();
    QGuiApplication::clipboard()->setText(SelectedRowsAsText(*m_model));
}

void Form1::CopyPath(int row)
{
    if (row >= 0 && row < m_model->rowCount())
        QGuiApplication::clipboard()->setText(m_model->path(row));
}

void Form1::ShowInFileManager(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const std::string_view path = m_model->nativePath(row);
    const size_t slash = path.rfind(NativeSeparator());
    if (slash == std::string_view::npos)
        return;
    ShowFolder(QByteArray(path.data(), qsizetype(slash == 0 ? 1 : slash)));
}

void Form1::SaveListAsCsvFromDialog()
{
    // The dialog asks before it replaces a file.
    const QString fileName = QFileDialog::getSaveFileName(
        this, text("Liste als CSV speichern"), text("Ladezeiten.csv"), text("CSV-Dateien (*.csv)"));
    if (fileName.isEmpty())
        return;
    m_model->flushAdded();
    QString whyNot;
    if (!SaveListAsCsv(*m_model, m_ui.Regler[SliderRate]->value(), m_ui.Regler[SliderAvailability]->value(),
                       fileName, &whyNot))
        ShowProgramMessage(this, QMessageBox::Information,
                           text("Die Liste konnte nicht gespeichert werden:\n") + fileName + QLatin1Char('\n')
                               + whyNot);
}

// --- collecting files -----------------------------------------------------------------

void Form1::yieldToEvents()
{
    m_hints.refresh();
    // Showing new rows costs the view a relayout of the whole list, so it is
    // done a few times a second, not at every yield.
    if (!m_rowsShown.isValid() || m_rowsShown.elapsed() >= 200) {
        m_model->flushAdded();
        m_rowsShown.start();
    }
    m_hints.setDeferred(false); // what runs at the yield shows its hints at once
    QCoreApplication::processEvents();
    m_hints.setDeferred(m_dropRunning);
}

void Form1::ListeOLEDragDrop(const QMimeData *mimeData)
{
    const std::optional<std::vector<QByteArray>> paths
        = mimeData ? DroppedLocalPaths(*mimeData) : std::nullopt;
    if (!paths) {
        refuseNonFiles(this);
        return;
    }
    handleDroppedPaths(*paths);
}

void Form1::handleDroppedPaths(const std::vector<QByteArray> &paths)
{
    if (m_dropRunning)
        return;
    m_dropRunning = true;
    m_hints.setDeferred(true);
    m_ui.Liste->setDropsAccepted(false);

    m_model->setSorted(false);
    m_ui.Progress->setMinimum(0);
    m_ui.Progress->setValue(0);
    m_ui.Progress->setMaximum(int(paths.size()));
    setCursor(Qt::WaitCursor);

    TakeInDroppedPaths(
        paths, m_collector,
        {.beginEntry = [this](int entry) { m_ui.Progress->setValue(entry); },
         .refuse =
             [this](std::string_view path) {
                 m_hints.refresh(true); // the latest row shows while the message is up
                 m_hints.setDeferred(false);
                 m_model->flushAdded();
                 ShowProgramMessage(
                     this, QMessageBox::NoIcon,
                     text("Der Verzeichnisname '") + DisplayPath(path) + QStringLiteral("'\n")
                         + text("enthält ungültige Zeichen und wird daher nicht berücksichtigt."));
                 m_hints.setDeferred(true);
             },
         .add = [this](std::string_view path) { AddToList(path); },
         .stop = [this]() { return m_closing; },
         .found
         = [this](const PathList &files, const PathList &folders) { m_model->takeFound(files, folders); }});

    m_hints.setDeferred(false);
    m_dropRunning = false;
    m_ui.Liste->setDropsAccepted(true);
    // The walk's lists have served; a big tree's paths need not be kept twice.
    m_collector.release();
#ifdef __GLIBC__
    malloc_trim(0); // and give what the walk used back to the system
#endif
    if (m_closing) {
        // The window was closed at a yield: leave quietly, nothing is shown any more.
        unsetCursor();
        Q_EMIT dropFinished();
        return;
    }
    m_ui.Progress->setValue(0);
    m_model->setSorted(true);
    UserInfo(text("Eintragung beendet"));
    unsetCursor();
    ChkSituation();
    Q_EMIT dropFinished();
}

void Form1::WalkFolder(std::string_view path, bool first)
{
    m_collector.WalkFolder(path, first);
}

void Form1::AddToList(std::string_view path)
{
    if (!m_model->addRow(path))
        return; // already listed
    m_hints.showAddedPath(path);
    AddedRowCount = int16_t((AddedRowCount + 1) % 64);
    if (AddedRowCount == 0)
        yieldToEvents();
}
