#include "ui/main/form1.h"

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>

#include "model/filelistmodel.h"
#include "model/filesystem.h"
#include "model/format.h"
#include "model/transferrates.h"
#include "services/banner.h"
#include "services/settings.h"
#include "services/shell.h"
#include "ui/about/infoform.h"
#include "ui/clickablepicture.h"
#include "ui/main/filelistview.h"
#include "ui/pictures.h"

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A folder dropped on a lettered drive gets no row of its own (its length
// and date would mean nothing); a network folder does. Elsewhere folders
// get none either.
bool droppedFolderGetsOwnRow(const QString &path)
{
#ifdef Q_OS_WIN
    return path.mid(1, 2) != QStringLiteral(":\\");
#else
    Q_UNUSED(path);
    return false;
#endif
}

} // namespace

int Form1::tw(double twips)
{
    return int(RoundHalfEven(twips / TwipsPerPixelX()));
}

Form1::Form1(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("---"));
    setWindowIcon(ProgramIcon());
    m_model = new FileListModel(this);
    ImageList1 = {PictureIcon(QStringLiteral(":/images/folder16.svg")),
                  PictureIcon(QStringLiteral(":/images/note16.svg"))};
    m_model->setRowIcon(ImageList1[1]); // every row shows the note page
    buildLayout();
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this]() { Form_QueryUnload(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this]() {
        if (!m_positionSaved)
            Form_QueryUnload();
    });
}

Form1::~Form1() = default;

