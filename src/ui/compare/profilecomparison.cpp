/*
 * Builds the single comparison window and keeps it in step with the figures it is given. Its tab
 * widget holds a bar chart beside a table of load time per profile, and a page of figures by
 * resource type. Below sit a grid of wire-model choices, a progress row, and Save and Close
 * buttons. present creates the window through SingleWindow or refreshes the open one, and
 * setFigures passes one ProfileFigures to the chart, the type page, the progress row and the
 * table. Edits to the choices are read back into a WireChoice, re-applied and emitted as
 * choiceChanged. Ctrl+C copies the chart, and Save writes it as PNG or SVG.
 */
#include "ui/compare/profilecomparison.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/compare/chartpicture.h"
#include "ui/compare/comparisonsettings.h"
#include "ui/compare/profilechart.h"
#include "ui/messages.h"
#include "ui/pictures.h"
#include "ui/savefile.h"
#include "ui/singlewindow.h"

namespace {

// Where the last picture went, for the next one in this session.
QString &lastFolder()
{
    // A function-local static, empty until the first save, which lasts for the whole program run
    // and so outlives every window opened in the meantime; save() fills it.
    static QString folder;
    return folder;
}

// A table of figures to read, not to edit: a row is chosen whole, Tab
// goes on to the next control, and it is as large as its figures, every
// row and column always in view (no scroll bars).
QTableWidget *figureTable(QWidget *parent, const QStringList &headers)
{
    // Columns come from the headers, and rows start at zero; callers add them (setRowCount,
    // makeTypeTable).
    auto *table = new QTableWidget(0, int(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setHighlightSections(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without this, Tab would walk from cell to cell and the keyboard focus would stay inside the
    // table.
    table->setTabKeyNavigation(false);
    table->setWordWrap(false);
    // With AdjustToContents and both scroll bars off, the size hint covers every row and column,
    // so layouts grow the table instead of scrolling it.
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return table;
}

// Case-insensitive, so "Bild.PNG" counts as a PNG name; used for the ".png" and ".svg" tests when
// saving.
bool endsWith(const QString &name, const char *suffix)
{
    return name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

} // namespace

ProfileComparison *ProfileComparison::present(const ProfileFigures &figures, const QWidget *beside,
                                              const QFont &font)
{
    // Read before show(), because once a window has been made an instance exists and a new window
    // could no longer be told from one already open.
    const bool opening = !instance();
    ProfileComparison *window = SingleWindow<ProfileComparison>::show([&]() {
        auto *made = new ProfileComparison(font);
        // The other window's icon is the program's; drawing it anew costs more
        // than all the rest of the opening.
        made->setWindowIcon(beside ? beside->windowIcon() : ProgramIcon());
        made->setFigures(figures);
        // Placed after setFigures, so the adjustSize inside placeBeside measures the table with
        // the rows for the figures' profile count.
        made->placeBeside(beside);
        return made;
    });
    // A window that was already open gets the new figures here; a new one was given them in the
    // lambda, before it was placed.
    if (!opening)
        window->setFigures(figures);
    return window;
}

ProfileComparison *ProfileComparison::instance()
{
    return SingleWindow<ProfileComparison>::instance();
}

ProfileComparison::ProfileComparison(const QFont &font)
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setFont(font); // first, so no control measures itself in another
    setObjectName(QStringLiteral("ProfileComparison"));
    setAttribute(Qt::WA_DeleteOnClose); // closing unloads it, as the About window
    setWindowTitle(QStringLiteral("Profilvergleich"));

    m_chart = new ProfileChart(this);
    m_chart->setObjectName(QStringLiteral("Chart"));
    m_chart->setAccessibleName(QStringLiteral("Balkendiagramm der Gesamtladezeit je Profil"));
    // The chart's choice is passed on unchanged as this window's own signal.
    connect(m_chart, &ProfileChart::profileChosen, this, &ProfileComparison::profileChosen);

    m_table = figureTable(this, {QStringLiteral("Profil"), QStringLiteral("Gesamtladezeit")});
    m_table->setObjectName(QStringLiteral("Table"));
    m_table->setAccessibleName(QStringLiteral("Gesamtladezeit je Profil"));
    m_table->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding); // the chart takes the room
    // Starts with kRateMax - kRateMin + 1 rows of empty items, so the table has a minimum height
    // before the first layout; setFigures later sets the row count to the figures' count.
    setRowCount(kRateMax - kRateMin + 1);

    m_save = new QPushButton(QStringLiteral("Speichern …"), this);
    m_save->setObjectName(QStringLiteral("BtnSave"));
    m_save->setToolTip(QStringLiteral("Speichert das Diagramm als PNG- oder SVG-Bild (Strg+S)"));
    m_close = new QPushButton(QStringLiteral("&Schliessen"), this);
    m_close->setObjectName(QStringLiteral("BtnClose"));
    // With no default or auto-default button, Enter is not turned into a click on Save or Close;
    // it stays with the focused widget, such as the chart.
    for (QPushButton *button : {m_save, m_close}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(m_save, &QPushButton::clicked, this, &ProfileComparison::save);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    // Two views of the selection: its load time at every profile, and its
    // files by type.
    auto *profilesPage = new QWidget(this);
    // The chart has stretch 1 and the table none, so all spare width goes to the chart.
    auto *figures = new QHBoxLayout(profilesPage);
    figures->setContentsMargins(0, 0, 0, 0);
    figures->addWidget(m_chart, 1);
    figures->addWidget(m_table);
    // Must run before the tabs are added, because it creates m_typesPage.
    makeTypeTable();
    m_views = new QTabWidget(this);
    m_views->setObjectName(QStringLiteral("Views"));
    m_views->setDocumentMode(true);
    m_views->addTab(profilesPage, QStringLiteral("Ladezeit &je Profil"));
    m_views->addTab(m_typesPage, QStringLiteral("Nach &Typ"));
    // Only a switch to the types page emits typesShown; a switch back to the chart emits nothing.
    connect(m_views, &QTabWidget::currentChanged, this, [this]() {
        if (showsTypes())
            Q_EMIT typesShown();
    });
    // Both helpers create members (m_encoding to m_http, m_progressRow) that the layout and the
    // tab order list below use, so they run first.
    QLayout *choices = makeChoiceControls();
    makeProgressRow();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_views, 1);
    layout->addLayout(choices);
    layout->addWidget(m_progressRow);
    layout->addLayout(buttons);

    // As they are laid out: the figures, the model, the work, the buttons.
    const QList<QWidget *> order = {m_views->tabBar(),
                                    m_chart,
                                    m_table,
                                    m_types,
                                    m_encoding,
                                    m_profiles,
                                    m_roundTrips,
                                    m_rtt,
                                    m_http,
                                    m_progressRow->stopButton(),
                                    m_save,
                                    m_close};
    // Links each widget to the next in pairs, so Tab runs from the tab bar through the chart and
    // table down to Close.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The chart starts with the keyboard focus, so the arrow keys move its highlight at once.
    m_chart->setFocus();

    // Anywhere in the window, the list included: Ctrl+C copies the whole chart.
    auto *copy = new QShortcut(QKeySequence::Copy, this);
    connect(copy, &QShortcut::activated, this, &ProfileComparison::copyToClipboard);
    // The window-wide Save key runs the same save() as the button, as its tooltip promises.
    auto *saveKey = new QShortcut(QKeySequence::Save, this);
    connect(saveKey, &QShortcut::activated, this, &ProfileComparison::save);
}

QLayout *ProfileComparison::makeChoiceControls()
{
    // The buddy lets the label's & mnemonic move the focus to its control, e.g. Alt+V to the
    // encoding list.
    const auto labelFor = [this](const QString &text, QWidget *buddy) {
        auto *label = new QLabel(text, this);
        label->setBuddy(buddy);
        return label;
    };
    m_encoding = new QComboBox(this);
    m_encoding->setObjectName(QStringLiteral("Encoding"));
    // Each item's data is EncodingIndex(encoding), the same value setChoice looks the item up by.
    for (ContentEncoding encoding :
         {ContentEncoding::Raw, ContentEncoding::Gzip, ContentEncoding::Brotli, ContentEncoding::Zstd})
        m_encoding->addItem(EncodingDisplayName(encoding), EncodingIndex(encoding));
    m_encoding->setAccessibleName(QStringLiteral("Der Server sendet"));
    m_encoding->setToolTip(QStringLiteral("Wie der Server die Dateien sendet: so, wie sie sind, oder "
                                          "komprimiert (Content-Encoding)"));

    m_profiles = new QComboBox(this);
    m_profiles->setObjectName(QStringLiteral("Profiles"));
    for (ProfileSet set : {ProfileSet::MainWindow, ProfileSet::Today})
        m_profiles->addItem(ProfileSetDisplayName(set), int(set));
    m_profiles->setAccessibleName(QStringLiteral("Profile"));
    m_profiles->setToolTip(QStringLiteral("Die elf Profile des Hauptfensters oder heutige Verbindungen mit "
                                          "Bandbreite und Umlaufzeit"));

    m_roundTrips = new QCheckBox(QStringLiteral("&Umlaufzeiten mitrechnen"), this);
    m_roundTrips->setObjectName(QStringLiteral("RoundTrips"));
    m_roundTrips->setToolTip(QStringLiteral("Jede Datei ist eine Anfrage; Verbindungsaufbau und Anfragen "
                                            "kosten Umlaufzeiten (ein Modell, keine Messung)"));

    m_rtt = new QSpinBox(this);
    m_rtt->setObjectName(QStringLiteral("Rtt"));
    m_rtt->setRange(kRttMinMs, kRttMaxMs);
    m_rtt->setValue(kRttDefaultMs);
    m_rtt->setSuffix(QStringLiteral(" ms"));
    m_rtt->setAccessibleName(QStringLiteral("Umlaufzeit der elf Profile"));

    m_http = new QComboBox(this);
    m_http->setObjectName(QStringLiteral("Http"));
    for (HttpVersion version : {HttpVersion::Http11, HttpVersion::Http2, HttpVersion::Http3})
        m_http->addItem(HttpDisplayName(version), int(version));
    // Starts at the WireChoice default; setChoice below applies the same default again with
    // signals blocked.
    m_http->setCurrentIndex(int(WireChoice().http));
    m_http->setAccessibleName(QStringLiteral("HTTP-Version"));

    // Every control leads to choiceEdited, which reads all five back together rather than only the
    // one that changed.
    connect(m_encoding, &QComboBox::currentIndexChanged, this, &ProfileComparison::choiceEdited);
    connect(m_profiles, &QComboBox::currentIndexChanged, this, &ProfileComparison::choiceEdited);
    connect(m_roundTrips, &QCheckBox::toggled, this, &ProfileComparison::choiceEdited);
    connect(m_rtt, &QSpinBox::valueChanged, this, &ProfileComparison::choiceEdited);
    connect(m_http, &QComboBox::currentIndexChanged, this, &ProfileComparison::choiceEdited);

    auto *grid = new QGridLayout;
    grid->addWidget(labelFor(QStringLiteral("Der Ser&ver sendet:"), m_encoding), 0, 0);
    grid->addWidget(m_encoding, 0, 1);
    grid->addWidget(labelFor(QStringLiteral("&Profile:"), m_profiles), 0, 2);
    // Row 0 holds the encoding and the profile list, which spans three columns; row 1 holds the
    // round-trip box, RTT and HTTP; column 6 stretches so the controls stay packed to the left.
    grid->addWidget(m_profiles, 0, 3, 1, 3);
    grid->addWidget(m_roundTrips, 1, 0, 1, 2);
    grid->addWidget(labelFor(QStringLiteral("Um&laufzeit:"), m_rtt), 1, 2);
    grid->addWidget(m_rtt, 1, 3);
    grid->addWidget(labelFor(QStringLiteral("&HTTP:"), m_http), 1, 4);
    grid->addWidget(m_http, 1, 5);
    grid->setColumnStretch(6, 1);
    // Applies the defaults together with the enabled states; its signal blockers keep construction
    // from emitting choiceChanged.
    setChoice(WireChoice());
    return grid;
}

void ProfileComparison::makeProgressRow()
{
    m_progressRow = new WorkProgressRow(this);
    // Emits workWanted with the row's stopped() state as it reads at the moment of the click.
    connect(m_progressRow->stopButton(), &QPushButton::clicked, this,
            [this]() { Q_EMIT workWanted(m_progressRow->stopped()); });
}

void ProfileComparison::setChoice(const WireChoice &choice)
{
    // choiceEdited calls this method; without the blockers each programmatic change would re-enter
    // choiceEdited, recursing and emitting choiceChanged once per control.
    const QSignalBlocker a(m_encoding), b(m_profiles), c(m_roundTrips), d(m_rtt), e(m_http);
    m_encoding->setCurrentIndex(m_encoding->findData(EncodingIndex(choice.encoding)));
    m_profiles->setCurrentIndex(m_profiles->findData(int(choice.profiles)));
    m_roundTrips->setChecked(choice.roundTrips);
    // With kOwnRtt the spin box keeps the value it shows rather than being given one.
    if (choice.rttMs != WireChoice::kOwnRtt)
        m_rtt->setValue(choice.rttMs);
    m_http->setCurrentIndex(m_http->findData(int(choice.http)));
    const bool today = choice.profiles == ProfileSet::Today;
    // The HTTP version and the RTT apply only when round trips are counted; today's profiles also
    // turn the RTT off.
    m_http->setEnabled(choice.roundTrips);
    // Today's connections bring their own round trip.
    m_rtt->setEnabled(choice.roundTrips && !today);
    m_rtt->setToolTip(today ? QStringLiteral("Heutige Verbindungen bringen ihre eigene Umlaufzeit mit")
                            : QStringLiteral("Die Umlaufzeit (RTT) für die elf Profile des Hauptfensters"));
}

WireChoice ProfileComparison::choice() const
{
    WireChoice choice;
    // Values come from item data and the spin box; disabled controls still report theirs, so the
    // WireChoice carries an RTT and HTTP version even with round trips off.
    choice.encoding = ContentEncoding(m_encoding->currentData().toInt());
    choice.profiles = ProfileSet(m_profiles->currentData().toInt());
    choice.roundTrips = m_roundTrips->isChecked();
    choice.rttMs = m_rtt->value();
    choice.http = HttpVersion(m_http->currentData().toInt());
    return choice;
}

void ProfileComparison::choiceEdited()
{
    const WireChoice chosen = choice();
    setChoice(chosen); // the controls that apply
    // Emitted after setChoice, so receivers see the controls' enabled states already updated.
    Q_EMIT choiceChanged(chosen);
}

void ProfileComparison::setRowCount(int rows)
{
    // An unchanged count returns early, skipping the height recomputation.
    if (m_table->rowCount() == rows)
        return;
    m_table->setRowCount(rows);
    // Only rows without items get new ones: rows kept from before keep their items, and shrinking
    // has already dropped the extra rows.
    for (int row = 0; row < rows; ++row) {
        if (m_table->item(row, 0))
            continue;
        m_table->setItem(row, 0, new QTableWidgetItem);
        auto *time = new QTableWidgetItem;
        time->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, 1, time);
    }
    // Header plus all rows plus the frame at top and bottom keeps every row in view; the hidden
    // vertical header's length still sums the row heights. Example: a 25 px header, 11 rows of 30
    // px and a 1 px frame give 25 + 330 + 2 = 357.
    m_table->setMinimumHeight(m_table->horizontalHeader()->sizeHint().height()
                              + m_table->verticalHeader()->length() + 2 * m_table->frameWidth());
}

void ProfileComparison::makeTypeTable()
{
    m_types = figureTable(this, {QStringLiteral("Typ"), QStringLiteral("Dateien"), QStringLiteral("Größe"),
                                 QStringLiteral("Übertragen")});
    // One row per resource type and a last, bold total row at index kResourceTypeCount.
    m_types->setRowCount(kResourceTypeCount + 1);
    m_types->setObjectName(QStringLiteral("TypeTable"));
    m_types->setAccessibleName(QStringLiteral("Auswahl nach Typ"));
    m_types->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    for (int row = 0; row < m_types->rowCount(); ++row) {
        const bool total = row == kResourceTypeCount;
        for (int column = 0; column < m_types->columnCount(); ++column) {
            auto *item = new QTableWidgetItem;
            if (column > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (total) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            }
            m_types->setItem(row, column, item);
        }
        // Names are set once here; showTypes writes them again together with the figures.
        m_types->item(row, 0)->setText(total ? QStringLiteral("Gesamt")
                                             : ResourceTypeDisplayName(kResourceTypes[size_t(row)]));
    }
    m_typesPage = new QWidget(this);
    m_typesTitle = new QLabel(m_typesPage);
    m_typesTitle->setObjectName(QStringLiteral("TypeTitle"));
    QFont bold = m_typesTitle->font();
    bold.setBold(true);
    m_typesTitle->setFont(bold);
    m_typesModel = new QLabel(m_typesPage);
    m_typesModel->setObjectName(QStringLiteral("TypeModel"));
    m_typesModel->setWordWrap(true);
    auto *page = new QVBoxLayout(m_typesPage);
    page->addWidget(m_typesTitle);
    page->addWidget(m_typesModel);
    page->addWidget(m_types);
    page->addStretch(1);
}

bool ProfileComparison::showsTypes() const
{
    return m_views->currentWidget() == m_typesPage;
}

void ProfileComparison::showTypes(const ProfileFigures &figures)
{
    // Without type figures, typesPending 0 leaves the page as it was; otherwise the title is
    // updated and every figure cell shows an ellipsis.
    if (!figures.types) {
        if (figures.typesPending == 0)
            return; // not looked at
        m_typesTitle->setText(TypesTitle(figures));
        for (int row = 0; row < m_types->rowCount(); ++row) {
            for (int column = 1; column < m_types->columnCount(); ++column)
                m_types->item(row, column)->setText(QStringLiteral("…"));
        }
        return;
    }
    // Column 3 ("Übertragen") is hidden under the main window's model.
    m_types->setColumnHidden(3, figures.mainWindowModel());
    const auto fill = [&](int row, const QString &name, const PageFigures &type) {
        const QStringList cells = TypeCells(figures, name, type);
        for (int column = 0; column < cells.size(); ++column)
            m_types->item(row, column)->setText(cells[column]);
    };
    // The row and the figures are both taken from ResourceTypeIndex(type), so each row gets its
    // own type's figures whatever the order of kResourceTypes.
    for (ResourceType type : kResourceTypes)
        fill(ResourceTypeIndex(type), ResourceTypeDisplayName(type),
             figures.types->byType[size_t(ResourceTypeIndex(type))]);
    fill(kResourceTypeCount, QStringLiteral("Gesamt"), figures.types->all);
    const QString title = TypesTitle(figures);
    m_typesTitle->setText(title);
    m_typesModel->setText(figures.modelText());
    m_typesModel->setVisible(!figures.mainWindowModel());
    QString description = title;
    if (!figures.mainWindowModel())
        description += QStringLiteral(". ") + figures.modelText();
    // Set only on change, so a refresh with the same text does not set the description anew.
    if (m_types->accessibleDescription() != description)
        m_types->setAccessibleDescription(description);
}

void ProfileComparison::showProgress(const ProfileFigures &figures)
{
    // Complete figures hide the progress row; otherwise it shows the progress text, the known and
    // total file counts, and whether the work is stopped.
    if (figures.complete())
        m_progressRow->hideWork(m_chart);
    else
        m_progressRow->showWork(figures.progressText(), figures.wire.known, figures.wire.files,
                                figures.stopped);
}

void ProfileComparison::setFigures(const ProfileFigures &figures)
{
    m_chart->setFigures(figures);
    showTypes(figures);
    showProgress(figures);
    // The table follows the figures' profile count, which can differ from one profile set to
    // another.
    setRowCount(figures.count());
    const bool any = figures.hasSelection();
    for (int profile = 1; profile <= figures.count(); ++profile) {
        const int row = profile - 1;
        // Profiles are numbered from 1 and row is profile - 1; a currentRow of 0 matches no
        // profile, so then no row is bold.
        const bool current = profile == figures.currentRow();
        QTableWidgetItem *name = m_table->item(row, 0);
        QTableWidgetItem *time = m_table->item(row, 1);
        name->setText(figures.name(profile));
        // Without a selection every time reads "–" while the profile names are still shown.
        time->setText(any ? figures.timeText(profile) : QStringLiteral("–"));
        name->setData(Qt::AccessibleDescriptionRole,
                      current ? QStringLiteral("eingestelltes Profil") : QVariant());
        for (QTableWidgetItem *item : {name, time}) {
            QFont font = item->font();
            // The font is set only when its boldness must change, so unchanged items are left
            // alone.
            if (font.bold() != current) {
                font.setBold(current);
                item->setFont(font);
            }
        }
    }
    QString description = any ? figures.title() : NoSelectionText();
    // As on the type page, the model and the sizes are added only when another model than the main
    // window's applies.
    if (any && !figures.mainWindowModel())
        description += QStringLiteral(". ") + figures.modelText() + QStringLiteral(". ") + figures.sizeText();
    if (m_table->accessibleDescription() != description)
        m_table->setAccessibleDescription(description);
}

void ProfileComparison::copyToClipboard() const
{
    // Ownership of the QMimeData passes to the clipboard in setMimeData.
    auto *mime = new QMimeData;
    mime->setImageData(ChartImage(*m_chart));
    // In the view by type, its table; the chart's picture either way.
    const ProfileFigures &figures = m_chart->figures();
    // The types text only when the types page is shown and its figures exist; otherwise the
    // chart's figures, with the chart image in both cases.
    mime->setText(showsTypes() && figures.types ? TypesText(figures) : FiguresText(figures));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void ProfileComparison::save()
{
    const QString png = QStringLiteral("PNG-Bild (*.png)");
    const QString svg = QStringLiteral("SVG-Grafik (*.svg)");
    QFileDialog dialog(this, QStringLiteral("Profilvergleich speichern"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({png, svg});
    dialog.setDefaultSuffix(QStringLiteral("png"));
    // On the first save of the session the Pictures folder, if it exists, else the home folder.
    if (lastFolder().isEmpty()) {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        lastFolder() = QDir(pictures).exists() ? pictures : QDir::homePath();
    }
    dialog.setDirectory(lastFolder());
    dialog.selectFile(QStringLiteral("profilvergleich.png"));
    // Choosing the other kind changes the suffix of the name given so far.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString &filter) {
        const bool toSvg = filter == svg;
        dialog.setDefaultSuffix(toSvg ? QStringLiteral("svg") : QStringLiteral("png"));
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.size() != 1)
            return;
        QString name = QFileInfo(chosen.first()).fileName();
        // Example: "chart.png" with the SVG filter chosen is chopped to "chart" and becomes
        // "chart.svg"; a name with neither suffix is left to the default suffix.
        if (endsWith(name, toSvg ? ".png" : ".svg")) {
            name.chop(4);
            dialog.selectFile(name + (toSvg ? QStringLiteral(".svg") : QStringLiteral(".png")));
        }
    });
    // Cancelling, or accepting with no file, returns without touching lastFolder.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;

    QString path = dialog.selectedFiles().first();
    // A name without either suffix gets the chosen kind's. The dialog asked
    // about replacing only the name as typed ("chart v1.2" has a suffix of
    // its own), so it is asked here about the file really written.
    if (!endsWith(path, ".png") && !endsWith(path, ".svg")) {
        // The suffix follows the filter chosen in the dialog.
        path += dialog.selectedNameFilter() == svg ? QStringLiteral(".svg") : QStringLiteral(".png");
        if (QFileInfo::exists(path)
            && !AskProgramQuestion(this, QStringLiteral("'") + QDir::toNativeSeparators(path)
                                             + QStringLiteral("' gibt es schon.\nMöchten Sie "
                                                              "die Datei ersetzen?")))
            return;
    }
    // The folder is remembered before writing, so it stays even if saveTo fails.
    lastFolder() = QFileInfo(path).absolutePath();
    saveTo(path);
}

bool ProfileComparison::saveTo(const QString &path)
{
    // The kind follows the path's suffix, not the dialog's filter; an empty result counts as a
    // picture that could not be made.
    const QByteArray bytes = endsWith(path, ".svg") ? ChartSvg(*m_chart) : ChartPng(*m_chart);
    const Failure failed
        = bytes.isEmpty()
              ? Failure(QStringLiteral("Das Bild ließ sich nicht erzeugen."))
              : SaveWholeFile(path, [&](QIODevice &file) { return file.write(bytes) == bytes.size(); });
    // A Failure that tests false means the file was written, and nothing is shown.
    if (!failed)
        return true;
    ShowProgramMessage(this, QMessageBox::Warning,
                       QStringLiteral("Das Diagramm konnte nicht als '") + QDir::toNativeSeparators(path)
                           + QStringLiteral("' gespeichert werden.\n\n") + failed.why());
    return false;
}

void ProfileComparison::placeBeside(const QWidget *other)
{
    // Sized to its hint first, so the window has a fitting size even when it is not placed beside
    // the other.
    adjustSize();
    if (!other || !other->isVisible() || !other->screen())
        return;
    const QRect screen = other->screen()->availableGeometry();
    const QRect frame = other->frameGeometry();
    // Frame edges are not known before the window shows; leave room for them.
    const QSize outer = size() + (frame.size() - other->size());
    // Beside it, right or left, where the whole window fits; else on the
    // right as far as the screen allows, so the sliders on the left stay in view.
    const int right = frame.right() + 1;
    const int left = frame.left() - outer.width();
    int x = right;
    if (right + outer.width() > screen.right() + 1)
        x = left >= screen.left() ? left : std::max(screen.left(), screen.right() + 1 - outer.width());
    const int y
        = std::clamp(frame.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - outer.height()));
    move(x, y);
}
