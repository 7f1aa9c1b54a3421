#include "ui/main/form1.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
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
#include "ui/messages.h"
#include "ui/pictures.h"
#include "ui/placement.h"
#include "ui/twips.h"

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

Form1::Form1(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_model(new FileListModel(this))
    , m_ui(BuildForm1Layout(this))
    , m_hints(m_ui.StatusPanel[1])
    , m_collector([this]() { yieldToEvents(); })
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("---"));
    setWindowIcon(ProgramIcon());
    setFixedSize(TwipsToPixelsX(9375), TwipsToPixelsY(6090));
    // Every row shows the note page; the folder picture is shown by none.
    m_model->setRowDecoration(PictureIcon(QStringLiteral(":/images/note16.svg")));
    m_ui.Liste->setFileModel(m_model);

    connect(m_ui.Liste->header(), &QHeaderView::sectionClicked, this,
            [this](int logical) { ListeColumnClick(logical + 1); });
    connect(m_ui.Liste, &FileListView::listClicked, this, &Form1::ListeClick);
    connect(m_ui.Liste, &FileListView::selectionEdited, this, &Form1::ListeClick);
    connect(m_ui.Liste, &FileListView::dropped, this, &Form1::ListeOLEDragDrop);
    for (const auto &[index, button] : m_ui.Btn)
        connect(button, &QPushButton::clicked, this, [this, index = index]() { BtnClick(index); });
    connect(m_ui.ToolTipCheck, &QCheckBox::clicked, this,
            [this]() { LoadToolTips(m_ui.ToolTipCheck->isChecked() ? 1 : 0); });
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
    setWindowTitle(QStringLiteral("Ladograf"));
    showBanner(ChooseBanner() == Banner::Magazine);
    m_ui.ToolTipCheck->setToolTip(text("Schaltet die automatischen Hinweise ein oder aus"));
    DefineStandardTransferRates();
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
    return QWidget::eventFilter(watched, event);
}

// --- sliders, buttons, hints ----------------------------------------------------------

void Form1::ServeRegler(int16_t index)
{
    const int16_t position = int16_t(m_ui.Regler[size_t(index)]->value());
    m_ui.ReglerLabel[size_t(index)]->setText(ApplyReglerValue(index, position));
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
    const PassTotals totals = m_model->recalculate(EffectiveRate(), [&](int percent) {
        if (clock.elapsed() >= 100)
            m_ui.Progress->setValue(percent);
    });
    SelectedCount = totals.selected;
    m_ui.Btn[BtnDeleteSelected]->setEnabled(SelectedCount > 0);
    m_ui.Btn[BtnRecalculate]->setEnabled(SelectedCount > 0);
    m_ui.StatusPanel[0]->setText(CountText(totals.rows, SelectedCount));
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
        figures.names[size_t(profile)] = TransferRates[size_t(profile)].name;
    figures.seconds = m_model->totalSecondsByProfile(ServerAvailability);
    figures.current = m_ui.Regler[SliderRate]->value();
    figures.availabilityPercent = m_ui.Regler[SliderAvailability]->value();
    figures.selected = SelectedCount;
    return figures;
}

void Form1::ShowProfileComparison()
{
    ProfileComparison *window = ProfileComparison::Show(profileFigures(), this);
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
        ShowProgramMessage(this, QMessageBox::Information,
                           text("Bitte nur Datei- und Verzeichnisnamen in die Liste ziehen."));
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
                 m_hints.refresh();
                 m_hints.setDeferred(false);
                 m_model->flushAdded();
                 ShowProgramMessage(
                     this, QMessageBox::NoIcon,
                     text("Der Verzeichnisname '") + DisplayPath(path) + QStringLiteral("'\n")
                         + text("enthält ungültige Zeichen und wird daher nicht berücksichtigt."));
                 m_hints.setDeferred(true);
             },
         .add = [this](std::string_view path) { AddToList(path); },
         .stop = [this]() { return m_closing; }});

    m_hints.refresh();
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