void Form1::buildLayout()
{
    // The classic dialog font where it is installed, else the system's own.
    QFont uiFont = QApplication::font();
    uiFont.setFamilies({QStringLiteral("MS Sans Serif"), uiFont.family()});
    uiFont.setPointSizeF(8.25);
    setFont(uiFont);
    setFixedSize(tw(9375), tw(6090));

    auto place = [](QWidget *w, double left, double top, double width, double height) {
        w->setGeometry(tw(left), tw(top), tw(width), tw(height));
    };
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };

    // --- upper band: the list and its buttons ---------------------------------
    Frame1 = new QGroupBox(text("Liste der zu prüfenden Dateien (Mit der Maus hier hineinziehen... )"), this);
    named(Frame1, "Frame1");
    place(Frame1, 60, 0, 9255, 4035);

    Liste = new FileListView(Frame1);
    named(Liste, "Liste");
    Liste->setFileModel(m_model);
    place(Liste, 120, 240, 9015, 3255);
    QHeaderView *header = Liste->header();
    header->setSectionsMovable(false);
    header->setSectionsClickable(true);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(tw(150));
    // The figure columns are at least as wide as their longest text in this
    // font, so no size or date is ever cut; the path column takes what is
    // left, and the untitled spacer fills the rest without a scroll bar.
    const QFontMetrics metrics(Liste->font());
    const int padding = tw(180);
    auto fitted = [&](double twips, std::initializer_list<const char *> samples) {
        int width = tw(twips);
        for (const char *sample : samples)
            width = std::max(width, metrics.horizontalAdvance(text(sample)) + padding);
        return width;
    };
    const int figureWidths[] = {
        fitted(666, {"Größe", "1023,9 KB", "nicht gefunden"}),
        fitted(1444, {"Datum", "28.08.2026 28:28:28"}),
        fitted(1000, {"Dauer h:mm:ss", "888:88:88"}),
    };
    int remaining = tw(9015) - Liste->frameWidth() * 2
                    - Liste->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - header->minimumSectionSize() - 2;
    for (int c = 1; c <= 3; ++c) {
        header->setSectionResizeMode(c, QHeaderView::Interactive);
        header->resizeSection(c, figureWidths[c - 1]);
        remaining -= figureWidths[c - 1];
    }
    header->setSectionResizeMode(FileListModel::ColName, QHeaderView::Interactive);
    header->resizeSection(FileListModel::ColName, std::min(tw(4500), std::max(tw(1500), remaining)));
    header->setSectionResizeMode(FileListModel::ColSpacer, QHeaderView::Stretch);
    for (int c = FileListModel::ColDateKey; c < FileListModel::ColumnCount; ++c)
        header->setSectionHidden(c, true);
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int logical) { ListeColumnClick(logical + 1); });
    connect(Liste, &FileListView::listClicked, this, &Form1::ListeClick);
    connect(Liste, &FileListView::selectionEdited, this, &Form1::ListeClick);
    connect(Liste, &FileListView::dropped, this, &Form1::ListeOLEDragDrop);

    struct ButtonEntry { int index; const char *caption; double left, top, width, height; QWidget *parent; };
    const ButtonEntry rowButtons[] = {
        {1, "Alle aus&wählen", 120, 3600, 1395, 312, Frame1},
        {2, "&Keine Auswahl", 1575, 3600, 1395, 312, Frame1},
        {3, "Ausw. &umkehren", 3030, 3600, 1395, 312, Frame1},
        {4, "Aus&gew. löschen", 4485, 3600, 1395, 312, Frame1},
        {0, "Liste l&öschen", 5940, 3600, 1455, 312, Frame1},
    };
    auto makeButton = [&](const ButtonEntry &entry) {
        auto *button = new QPushButton(text(entry.caption), entry.parent);
        button->setObjectName(QStringLiteral("Btn%1").arg(entry.index));
        button->setAutoDefault(false);
        button->setDefault(false);
        place(button, entry.left, entry.top, entry.width, entry.height);
        Btn[entry.index] = button;
        connect(button, &QPushButton::clicked, this, [this, index = entry.index]() { BtnClick(index); });
    };
    for (const ButtonEntry &entry : rowButtons)
        makeButton(entry);

    ToolTipCheck = new QCheckBox(text("Autom. Tipps"), Frame1);
    named(ToolTipCheck, "ToolTipCheck");
    connect(ToolTipCheck, &QCheckBox::clicked, this,
            [this]() { LoadToolTips(ToolTipCheck->isChecked() ? 1 : 0); });
    place(ToolTipCheck, 7560, 3600, 1575, 312);

    // --- lower band: sliders, totals, banner and the program buttons -----------
    Frame2 = new QGroupBox(text("Steuerung"), this);
    named(Frame2, "Frame2");
    place(Frame2, 60, 4080, 9255, 1695);

    const char *headings[] = {"Transferrate", "Serververfügbarkeit", "Gesamtladezeit"};
    const double columnLeft[] = {120, 2190, 4260};
    QFont headingFont = uiFont;
    headingFont.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                             QStringLiteral("DejaVu Sans"), uiFont.family()});
    headingFont.setPointSizeF(8.25);
    headingFont.setItalic(true);
    QPalette headingPalette = palette();
    headingPalette.setColor(QPalette::Window, Qt::black);
    headingPalette.setColor(QPalette::WindowText, Qt::yellow);
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(text(headings[i]), Frame2);
        label->setObjectName(QStringLiteral("Label1_%1").arg(i));
        label->setFont(headingFont);
        label->setAutoFillBackground(true);
        label->setPalette(headingPalette);
        label->setAlignment(Qt::AlignCenter);
        place(label, columnLeft[i], 255, 1995, 225);
        Label1[size_t(i)] = label;
    }

    auto makePanel = [&](const char *name, double left, double top, double width, double height) {
        auto *panel = new QFrame(Frame2);
        named(panel, name);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        place(panel, left, top, width, height);
        return panel;
    };
    Picture1sss = makePanel("Picture1sss", columnLeft[0], 495, 1995, 1110);
    Picture1eee = makePanel("Picture1eee", columnLeft[1], 495, 1995, 1110);
    Picture1eeeeeee = makePanel("Picture1eeeeeee", columnLeft[2], 495, 1995, 1110);
    Picture28387763 = makePanel("Picture28387763", 6330, 255, 2835, 1350);
    Picture28387763->setFrameShape(QFrame::NoFrame);

    const QPixmap gradient = RenderPicture(QStringLiteral(":/images/gradient.svg"),
                                           QSize(tw(1515), tw(135)), devicePixelRatioF());
    QFrame *sliderPanels[] = {Picture1sss, Picture1eee};
    const int ranges[2][4] = {{kRateMin, kRateMax, 1, 2}, {kAvailabilityMin, kAvailabilityMax, 1, 10}};
    const char *placeholders[] = {"56 kBit (Modem)", "100 %"};
    for (int i = 0; i < 2; ++i) {
        auto *slider = new QSlider(Qt::Horizontal, sliderPanels[i]);
        slider->setObjectName(QStringLiteral("Regler%1").arg(i));
        slider->setRange(ranges[i][0], ranges[i][1]);
        slider->setSingleStep(ranges[i][2]);
        slider->setPageStep(ranges[i][3]);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setTickInterval(i == 0 ? 1 : 10);
        place(slider, 60, 45, 1875, 390);
        Regler[size_t(i)] = slider;
        connect(slider, &QSlider::valueChanged, this, [this, i]() { ServeRegler(int16_t(i)); });

        auto *strip = new QLabel(sliderPanels[i]);
        strip->setObjectName(i == 0 ? QStringLiteral("Image122") : QStringLiteral("Image12"));
        strip->setPixmap(gradient);
        strip->setScaledContents(true);
        place(strip, 240, 480, 1515, 135);
        (i == 0 ? Image122 : Image12) = strip;

        auto *value = new QLabel(text(placeholders[i]), sliderPanels[i]);
        value->setObjectName(QStringLiteral("ReglerLabel%1").arg(i));
        value->setAlignment(Qt::AlignCenter);
        place(value, 60, 690, 1875, 270);
        ReglerLabel[size_t(i)] = value;
    }

    GesamtzeitLabel = new QLabel(text("100 %"), Picture1eeeeeee);
    named(GesamtzeitLabel, "GesamtzeitLabel");
    GesamtzeitLabel->setAlignment(Qt::AlignCenter);
    place(GesamtzeitLabel, 30, 60, 1935, 270);

    Progress = new QProgressBar(Picture1eeeeeee);
    named(Progress, "Progress");
    Progress->setRange(0, 100);
    Progress->setValue(0);
    Progress->setTextVisible(false);
    place(Progress, 90, 390, 1815, 210);

    makeButton({8, "&Neuberechnung", 45, 690, 1905, 345, Picture1eeeeeee});

    // Both banners as laid out; ChooseBanner hides one of them at start.
    Image1 = new ClickablePicture(Picture28387763);
    named(Image1, "Image1");
    place(Image1, 60, 60, 2505, 675);
    Image2 = new ClickablePicture(Picture28387763);
    named(Image2, "Image2");
    place(Image2, 0, 0, 780, 255);
    // Both pictures are drawn for the maker's box, where either one shows.
    const QSize bannerSize = Image1->size();
    Image1->setPixmap(RenderPicture(QStringLiteral(":/banners/fennek-wide.svg"), bannerSize,
                                    devicePixelRatioF()));
    Image2->setPixmap(RenderPicture(QStringLiteral(":/banners/quarkpost-wide.svg"), bannerSize,
                                    devicePixelRatioF()));
    Image1->setCursor(PictureCursor(QStringLiteral(":/cursors/hand-fennek.svg"), 10, 2));
    Image2->setCursor(PictureCursor(QStringLiteral(":/cursors/hand-quarkpost.svg"), 10, 2));
    Image1->setToolTip(text("Klicken Sie hier, um noch mehr interessante Fennek-Programme kennenzulernen ..."));
    Image2->setToolTip(text("Klicken Sie hier für die neuesten Infos des Quarkpost-Magazins!"));
    for (ClickablePicture *banner : {Image1, Image2})
        banner->setScaledContents(true);
    connect(Image1, &ClickablePicture::clicked, this, []() { OpenMakerSite(); });
    connect(Image2, &ClickablePicture::clicked, this, []() { OpenMagazineSite(); });

    const ButtonEntry programButtons[] = {
        {10, "H&ilfe", 60, 930, 795, 315, Picture28387763},
        {5, "&Info", 915, 930, 795, 315, Picture28387763},
        {9, "&Ende", 1770, 930, 855, 315, Picture28387763},
    };
    for (const ButtonEntry &entry : programButtons)
        makeButton(entry);

    // --- status bar ---------------------------------------------------------------
    Status = new QStatusBar(this);
    named(Status, "Status");
    Status->setSizeGripEnabled(false);
    place(Status, 0, 5820, 9375, 270);
    StatusPanel[0] = new QLabel(text("0 Dateien"), Status);
    StatusPanel[0]->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel[0]->setMinimumWidth(tw(1440));
    StatusPanel[1] = new QLabel(Status);
    StatusPanel[1]->setObjectName(QStringLiteral("StatusPanel2"));
    StatusPanel[1]->setMinimumWidth(1);
    for (QLabel *panel : StatusPanel)
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Status->addWidget(StatusPanel[0]);
    Status->addWidget(StatusPanel[1], 1);

    // Keyboard order; everything else takes no focus.
    QWidget *order[] = {Liste, Btn[1], Btn[2], Btn[3], Btn[4], Btn[0], ToolTipCheck,
                        Regler[0], Regler[1], Btn[8], Btn[10], Btn[5], Btn[9]};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    Progress->setFocusPolicy(Qt::NoFocus);
    Status->setFocusPolicy(Qt::NoFocus);
}

