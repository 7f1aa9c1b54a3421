/*
 * The main window: it builds the layout, then wires one FileListModel, its view, the drop
 * controller, the list actions, the comparison feed and the transfer column together. Nearly every
 * user action (buttons, sliders, clicks in the list or its header) ends in ChkSituation, which
 * recalculates the whole list and emits figuresChanged for the comparison and the transfer column.
 * Dropped or chosen paths reach the DropController from the event loop; a completed intake reports
 * what was left out and recalculates. Form_Load reads the sliders from the settings and shows the
 * window; the position is saved on close, at session commit, or at quit if not yet saved.
 */
#include "ui/main/form1.h"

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

#include <algorithm>
#include <unordered_set>

#include "model/figures/transferrates.h"
#include "model/intake/droppedpaths.h"
#include "model/intake/leftouttext.h"
#include "model/list/listcolumns.h"
#include "services/banner.h"
#include "services/settings.h"
#include "services/shell.h"
#include "ui/about/infoform.h"
#include "ui/clickablepicture.h"
#include "ui/compare/comparisonsettings.h"
#include "ui/compare/profilechart.h"
#include "ui/compare/profilecomparison.h"
#include "ui/main/comparisonfeed.h"
#include "ui/main/dropcontroller.h"
#include "ui/main/filelistmodel.h"
#include "ui/main/filelistview.h"
#include "ui/main/listactions.h"
#include "ui/main/statuspanels.h"
#include "ui/main/transfercolumn.h"
#include "ui/main/transferdialog.h"
#include "ui/messages.h"
#include "ui/page/pageview.h"
#include "ui/pictures.h"
#include "ui/placement.h"
#include "ui/valueslider.h"

namespace {

// The main window's client area: one plain widget that holds the controls
// at their places.
QWidget *clientArea(QMainWindow *window)
{
    // Parented to the window and set as its central widget before BuildForm1Layout places the
    // controls in it.
    auto *client = new QWidget(window);
    client->setObjectName(QStringLiteral("Client"));
    window->setCentralWidget(client);
    return client;
}

} // namespace

