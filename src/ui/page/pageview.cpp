/*
 * Shows one page's requests as a tree, its totals by level and by type, and a summary with a load
 * time. The constructor reads the page on a thread that fills a shared result. When that thread
 * finishes, showAnalysis either shows the failure or starts addItems, which builds the tree in
 * slices over several turns of the event loop and then calls finish. finish hands the tree to the
 * view, sets column widths, draws the figures and queues the compressed sizes that are still
 * unknown. As the workers report progress, m_refresh redraws through showFigures. selectInList
 * passes the paths of the found files to the list's selection callback and notes how many were not
 * rows.
 */
#include "ui/page/pageview.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "model/figures/format.h"
#include "model/page/pagetime.h"
#include "model/page/pagetotals.h"
#include "model/wire/wiretotals.h"

namespace {

// The last enumerator is the number of columns before it.
enum RequestColumn : uint8_t { ColPath, ColType, ColRaw, ColSent, ColLevel, RequestColumns };

QString sizeText(int64_t bytes)
{
    return FormatBytes(double(bytes), 1, 0);
}

// A file's size over the wire: "…" until it is worked out.
QString sentText(const WireRow &row)
{
    // A request with no file gets an empty cell rather than "…".
    if (!row.found)
        return QString();
    // Once a size is known, an estimated one is marked as such by WireBytesText.
    return row.known ? WireBytesText(row.sentBytes, row.estimated) : QStringLiteral("…");
}

// A line of the totals, its figures to the right as in the list.
QTreeWidgetItem *figureItem(QTreeWidgetItem *parent, const QString &name)
{
    // Five cells, one per column of the totals tree, so that every figure column can be aligned
    // before it has text.
    auto *item = new QTreeWidgetItem(parent, {name, QString(), QString(), QString(), QString()});
    for (int c = 1; c < item->columnCount(); ++c)
        item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

void setFigures(QTreeWidgetItem *item, const PageFigures &f)
{
    // texts[0] to texts[3] go to columns 1 to 4: requests, files, size and sent size.
    const QString texts[] = {QString::number(f.requests), QString::number(f.files), sizeText(f.rawBytes),
                             WireBytesText(f.sentBytes, f.estimated)};
    for (int c = 1; c <= 4; ++c) {
        // Only changed cells are written, so a refresh that changes nothing leaves every item as
        // it was.
        if (item->text(c) != texts[c - 1])
            item->setText(c, texts[c - 1]);
    }
}

} // namespace

PageView::PageView(QWidget *parent, Setup setup)
    : QDialog(parent)
    , m_setup(std::move(setup))
    , m_result(std::make_shared<std::optional<Result<PageAnalysis>>>())
    , m_queue(m_setup.queue)
    , m_refresh([this]() { showFigures(); })
{
    setObjectName(QStringLiteral("PageView"));
    setWindowTitle(QStringLiteral("Seite ") + QString::fromLocal8Bit(m_setup.page));
    // Closing deletes the dialog, and the destructor then waits for the reading thread.
    setAttribute(Qt::WA_DeleteOnClose);

    m_summary = new QLabel(QStringLiteral("Die Seite wird gelesen …"), this);
    m_summary->setObjectName(QStringLiteral("PageSummary"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Focusable, so that keyboard users can reach and select the summary.
    m_summary->setFocusPolicy(Qt::StrongFocus);

    m_requests = new QTreeWidget(this);
    m_requests->setObjectName(QStringLiteral("PageRequests"));
    m_requests->setAccessibleName(QStringLiteral("Anfragen nach Ebene"));
    m_requests->setHeaderLabels({QStringLiteral("Pfad"), QStringLiteral("Typ"), QStringLiteral("Größe"),
                                 QStringLiteral("Übertragen"), QStringLiteral("Ebene")});
    m_requests->setUniformRowHeights(true);
    m_requests->header()->setStretchLastSection(false);
    // Only the path column stretches; finish gives the other columns fixed widths.
    m_requests->header()->setSectionResizeMode(ColPath, QHeaderView::Stretch);

    m_totals = new QTreeWidget(this);
    m_totals->setObjectName(QStringLiteral("PageTotals"));
    m_totals->setAccessibleName(QStringLiteral("Summen nach Ebene und Typ"));
    m_totals->setHeaderLabels({QStringLiteral("Summe"), QStringLiteral("Anfragen"), QStringLiteral("Dateien"),
                               QStringLiteral("Größe"), QStringLiteral("Übertragen")});
    m_totals->setRootIsDecorated(true);
    m_totals->header()->setStretchLastSection(false);

    m_selectionNote = new QLabel(this);
    m_selectionNote->setObjectName(QStringLiteral("PageSelectionNote"));
    m_selectionNote->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_select = buttons->addButton(QStringLiteral("In der Liste &auswählen"), QDialogButtonBox::ActionRole);
    m_select->setObjectName(QStringLiteral("PageSelectButton"));
    m_select->setAccessibleDescription(
        QStringLiteral("Wählt in der Liste genau die Dateien der Seite aus, die Zeilen der Liste sind."));
    // Stays disabled until finish, which enables it only when the page has found files and a
    // selection callback is set.
    m_select->setEnabled(false);
    connect(m_select, &QPushButton::clicked, this, &PageView::selectInList);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_requests, 3);
    layout->addWidget(m_totals, 2);
    layout->addWidget(m_selectionNote);
    layout->addWidget(buttons);
    setTabOrder(m_summary, m_requests);
    setTabOrder(m_requests, m_totals);
    setTabOrder(m_totals, m_select);
    resize(760, 620);

    // The page is read away from the window; the result comes back when
    // the thread is done.
    const std::string page = m_setup.page.toStdString();
    // The thread captures copies of the page and of the shared pointer, not `this`, so it never
    // touches the dialog's members.
    auto result = m_result;
    m_thread = QThread::create([page, result]() { *result = AnalysePage(page); });
    // The handler runs in the dialog's thread, so the tree is built there, and only a result that
    // was actually written is shown.
    connect(m_thread, &QThread::finished, this, [this]() {
        if (m_result->has_value())
            showAnalysis(**m_result);
    });
    m_thread->start();
}

PageView::~PageView()
{
    // The analysis keeps to its own limits of time; it ends soon.
    m_thread->wait();
    // QThread::create gives a thread without a parent, so the dialog deletes it, once wait() has
    // returned.
    delete m_thread;
    // A tree still being built belongs to no view yet.
    if (!m_items.empty() && m_items.front() && !m_items.front()->treeWidget())
        delete m_items.front();
}

void PageView::showAnalysis(const Result<PageAnalysis> &read)
{
    // A failed read still sets m_read and emits analysed, with the failure's reason as the
    // summary. showFigures then returns at once, because the result is not ok.
    if (!read.ok()) {
        m_read = true;
        m_summary->setText(read.failure().why());
        Q_EMIT analysed();
        return;
    }
    // One slot per request. addItems finds a parent's item by the parent's index, so it gets that
    // item only if the parent comes earlier; otherwise the slot is still null and the item is made
    // without a parent.
    m_items.assign(read->requests.size(), nullptr);
    addItems(0);
}

// The tree is built apart, a slice of requests each turn of the event
// loop, and handed to the view in one go: a page of thousands of requests
// must neither hold the window up nor cost the view an insertion each.
void PageView::addItems(size_t from)
{
    // For example, 1000 requests are built as 0–399, 400–799 and 800–999, one slice per turn of
    // the event loop.
    constexpr size_t kSlice = 400;
    const PageAnalysis &analysis = *m_result->value();
    const ContentEncoding encoding = m_setup.choice.encoding;
    const size_t to = std::min(from + kSlice, analysis.requests.size());
    for (size_t i = from; i < to; ++i) {
        const PageRequest &request = analysis.requests[i];
        const WireRow row = PageRequestWire(request, m_setup.sizes, encoding);
        QString name = QString::fromStdString(request.name);
        // A request whose file was not found keeps its name and gets its status in brackets.
        if (request.status != RequestStatus::Found)
            name += QStringLiteral(" (") + RequestStatusText(request.status) + QLatin1Char(')');
        const QStringList cells{name, ResourceTypeDisplayName(request.type),
                                row.found ? sizeText(row.rawBytes) : QString(), sentText(row),
                                QString::number(request.level)};
        QTreeWidgetItem *parentItem = request.parent >= 0 ? m_items[size_t(request.parent)] : nullptr;
        auto *item = parentItem ? new QTreeWidgetItem(parentItem, cells) : new QTreeWidgetItem(cells);
        for (int c : {ColRaw, ColSent, ColLevel})
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        m_items[i] = item;
        // Only found requests have a path that the list could select.
        if (request.status == RequestStatus::Found)
            m_filePaths.push_back(request.path);
    }
    if (to < analysis.requests.size()) {
        // A zero timer gives the event loop a turn between slices. With `this` as the context, the
        // call is dropped if the dialog is gone.
        QTimer::singleShot(0, this, [this, to]() { addItems(to); });
        return;
    }
    finish();
}

void PageView::finish()
{
    // Set before showFigures, which does nothing until it is set.
    m_read = true;
    const std::vector<QTreeWidgetItem *> &items = m_items;
    // Adding the first item inserts it, together with every item built below it, in one go.
    if (!items.empty())
        m_requests->addTopLevelItem(items.front());
    // Expanding must follow the insertion, because an item that is not in a view cannot be
    // expanded.
    for (QTreeWidgetItem *item : items) {
        if (item->childCount() > 0)
            item->setExpanded(true);
    }
    // Widths from the widest text a column can hold, not from measuring
    // every row.
    const QFontMetrics metrics = m_requests->fontMetrics();
    const auto widthOf = [&](const QStringList &texts) {
        int widest = 0;
        for (const QString &text : texts)
            widest = std::max(widest, metrics.horizontalAdvance(text));
        // A margin of two "M" widths is added to the widest text.
        return widest + 2 * metrics.horizontalAdvance(QLatin1Char('M'));
    };
    QStringList typeNames{m_requests->headerItem()->text(ColType)};
    for (ResourceType type : kResourceTypes)
        typeNames << ResourceTypeDisplayName(type);
    // Both size columns get the same width: the wider of this sample text and the sent column's
    // header.
    const QStringList sizes{QStringLiteral("≈ 1023,9 Byte"), m_requests->headerItem()->text(ColSent)};
    m_requests->setColumnWidth(ColType, widthOf(typeNames));
    m_requests->setColumnWidth(ColRaw, widthOf(sizes));
    m_requests->setColumnWidth(ColSent, widthOf(sizes));
    // The level column is sized to its header alone.
    m_requests->setColumnWidth(ColLevel, widthOf({m_requests->headerItem()->text(ColLevel)}));

    showFigures();
    // Queued after the first drawing, so rows whose size is known show at once and the others show
    // "…".
    queueMissing();
    m_select->setEnabled(!m_filePaths.empty() && bool(m_setup.selectRows));
    Q_EMIT analysed();
}

void PageView::showFigures()
{
    // Also runs from the refresh timer, so it must do nothing before finish and nothing after a
    // failed read.
    if (!m_read || !m_result->has_value() || !m_result->value().ok())
        return;
    const PageAnalysis &analysis = *m_result->value();
    const ContentEncoding encoding = m_setup.choice.encoding;
    for (size_t i = 0; i < analysis.requests.size() && i < m_items.size(); ++i) {
        if (analysis.requests[i].status != RequestStatus::Found)
            continue;
        // As sizes arrive, only the sent column changes; addItems set the other cells once.
        const QString text = sentText(PageRequestWire(analysis.requests[i], m_setup.sizes, encoding));
        if (m_items[i]->text(ColSent) != text)
            m_items[i]->setText(ColSent, text);
    }
    // The totals are worked out again on each refresh, from the sizes known by then.
    const PageTotals totals = TotalPage(analysis, m_setup.sizes, encoding);
    // The lines of the totals in their order; what they are does not
    // change with the figures, so a refresh only writes their texts (the
    // line a screen reader is on stays).
    std::vector<const PageFigures *> lines;
    for (const PageFigures &level : totals.byLevel)
        lines.push_back(&level);
    std::vector<ResourceType> types;
    for (ResourceType type : kResourceTypes) {
        // Only types with at least one request get a line.
        if (totals.byType[size_t(ResourceTypeIndex(type))].requests > 0) {
            types.push_back(type);
            lines.push_back(&totals.byType[size_t(ResourceTypeIndex(type))]);
        }
    }
    lines.push_back(&totals.all);
    // Items are made only when their number differs from the number of lines, as on the first
    // call. After that, m_totalItems lines up one to one with `lines`: levels, then types, then
    // the total.
    if (m_totalItems.size() != lines.size()) {
        m_totals->clear();
        m_totalItems.clear();
        auto *levels = new QTreeWidgetItem(m_totals, {QStringLiteral("Nach Ebene")});
        for (size_t l = 0; l < totals.byLevel.size(); ++l)
            m_totalItems.push_back(figureItem(levels, QStringLiteral("Ebene ") + QString::number(l)));
        auto *byType = new QTreeWidgetItem(m_totals, {QStringLiteral("Nach Typ")});
        for (ResourceType type : types)
            m_totalItems.push_back(figureItem(byType, ResourceTypeDisplayName(type)));
        // The grand total is a top-level line, after the two groups.
        m_totalItems.push_back(figureItem(m_totals->invisibleRootItem(), QStringLiteral("Gesamt")));
        m_totals->expandAll();
    }
    for (size_t i = 0; i < lines.size(); ++i)
        setFigures(m_totalItems[i], *lines[i]);
    for (int c = 0; c < m_totals->columnCount(); ++c)
        m_totals->resizeColumnToContents(c);

    const PageTime time = PageLoadTime(totals, m_setup.profile, m_setup.availability, m_setup.choice);
    QString summary = QString::number(totals.all.requests) + QStringLiteral(" Anfragen, ")
                      + QString::number(totals.all.files) + QStringLiteral(" Dateien, ")
                      + sizeText(totals.all.rawBytes) + QStringLiteral(", übertragen ")
                      + WireBytesText(totals.all.sentBytes, totals.all.estimated)
                      + QStringLiteral(". Ladezeit bei ") + m_setup.profile.name + QStringLiteral(": ")
                      + WireDurationText(time.seconds);
    // The round trips are named only when the profile has a round-trip time and there are levels
    // after the page.
    if (time.rttSeconds > 0.0 && time.chainLevels > 0)
        summary += QStringLiteral(" (mit ") + QString::number(time.chainLevels)
                   + QStringLiteral(" Umlaufzeiten für die Ebenen nach der Seite)");
    m_summary->setText(summary + QLatin1Char('.'));
    // The accessible name follows the text, so a screen reader reads the current summary.
    m_summary->setAccessibleName(m_summary->text());
}

void PageView::queueMissing()
{
    // There is nothing to queue without a queue, or when the chosen encoding is raw.
    if (!m_queue || m_setup.choice.encoding == ContentEncoding::Raw)
        return;
    const PageAnalysis &analysis = *m_result->value();
    std::vector<std::string_view> missing;
    for (const PageRequest &request : analysis.requests) {
        if (request.status == RequestStatus::Found
            && !PageRequestWire(request, m_setup.sizes, m_setup.choice.encoding).known)
            missing.push_back(request.path);
    }
    if (missing.empty())
        return;
    // Redraws follow the workers only once something has been queued.
    m_refresh.follow(m_queue.data());
    m_queue->setFirstEncoding(m_setup.choice.encoding);
    m_queue->enqueue(missing);
}

void PageView::selectInList()
{
    // selectRows returns how many of the paths it selected, and the rest count as missing. For
    // example, with 12 paths of which 9 are found, the note adds that 3 were left out.
    const int found = m_setup.selectRows(m_filePaths);
    const int missing = int(m_filePaths.size()) - found;
    QString note
        = QString::number(found) + QStringLiteral(" Dateien der Seite sind in der Liste ausgewählt.");
    if (missing > 0)
        note += QLatin1Char(' ') + QString::number(missing)
                + QStringLiteral(
                    " sind keine Zeilen der Liste und bleiben außen vor; Anfragen an andere Hosts "
                    "und fehlende Dateien sind nie Zeilen.");
    m_selectionNote->setText(note);
}