// --- start-up and shutdown -------------------------------------------------------

void Form1::Form_Load()
{
    setWindowTitle(QStringLiteral("Ladograf"));
    ChooseBanner(this);
    ToolTipCheck->setToolTip(text("Schaltet die automatischen Hinweise ein oder aus"));
    DefineStandardTransferRates();
    UserInfoLeereListe();

    const std::optional<int32_t> rate = WholeNumberFromText(GetProgSetting(QStringLiteral("Regler0"), kRateDefault));
    Regler[0]->setValue(ValidReglerValue(kRateSlider, rate.value_or(-1)));
    ServeRegler(kRateSlider);
    const std::optional<int32_t> availability =
        WholeNumberFromText(GetProgSetting(QStringLiteral("Regler1"), kAvailabilityDefault));
    Regler[1]->setValue(ValidReglerValue(kAvailabilitySlider, availability.value_or(-1)));
    ServeRegler(kAvailabilitySlider);

    ChkSituation();
    show();
    Liste->setFocus();
    RestoreFormPos(this);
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
    event->accept();
}

// --- sliders, buttons, hints ----------------------------------------------------------

void Form1::ServeRegler(int16_t index)
{
    const int16_t position = int16_t(Regler[size_t(index)]->value());
    ReglerLabel[size_t(index)]->setText(ApplyReglerValue(index, position));
    SaveProgSetting(QStringLiteral("Regler%1").arg(index), int(position));
    m_model->flushAdded();
    if (m_model->rowCount() > 0)
        ChkSituation();
}