// m_hints reads m_ui.StatusPanel[1], and members are initialised in declaration order, so this
// relies on m_ui being declared before m_hints.
Form1::Form1(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_model(new FileListModel(this))
    , m_ui(BuildForm1Layout(clientArea(this)))
    , m_hints(m_ui.StatusPanel[1])
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("---"));
    // X11 takes the window's icon at 16, 32, 64 and 128 pixels when the
    // window is shown: they are drawn meanwhile on another thread.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        DrawPicturesAhead(kProgramIconResource, {{16, 16}, {32, 32}, {64, 64}, {128, 128}});
    setWindowIcon(ProgramIcon());
    // The window cannot be resized, which is why showing the extra column takes room from the path
    // column instead.
    setFixedSize(m_ui.clientSize);
    // Every row shows the note page; the folder picture is shown by none.
    m_model->setRowDecoration(PictureIcon(QStringLiteral(":/images/note16.svg")));
    m_transferColumn = new TransferColumn(m_model, &m_transferWork, this);
    // The extra column's text is asked for by list position, not view row; the model does that
    // conversion.
    m_model->setExtraColumn(TransferColumn::header(),
                            [column = m_transferColumn](int position) { return column->text(position); });
    m_model->list().setOuterKeys([column = m_transferColumn]() { return column->keys(); });
    // setFileModel runs fitColumns, which places the extra column only if hasExtraColumn is true,
    // so setExtraColumn must come before this line.
    m_ui.Liste->setFileModel(m_model);
    // The optional column is shown and hidden from the header's menu.
    m_transferColumnAction = new QAction(TransferColumn::header(), m_ui.Liste->header());
    m_transferColumnAction->setObjectName(QStringLiteral("TransferColumnAction"));
    m_transferColumnAction->setCheckable(true);
    // The header takes no focus: the key works in the list.
    m_transferColumnAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    // With this context, Ctrl+U fires only while the focus is in the list or a child of it; the
    // action is added to the header as well only for its context menu.
    m_transferColumnAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_ui.Liste->addAction(m_transferColumnAction);
    m_ui.Liste->header()->addAction(m_transferColumnAction);
    m_ui.Liste->header()->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(m_transferColumnAction, &QAction::toggled, m_transferColumn, &TransferColumn::setShown);
    // The loop ends by itself: setChecked with the value the action already has emits no toggled,
    // and setExtraColumnShown returns early when nothing changes.
    connect(m_transferColumn, &TransferColumn::shownChanged, this, [this](bool shown) {
        m_ui.Liste->setExtraColumnShown(shown);
        m_transferColumnAction->setChecked(shown);
    });

    m_drop = new DropController({this, m_model, m_ui.Liste, m_ui.Progress, &m_hints}, this);
    // Only a completed intake reports the left-out paths and recalculates; dropFinished is emitted
    // either way.
    connect(m_drop, &DropController::finished, this, [this](bool completed) {
        if (completed) {
            UserInfo(IntakeFinishedText(m_drop->leftOut()));
            ChkSituation();
        }
        Q_EMIT dropFinished();
    });
    m_actions = new ListActions(
        {this, m_ui.Liste, m_model, m_ui.Regler[SliderRate], m_ui.Regler[SliderAvailability]}, this);
    connect(m_actions, &ListActions::buttonWanted, this, &Form1::BtnClick);
    connect(m_actions, &ListActions::sortWanted, this, &Form1::ListeColumnClick);
    connect(m_actions, &ListActions::pathsChosen, this, &Form1::takeInPaths);
    connect(m_actions, &ListActions::comparisonWanted, this, &Form1::ShowProfileComparison);
    connect(m_actions, &ListActions::transferWanted, this,
            [this]() { TransferDialog::present(this, m_model->list(), m_transferWork); });
    connect(m_actions, &ListActions::pageWanted, this, &Form1::showPage);
    // The feed gets SelectedCount through a function, so it always reads the value the last
    // ChkSituation stored.
    m_comparison = new ComparisonFeed({this, centralWidget(), m_model, m_ui.Regler[SliderRate],
                                       m_ui.Regler[SliderAvailability], [this]() { return SelectedCount; },
                                       &m_transferWork},
                                      this);
    // After each pass (or a slider change on an empty list) the comparison redraws and the
    // transfer column learns the pass is done.
    connect(this, &Form1::figuresChanged, m_comparison, &ComparisonFeed::update);
    connect(this, &Form1::figuresChanged, m_transferColumn, &TransferColumn::passDone);
    connect(m_comparison, &ComparisonFeed::choiceChanged, m_transferColumn,
            [this](const WireChoice &choice) { m_transferColumn->setEncoding(choice.encoding); });

    connect(m_ui.Liste->header(), &QHeaderView::sectionClicked, this,
            [this](int logical) { ListeColumnClick(logical + 1); });
    connect(m_ui.Liste, &FileListView::listClicked, this, &Form1::ListeClick);
    // A change of selection by keyboard or assistive technology recalculates like a click, so
    // counts, totals and button states follow it.
    connect(m_ui.Liste, &FileListView::selectionEdited, this, &Form1::ListeClick);
    connect(m_ui.Liste, &FileListView::dropped, this, &Form1::ListeOLEDragDrop);
    for (const auto &[index, button] : m_ui.Btn)
        connect(button, &QPushButton::clicked, this,
                [this, index = index]() { BtnClick(ButtonIndex(index)); });
    // However the box changes (mouse, keyboard, assistive technology), the
    // tips follow it.
    connect(m_ui.ToolTipCheck, &QCheckBox::toggled, this, &Form1::LoadToolTips);
    for (SliderIndex i : {SliderRate, SliderAvailability})
        connect(m_ui.Regler[i], &QSlider::valueChanged, this, [this, i]() { ServeRegler(i); });
    connect(m_ui.Image1, &ClickablePicture::clicked, this,
            [this]() { TellIfNothingOpened(this, OpenMakerSite()); });
    connect(m_ui.Image2, &ClickablePicture::clicked, this,
            [this]() { TellIfNothingOpened(this, OpenMagazineSite()); });
    // A double click on the total time's box opens the comparison.
    for (QWidget *box : {static_cast<QWidget *>(m_ui.Label1[2]), m_ui.totalBox,
                         static_cast<QWidget *>(m_ui.GesamtzeitLabel)})
        box->installEventFilter(this);

    connect(qApp, &QGuiApplication::commitDataRequest, this, [this]() { Form_QueryUnload(); });
    // A close has already saved the position, so quitting does not save it a second time.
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
    m_ui.ToolTipCheck->setToolTip(QStringLiteral("Schaltet die automatischen Hinweise ein oder aus"));
    UserInfoLeereListe();

    const std::optional<int32_t> rate
        = WholeNumberFromText(GetProgSetting(QStringLiteral("Regler0"), kRateDefault));
    m_ui.Regler[SliderRate]->setValue(ValidReglerValue(SliderRate, rate.value_or(-1)));
    // Called directly because setValue emits valueChanged only when the value differs; this way
    // the label and setting are set even for an unchanged position.
    ServeRegler(SliderRate);
    const std::optional<int32_t> availability
        = WholeNumberFromText(GetProgSetting(QStringLiteral("Regler1"), kAvailabilityDefault));
    m_ui.Regler[SliderAvailability]->setValue(
        ValidReglerValue(SliderAvailability, availability.value_or(-1)));
    ServeRegler(SliderAvailability);
    // setShown(true) leads through shownChanged to the view showing the column and the action
    // being checked.
    if (TransferColumn::shownInSettings())
        m_transferColumn->setShown(true);

    // Recalculated before the window shows; the position is restored only after show().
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
    (magazine ? m_ui.Image2 : m_ui.Image1)->drawAhead();
}