void Form1::BtnClick(int index)
{
    switch (index) {
    case 0:
        m_model->clear();
        Liste->setFocus();
        UserInfoLeereListe();
        ChkSituation();
        break;
    case 1:
    case 2:
    case 3: {
        static const int16_t modes[] = {0, 1, 0, 2};
        ListeSelect(modes[index]);
        Liste->setFocus();
        ChkSituation();
        break;
    }
    case 4:
        ClearAllSelectedItems();
        Liste->setFocus();
        ChkSituation();
        break;
    case 5:
        InfoForm::Show();
        break;
    case 8:
        ChkSituation();
        break;
    case 9:
        close();
        break;
    case 10:
        ShowOnlineHelp(QString(), 0);
        break;
    default:
        break;
    }
}

void Form1::UserInfo(const QString &hint)
{
    // While a drop adds rows the panel is only seen at its yields, so the
    // text is put up there rather than once per row.
    m_pendingHint = hint;
    if (!m_deferHints)
        StatusPanel[1]->setText(hint);
}

void Form1::UserInfoLeereListe()
{
    UserInfo(text("Ziehen Sie die zu prüfenden Dateien in die obige Liste ..."));
}

void Form1::LoadToolTips(int16_t mode)
{
    struct Tip { QWidget *control; const char *text; };
    const Tip tips[] = {
        {Liste, "Ziehen Sie die Namen der zu prüfenden Dateien in diese Liste"},
        {Btn.at(0), "Löscht alle Dateinamen aus der obenstehenden Liste"},
        {Btn.at(1), "Markiert alle Dateien in der Liste als ausgewählt"},
        {Btn.at(2), "Löscht alle Dateimarkierungen"},
        {Btn.at(3), "Kehrt die aktuelle Dateiauswahl um"},
        {Btn.at(4), "Löscht alle markierten Dateinamen aus der obenstehenden Liste"},
        {Btn.at(8), "Startet die Bearbeitung aller markierten Dateien in der Liste"},
        {Btn.at(9), "Beendet das Programm"},
        {Btn.at(5), "Gibt Zusatzinfos über das Programm"},
        {Btn.at(10), "Startet die Online-Hilfe"},
        {Progress, "Zeigt den aktuellen Verarbeitungsstand an"},
        {StatusPanel[0], "Kleine Statistik über die Dateien in der Liste"},
        {StatusPanel[1], "Programmstatus und Hinweise für den Anwender"},
    };
    for (const Tip &tip : tips)
        tip.control->setToolTip(mode ? text(tip.text) : QString());
}