void Form1::Form_QueryUnload()
{
    const SettingsBatch writeOnce;
    SaveFormPos(this);
    m_positionSaved = true;
}

void Form1::closeEvent(QCloseEvent *event)
{
    // Order: save the position, stop a drop waiting at a yield, close the comparison, then accept.
    Form_QueryUnload();
    m_drop->stop(); // a drop waiting at a yield stops there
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

void Form1::ServeRegler(SliderIndex index)
{
    // The position is narrowed to int16_t before ApplyReglerValue turns it into the shown text.
    const int16_t position = int16_t(m_ui.Regler[index]->value());
    const QString valueText = ApplyReglerValue(index, position);
    m_ui.ReglerLabel[index]->setText(valueText);
    m_ui.Regler[index]->setValueText(valueText);
    // The key is built from the slider's index, matching the "Regler0" and "Regler1" names
    // Form_Load reads.
    SaveProgSetting(QStringLiteral("Regler%1").arg(int(index)), int(position));
    // With rows, the pass itself emits figuresChanged; with none it is skipped, but the signal is
    // still emitted so the comparison follows the slider.
    if (m_model->list().size() > 0)
        ChkSituation();
    else
        Q_EMIT figuresChanged();
}

void Form1::BtnClick(ButtonIndex index)
{
    switch (index) {
    case BtnClearList:
        m_model->list().clear();
        m_ui.Liste->setFocus();
        UserInfoLeereListe();
        // Every case that changes the list or its selection refocuses the list and recalculates,
        // which refreshes counts and enables or disables the delete and recalculate buttons.
        ChkSituation();
        break;
    case BtnSelectAll:
    case BtnSelectNone:
    case BtnInvertSelection:
        // Maps the three buttons to their mode; any button other than All and None here means
        // Invert.
        ListeSelect(index == BtnSelectAll    ? SelectionMode::All
                    : index == BtnSelectNone ? SelectionMode::None
                                             : SelectionMode::Invert);
        m_ui.Liste->setFocus();
        ChkSituation();
        break;
    case BtnDeleteSelected:
        ClearAllSelectedItems();
        m_ui.Liste->setFocus();
        ChkSituation();
        break;
    case BtnInfo:
        InfoForm::present();
        break;
    case BtnRecalculate:
        ChkSituation();
        break;
    case BtnEnd:
        close();
        break;
    case BtnHelp:
        ShowOnlineHelp();
        break;
    }
}

void Form1::UserInfo(const QString &hint)
{
    m_hints.show(hint);
}

void Form1::UserInfoLeereListe()
{
    UserInfo(QStringLiteral("Ziehen Sie die zu prüfenden Dateien in die obige Liste ..."));
}

void Form1::LoadToolTips(bool on)
{
    struct Tip {
        QWidget *control;
        QString text;
    };
    const Tip tips[] = {
        {m_ui.Liste, QStringLiteral("Ziehen Sie die Namen der zu prüfenden Dateien in diese Liste")},
        {m_ui.Btn.at(BtnClearList), QStringLiteral("Löscht alle Dateinamen aus der obenstehenden Liste")},
        {m_ui.Btn.at(BtnSelectAll), QStringLiteral("Markiert alle Dateien in der Liste als ausgewählt")},
        {m_ui.Btn.at(BtnSelectNone), QStringLiteral("Löscht alle Dateimarkierungen")},
        {m_ui.Btn.at(BtnInvertSelection), QStringLiteral("Kehrt die aktuelle Dateiauswahl um")},
        {m_ui.Btn.at(BtnDeleteSelected),
         QStringLiteral("Löscht alle markierten Dateinamen aus der obenstehenden Liste")},
        {m_ui.Btn.at(BtnRecalculate),
         QStringLiteral("Startet die Bearbeitung aller markierten Dateien in der Liste")},
        {m_ui.Btn.at(BtnEnd), QStringLiteral("Beendet das Programm")},
        {m_ui.Btn.at(BtnInfo), QStringLiteral("Gibt Zusatzinfos über das Programm")},
        {m_ui.Btn.at(BtnHelp), QStringLiteral("Startet die Online-Hilfe")},
        {m_ui.Progress, QStringLiteral("Zeigt den aktuellen Verarbeitungsstand an")},
        {m_ui.StatusPanel[0], QStringLiteral("Kleine Statistik über die Dateien in der Liste")},
        {m_ui.StatusPanel[1], QStringLiteral("Programmstatus und Hinweise für den Anwender")},
    };
    // Turning tips off sets an empty tooltip on each control.
    for (const Tip &tip : tips)
        tip.control->setToolTip(on ? tip.text : QString());
}

// --- recalculation --------------------------------------------------------------------

void Form1::ChkSituation()
{
    // The pass alone stats the files.
    const TransferWork::PassPause workersWait = m_transferWork.pauseForPass();
    // workersWait keeps the transfer workers paused until this function returns.
    setCursor(Qt::WaitCursor);
    m_ui.Progress->setRange(0, 100);
    // The bar is only redrawn when a pass runs long enough to be watched.
    QElapsedTimer clock;
    // The bar moves only once the pass has run 100 ms; a short pass never redraws it, and it is
    // reset to 0 at the end.
    clock.start();
    const float rate
        = EffectiveRate(m_ui.Regler[SliderRate]->value(), m_ui.Regler[SliderAvailability]->value());
    const PassTotals totals = m_model->list().recalculate(rate, [&](int percent) {
        if (clock.elapsed() >= 100)
            m_ui.Progress->setValue(percent);
    });
    // Stored for the comparison feed's getter; delete and recalculate need at least one selected
    // row.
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
    return m_comparison->figures();
}

void Form1::ShowProfileComparison()
{
    m_comparison->show();
}

void Form1::showPage(int row)
{
    // row is a list position; out-of-range rows open nothing.
    if (row < 0 || row >= m_model->list().size())
        return;
    PageView::Setup setup;
    const std::string_view path = m_model->list().nativePath(row);
    // The path is copied, since the string_view points into the list.
    setup.page = QByteArray(path.data(), qsizetype(path.size()));
    setup.sizes = &m_transferWork.cache();
    setup.choice = EffectiveChoice(LoadComparisonChoice());
    const std::vector<WireProfile> profiles = WireProfiles(setup.choice.profiles);
    // The profile the comparison stands on: the window's rate for its
    // eleven; of today's connections the bar the open comparison has
    // chosen, else "Langsames 4G", the report's default too.
    int index = m_ui.Regler[SliderRate]->value();
    // For the Today set, the open comparison's highlighted bar is used only if it shows the Today
    // set too; otherwise index 2. Then clamp to 1..size and subtract 1: index 2 picks profiles[1].
    if (setup.choice.profiles == ProfileSet::Today) {
        const ProfileComparison *comparison = ProfileComparison::instance();
        index = comparison && comparison->choice().profiles == ProfileSet::Today
                    ? comparison->chart()->highlightedProfile()
                    : 2;
    }
    setup.profile = profiles[size_t(std::clamp(index, 1, int(profiles.size())) - 1)];
    setup.availability = m_ui.Regler[SliderAvailability]->value();
    // The workers fill in what the cache does not know yet, unless the
    // user stopped them.
    if (setup.choice.encoding != ContentEncoding::Raw && !m_transferWork.stopped())
        setup.queue = &m_transferWork.queue();
    // Selects exactly the rows whose native path is in `paths` and clears the rest, recalculates,
    // and returns how many rows matched; two rows with one path both count. The set holds views
    // into `paths`, valid during the call.
    setup.selectRows = [this](const std::vector<std::string> &paths) {
        const std::unordered_set<std::string_view> wanted(paths.begin(), paths.end());
        int found = 0;
        FileList &list = m_model->list();
        list.editSelection([&](RowSelection &selection) {
            for (int r = 0; r < list.size(); ++r) {
                const bool in = wanted.count(list.nativePath(r)) > 0;
                selection.set(r, in);
                found += in ? 1 : 0;
            }
        });
        ChkSituation();
        return found;
    };
    auto *view = new PageView(this, std::move(setup));
    // The page view keeps the workers going while it is open.
    m_transferWork.addWaiter(view); // the workers go on while it is open
    view->show();
}

// --- selection, deletion, sorting --------------------------------------------------

void Form1::ListeSelect(SelectionMode mode)
{
    m_model->list().select(mode);
}

void Form1::ClearAllSelectedItems()
{
    m_model->list().removeSelected();
}

void Form1::ListeColumnClick(int column)
{
    // A second click on the same column flips the direction; another column changes the key and
    // keeps the current direction.
    ListSort sort = m_model->list().sort();
    if (column == LastSortColumn) {
        sort.descending = !sort.descending;
    } else {
        LastSortColumn = int16_t(column);
        sort.keyColumn = SortKeyOfColumn(column - 1);
        sort.on = true;
    }
    m_model->list().setSort(sort);
    ChkSituation();
}

void Form1::ListeClick()
{
    ChkSituation();
}

// --- taking paths in ----------------------------------------------------------------------

void Form1::ListeOLEDragDrop(const QMimeData *mimeData)
{
    const std::optional<std::vector<QByteArray>> paths
        = mimeData ? DroppedLocalPaths(*mimeData) : std::nullopt;
    if (!paths) {
        RefuseNonFileList(this);
        return;
    }
    m_drop->takeIn(*paths);
}

void Form1::takeInPaths(const std::vector<QByteArray> &paths)
{
    // The paths are copied into the queued call, since the caller's vector may be gone when it
    // runs.
    if (paths.empty())
        return;
    // From the event loop, as a drop is, so it never runs inside another handler.
    QMetaObject::invokeMethod(
        this, [this, paths]() { m_drop->takeIn(paths); }, Qt::QueuedConnection);
}

bool Form1::dropRunning() const
{
    return m_drop->running();
}