// --- recalculation --------------------------------------------------------------------

void Form1::ChkSituation()
{
    setCursor(Qt::WaitCursor);
    Progress->setRange(0, 100);
    // The bar is only redrawn when a pass runs long enough to be watched.
    QElapsedTimer clock;
    clock.start();
    const FileListModel::PassTotals totals = m_model->recalculate(EffectiveRate(), [&](int percent) {
        if (clock.elapsed() >= 100)
            Progress->setValue(percent);
    });
    SelectedCount = totals.selected;
    Btn[4]->setEnabled(SelectedCount > 0);
    Btn[8]->setEnabled(SelectedCount > 0);
    StatusPanel[0]->setText(QString::number(totals.rows)
                            + (totals.rows == 1 ? QStringLiteral(" Datei") : QStringLiteral(" Dateien"))
                            + QStringLiteral(", davon ") + QString::number(SelectedCount)
                            + QStringLiteral(" ausgewählt"));
    if (totals.seconds != 0.0f)
        GesamtzeitLabel->setText(FormatDuration(double(totals.seconds)) + text(" für ")
                                 + FormatBytes(double(totals.size), 1, 0));
    else
        GesamtzeitLabel->setText(QStringLiteral("( keine Auswahl )"));
    unsetCursor();
    Progress->setValue(0);
}

// --- selection, deletion, sorting --------------------------------------------------

void Form1::ListeSelect(int16_t mode)
{
    m_model->selectAll(mode);
}

void Form1::ClearAllSelectedItems()
{
    m_model->removeSelected();
}

void Form1::ListeColumnClick(int column)
{
    if (column == LastSortColumn) {
        m_model->setSortOrder(m_model->sortOrder() == 0 ? 1 : 0);
    } else {
        LastSortColumn = int16_t(column);
        // Size, date and time sort by their hidden keys, every other column by itself.
        int key = column - 1;
        if (column == 2)
            key = FileListModel::ColLengthKey;
        else if (column == 3)
            key = FileListModel::ColDateKey;
        else if (column == 4)
            key = FileListModel::ColTimeKey;
        m_model->setSortKey(key);
        m_model->setSorted(true);
    }
    ChkSituation();
}

void Form1::ListeClick()
{
    ChkSituation();
}

// --- collecting files -----------------------------------------------------------------

void Form1::showDeferredHint()
{
    if (m_hintPathPending) {
        UserInfo(text("Die Liste wird aufgefüllt: ")
                 + QString::fromUtf8(m_pendingHintPath.data(), qsizetype(m_pendingHintPath.size())));
        m_hintPathPending = false;
    }
    StatusPanel[1]->setText(m_pendingHint);
}

void Form1::yieldToEvents()
{
    showDeferredHint();
    // Showing new rows costs the view a relayout of the whole list, so it is
    // done a few times a second, not at every yield.
    if (!m_rowsShown.isValid() || m_rowsShown.elapsed() >= 200) {
        m_model->flushAdded();
        m_rowsShown.start();
    }
    m_deferHints = false;
    QCoreApplication::processEvents();
    m_deferHints = m_dropRunning;
}

void Form1::ListeOLEDragDrop(const QMimeData *data)
{
    QStringList paths;
    bool fileList = data && data->hasUrls();
    if (fileList) {
        const QList<QUrl> urls = data->urls();
        for (const QUrl &url : urls) {
            if (!url.isLocalFile()) {
                fileList = false;
                break;
            }
            QString path = QDir::toNativeSeparators(url.toLocalFile());
            // "dir/" and "dir" are one row.
            while (path.size() > 1 && path.endsWith(QDir::separator())
                   && !(path.size() == 3 && path.at(1) == QLatin1Char(':')))
                path.chop(1);
            paths.append(path);
        }
        fileList = fileList && !paths.isEmpty();
    }
    if (!fileList) {
        ShowProgramMessage(this, QMessageBox::Information,
                    text("Bitte nur Datei- und Verzeichnisnamen in die Liste ziehen."));
        return;
    }
    handleDroppedPaths(paths);
}

void Form1::handleDroppedPaths(const QStringList &paths)
{
    if (m_dropRunning)
        return;
    m_dropRunning = true;
    m_deferHints = true;
    Liste->setDropsAccepted(false);

    m_model->setSorted(false);
    Progress->setMinimum(0);
    Progress->setValue(0);
    Progress->setMaximum(int(paths.size()));
    setCursor(Qt::WaitCursor);

    for (int i = 1; i <= paths.size() && !m_closing; ++i) {
        Progress->setValue(i);
        const QString &path = paths.at(i - 1);
        if (path.contains(QLatin1Char('?'))) {
            showDeferredHint();
            m_deferHints = false;
            m_model->flushAdded();
            ShowProgramMessage(this, QMessageBox::NoIcon,
                        text("Der Verzeichnisname '") + path + QStringLiteral("'\n")
                            + text("enthält ungültige Zeichen und wird daher nicht berücksichtigt."));
            m_deferHints = true;
        } else if (IsFolder(path)) {
            if (droppedFolderGetsOwnRow(path))
                AddToList(path);
            WalkFolder(path, true);
            // Up to what this walk found: nothing else walks while a drop runs.
            const qsizetype files = FoundFiles.size(), folders = FoundFolders.size();
            for (qsizetype k = 0; k < files && k < FoundFiles.size() && !m_closing; ++k)
                AddToList(FoundFiles.at(k));
            for (qsizetype k = 0; k < folders && k < FoundFolders.size() && !m_closing; ++k)
                AddToList(FoundFolders.at(k));
        } else {
            AddToList(path);
        }
    }

    showDeferredHint();
    m_deferHints = false;
    m_dropRunning = false;
    Liste->setDropsAccepted(true);
    // The walk's lists have served; a big tree's paths need not be kept twice.
    FoundFiles.clear();
    FoundFolders.clear();
#ifdef __GLIBC__
    malloc_trim(0); // and give what the walk used back to the system
#endif
    if (m_closing) {
        // The window was closed at a yield: leave quietly, nothing is shown any more.
        unsetCursor();
        return;
    }
    Progress->setValue(0);
    m_model->setSorted(true);
    UserInfo(text("Eintragung beendet"));
    unsetCursor();
    ChkSituation();
}

void Form1::WalkFolder(const QString &path, bool first)
{
    walkFolder(path.toStdString(), first);
}

void Form1::walkFolder(const std::string &path, bool first)
{
    std::vector<std::string> subfolders;
    if (first) {
        FoundFiles.clear();
        FoundFolders.clear();
    }
    const char separator = char(QDir::separator().toLatin1());
    std::string prefix = path;
    if (prefix.empty() || prefix.back() != separator)
        prefix += separator;

    std::vector<FolderEntry> entries;
    ListFolder(path.c_str(), entries); // a folder that cannot be listed adds nothing
    std::string full;
    for (const FolderEntry &entry : entries) {
        if (entry.name.empty() || entry.name.front() == '.')
            continue;
        full.assign(prefix).append(entry.name);
        if (entry.isFolder) {
            subfolders.push_back(full);
            FoundFolders.append(full);
        } else if (entry.isLink && StatNative(full.c_str()).isFolder) {
            FoundFolders.append(full); // listed, but never walked into
        } else {
            FoundFiles.append(full);
        }
    }
    yieldToEvents();
    while (!subfolders.empty() && !m_closing) {
        walkFolder(subfolders.back(), false);
        subfolders.pop_back();
    }
}

void Form1::AddToList(const QString &path)
{
    const QByteArray utf8 = path.toUtf8();
    AddToList(std::string_view(utf8.constData(), size_t(utf8.size())));
}

void Form1::AddToList(std::string_view utf8Path)
{
    if (!m_model->addRow(utf8Path))
        return; // already listed, letter case ignored
    // While a drop defers hints, the text is made when it can be seen: at the next yield.
    m_pendingHintPath.assign(utf8Path);
    m_hintPathPending = true;
    if (!m_deferHints)
        showDeferredHint();
    AddedRowCount = int16_t((AddedRowCount + 1) % 64);
    if (AddedRowCount == 0)
        yieldToEvents();
}
