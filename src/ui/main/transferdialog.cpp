/*
 * A window of the list's selected rows with their raw size and what a server sends in each of
 * three compressions, all read from the TransferWork cache. TransferTable holds a snapshot of
 * those rows, links precompressed siblings to their owners, and recomputes figures and sums from
 * the cache in lookUp. TransferDialog owns the table, registers itself as a waiter with the work,
 * queues what the cache lacks, and refreshes on the work's progress through a paced refresh.
 * SingleWindow keeps one dialog; presenting it again replaces its rows. The table copies as
 * tab-separated text with extra whole-byte columns.
 */
#include "ui/main/transferdialog.h"

#include <QAbstractTableModel>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "model/figures/format.h"
#include "model/files/filesystem.h"
#include "model/files/nativepath.h"
#include "model/list/filelist.h"
#include "model/wire/precompressed.h"
#include "model/wire/transfersizequeue.h"
#include "model/wire/wiretotals.h"
#include "ui/main/listexport.h"
#include "ui/main/transferwork.h"
#include "ui/singlewindow.h"

namespace {

// The order matters: ColRaw through ColZstd are the numeric, right-aligned columns, and ColGzip
// through ColZstd map in order onto kColumnEncodings.
enum Column { ColFile, ColRaw, ColGzip, ColBrotli, ColZstd, ColCompresses, TransferColumns };

constexpr std::array<ContentEncoding, 3> kColumnEncodings = kCompressions;

ContentEncoding encodingOf(int column)
{
    // Valid only for ColGzip through ColZstd. For example, ColBrotli (3) minus ColGzip (2) gives
    // index 1.
    return kColumnEncodings[size_t(column - ColGzip)];
}

QString filesText(int files)
{
    return files == 1 ? QStringLiteral("1 Datei") : QStringLiteral("%1 Dateien").arg(files);
}

// Shown for a size still being worked out; read out as words.
const QString &pendingText()
{
    // A single static string, so data() can compare a cell's text against it to find pending
    // cells.
    static const QString kText = QStringLiteral("…");
    return kText;
}

} // namespace

// The rows of the dialog: the selected rows of the list as they were when
// it opened, what the cache knows of them, and a last row with the sums.
class TransferTable : public QAbstractTableModel
{
public:
    struct Row {
        std::string path;
        RowFacts facts;
        std::optional<TransferSizes> sizes;
        int owner = -1;                          // a precompressed sibling of this row (see precompressed.h)
        std::array<int, 3> siblings{-1, -1, -1}; // this row's, per compression
    };

    explicit TransferTable(QObject *parent)
        : QAbstractTableModel(parent)
    {}

    // Resets the whole model, because the row count and every sibling link change together.
    void setRows(std::vector<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        std::vector<std::string_view> paths;
        for (const Row &row : m_rows)
            paths.emplace_back(row.path);
        // Each owner's slot for the sibling's encoding, at EncodingIndex minus one, gets the
        // sibling's index. This lets wireRow find, say, a row's Brotli sibling directly.
        const std::vector<int> owners = PrecompressedOwners(paths);
        for (size_t i = 0; i < m_rows.size(); ++i) {
            m_rows[i].owner = owners[i];
            if (owners[i] >= 0)
                m_rows[size_t(owners[i])].siblings[size_t(EncodingIndex(SiblingEncoding(paths[i])) - 1)]
                    = int(i);
        }
        endResetModel();
    }
    std::vector<Row> &rows() { return m_rows; }
    const std::vector<Row> &rows() const { return m_rows; }

    // Asks the cache for every row at once; how many rows are final.
    int lookUp(const TransferSizeCache &cache)
    {
        std::vector<TransferSizeCache::Query> queries;
        queries.reserve(m_rows.size());
        for (const Row &row : m_rows)
            queries.push_back({row.path, row.facts.length, row.facts.modified});
        std::vector<std::optional<TransferSizes>> found;
        cache.lookup(queries, found);
        // The sums are rebuilt from zero on each call, so repeated lookups do not add up.
        m_sums.fill(WireTotals());
        int final = 0;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            m_rows[i].sizes = found[i];
            if (isFinal(m_rows[i]))
                ++final;
        }
        // Summed only after every row has its sizes, because a row's figure also reads its owner's
        // folder flag and its siblings.
        for (size_t i = 0; i < m_rows.size(); ++i) {
            for (size_t e = 0; e < kColumnEncodings.size(); ++e)
                m_sums[e].add(wireRow(i, kColumnEncodings[e]));
        }
        m_final = final;
        // The range covers the sums row too, since rowCount adds one.
        if (!m_rows.empty())
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, TransferColumns - 1));
        return final;
    }
    int finalRows() const { return m_final; }
    // Rows whose file the pass found, the figures need.
    int fileRows() const
    {
        // Counts only found rows; rows not found still count as final in lookUp.
        return int(std::count_if(m_rows.begin(), m_rows.end(),
                                 [](const Row &row) { return row.facts.state() == RowState::Found; }));
    }
    static bool isFinal(const Row &row)
    {
        // A row is final when its file was not found or the cache has complete sizes for it.
        return row.facts.state() != RowState::Found || (row.sizes && row.sizes->complete());
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // The extra last row, at index m_rows.size(), holds the sums.
        return parent.isValid() ? 0 : int(m_rows.size()) + 1; // and the sums
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : TransferColumns;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Non-display roles and the vertical header fall back to the base class.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        switch (section) {
        case ColFile:
            return QStringLiteral("Dateiname");
        case ColRaw:
            return QStringLiteral("Größe");
        case ColCompresses:
            return QStringLiteral("Server komprimiert");
        default:
            // The three encoding columns take their names from the encodings.
            return EncodingDisplayName(encodingOf(section));
        }
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
            return text(index.row(), column);
        case Qt::AccessibleTextRole:
            // "…" would be read as dots.
            return text(index.row(), column) == pendingText() ? QStringLiteral("wird ausgerechnet")
                                                              : QVariant();
        case Qt::ToolTipRole: {
            // The tooltip shows the exact byte count wherever bytes() has a final figure.
            const std::optional<int64_t> n = bytes(index.row(), column);
            return n ? QVariant(QStringLiteral("%1 Bytes").arg(*n)) : QVariant();
        }
        case Qt::TextAlignmentRole:
            return column >= ColRaw && column <= ColZstd ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                         : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::FontRole:
            // Only the sums row is bold.
            if (index.row() == int(m_rows.size())) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        default:
            return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    QString text(int r, int column) const
    {
        if (r == int(m_rows.size()))
            return sumText(column);
        const Row &row = m_rows[size_t(r)];
        const bool found = row.facts.state() == RowState::Found;
        const TransferSizes *sizes = row.sizes ? &*row.sizes : nullptr;
        switch (column) {
        case ColFile:
            return DisplayPath(row.path);
        case ColRaw:
            // Raw size with one decimal place, or "nicht gefunden" for a missing file.
            return found ? FormatBytes(double(row.facts.length), 1, 0) : QStringLiteral("nicht gefunden");
        case ColCompresses:
            if (!found)
                return QStringLiteral("–");
            // The sibling check comes before the cache check, so a precompressed row is labelled
            // even before the cache answers.
            if (isSibling(size_t(r)))
                return QStringLiteral("vorkomprimiert");
            if (!sizes)
                return pendingText();
            if (sizes->folder)
                return QStringLiteral("Ordner");
            if (sizes->unreadable)
                return QStringLiteral("nicht lesbar");
            switch (sizes->kind) {
            case ContentKind::Text:
                return QStringLiteral("ja");
            case ContentKind::CompressibleBinary:
                return QStringLiteral("ja (binär)");
            case ContentKind::Compressed:
                return QStringLiteral("nein, schon komprimiert");
            case ContentKind::Binary:
                return QStringLiteral("nein, binär");
            }
            return {};
        default: {
            // Missing files, folders and siblings send nothing of their own in any encoding.
            if (!found || (sizes && sizes->folder) || isSibling(size_t(r)))
                return QStringLiteral("–");
            // Unreadable files show so, unless the figure in this encoding comes from a sibling,
            // whose length is known without reading.
            if (sizes && sizes->unreadable && !viaSibling(size_t(r), encodingOf(column)))
                return QStringLiteral("nicht lesbar");
            const WireRow wire = wireRow(size_t(r), encodingOf(column));
            return wire.known ? WireBytesText(wire.sentBytes, wire.estimated) : pendingText();
        }
        }
    }
    // The figure of a cell in whole bytes, where it is one and final.
    std::optional<int64_t> bytes(int r, int column) const
    {
        if (column < ColRaw || column > ColZstd)
            return std::nullopt;
        if (r == int(m_rows.size())) {
            // The raw total is taken from the first sum, the one for the first compression.
            if (column == ColRaw)
                return m_sums[0].rawBytes;
            const WireTotals &sum = m_sums[size_t(column - ColGzip)];
            // An incomplete sum gives no figure, so its tooltip and copied byte cell stay empty.
            return sum.complete() ? std::optional<int64_t>(sum.sentBytes) : std::nullopt;
        }
        const Row &row = m_rows[size_t(r)];
        if (row.facts.state() != RowState::Found)
            return std::nullopt;
        if (column == ColRaw)
            return row.facts.length;
        if (isSibling(size_t(r)))
            return std::nullopt;
        const WireRow wire = wireRow(size_t(r), encodingOf(column));
        // Needs a known figure, and no unreadable file whose figure is not taken from a sibling.
        return wire.known
                       && !(row.sizes && row.sizes->unreadable && !viaSibling(size_t(r), encodingOf(column)))
                   ? std::optional<int64_t>(wire.sentBytes)
                   : std::nullopt;
    }

private:
    bool isSibling(size_t r) const
    {
        const int owner = m_rows[r].owner;
        // A row is a sibling only when it and its owner were both found and the owner is not a
        // folder.
        return owner >= 0 && m_rows[r].facts.state() == RowState::Found
               && m_rows[size_t(owner)].facts.state() == RowState::Found
               && !(m_rows[size_t(owner)].sizes && m_rows[size_t(owner)].sizes->folder);
    }
    // The row's figure in `encoding` is its sibling's length.
    bool viaSibling(size_t r, ContentEncoding encoding) const
    {
        if (encoding == ContentEncoding::Raw)
            return false;
        const int other = m_rows[r].siblings[size_t(EncodingIndex(encoding) - 1)];
        // The sibling must itself pass isSibling; a sibling whose file has gone is ignored.
        return other >= 0 && isSibling(size_t(other));
    }
    // A row's figure in one encoding, precompressed siblings applied: a
    // sibling sends nothing, its file sends the sibling of the encoding.
    WireRow wireRow(size_t r, ContentEncoding encoding) const
    {
        const Row &row = m_rows[r];
        WireRow wire = WireRowOf(row.facts, row.sizes ? &*row.sizes : nullptr, encoding, false);
        // A sibling is no request: 0 bytes, known, exact.
        if (isSibling(r)) {
            wire.request = false;
            wire.sentBytes = 0;
            wire.known = true;
            wire.estimated = false;
            wire.sibling = true;
            return wire;
        }
        // An owner with a sibling for this encoding sends that sibling's bytes exactly, whatever
        // the cache's own figure says.
        if (viaSibling(r, encoding)) {
            const int other = row.siblings[size_t(EncodingIndex(encoding) - 1)];
            wire.sentBytes = m_rows[size_t(other)].facts.length; // sent as the server keeps it
            wire.known = true;
            wire.estimated = false;
            wire.changed = false;
        }
        return wire;
    }
    QString sumText(int column) const
    {
        const WireTotals &first = m_sums[0];
        switch (column) {
        case ColFile:
            // Counts every row in the table, found or not.
            return QStringLiteral("Summe (") + filesText(int(m_rows.size())) + QLatin1Char(')');
        case ColRaw:
            return FormatBytes(double(first.rawBytes), 1, 0);
        case ColCompresses:
            return QString();
        default: {
            const WireTotals &sum = m_sums[size_t(column - ColGzip)];
            // Shown with "≤" until every row's figure is in.
            if (!sum.complete())
                return QStringLiteral("≤ ") + FormatBytes(double(sum.sentBytes), 1, 0);
            return WireBytesText(sum.sentBytes, sum.estimated);
        }
        }
    }

    std::vector<Row> m_rows;
    std::array<WireTotals, 3> m_sums{};
    int m_final = 0;
};

TransferDialog *TransferDialog::instance()
{
    return SingleWindow<TransferDialog>::instance();
}

TransferDialog *TransferDialog::present(QWidget *window, const FileList &list, TransferWork &work)
{
    // Checked before show(), so a dialog just made is not given its rows twice.
    const bool opening = !instance();
    TransferDialog *dialog = SingleWindow<TransferDialog>::show([&]() {
        auto *made = new TransferDialog(window, &work);
        made->setRows(list);
        // At least 50 text lines' height wide. For example, with a 16-pixel font the dialog opens
        // at least 800 pixels wide.
        made->resize(made->sizeHint().expandedTo(QSize(made->fontMetrics().height() * 50, 0)));
        return made;
    });
    if (!opening)
        dialog->setRows(list);
    return dialog;
}

TransferDialog::TransferDialog(QWidget *window, TransferWork *work)
    : QDialog(window, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , m_work(work)
    , m_refresh([this]() { refresh(); })
{
    setObjectName(QStringLiteral("TransferDialog"));
    // The dialog deletes itself on close, so the SingleWindow instance is made anew on the next
    // present.
    setAttribute(Qt::WA_DeleteOnClose);
    // Registers the dialog with the work as one of its waiters, like the column's waiter object.
    work->addWaiter(this);
    setWindowTitle(QStringLiteral("Übertragung"));
    if (window)
        setWindowIcon(window->windowIcon());

    auto *intro = new QLabel(
        QStringLiteral("Was ein Server für jede ausgewählte Datei sendet: ihre Größe, komprimiert mit gzip "
                       "(Stufe 9), Brotli (Qualität 11) und zstd (Stufe 19), wo ein Server sie komprimiert "
                       "und es etwas spart; „≈“ schätzt eine sehr große Datei aus Stichproben."),
        this);
    intro->setWordWrap(true);

    m_rows = new TransferTable(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("TransferTable"));
    m_table->setAccessibleName(QStringLiteral("Übertragungsgrößen der ausgewählten Dateien"));
    m_table->setModel(m_rows);
    m_table->verticalHeader()->hide();
    QHeaderView *header = m_table->horizontalHeader();
    header->setHighlightSections(false);
    // The figures arrive after the table is shown: their columns follow
    // their contents, and the file names take what is left (shortened in
    // the middle), so every figure stays whole and on screen.
    header->setStretchLastSection(false);
    // Every column sizes to its contents except the file name, which stretches.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ColFile, QHeaderView::Stretch);
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Tab leaves the table for the buttons.
    m_table->setTabKeyNavigation(false); // Tab goes on to the buttons
    m_table->setWordWrap(false);
    m_table->setShowGrid(false);

    m_progressRow = new WorkProgressRow(this);
    m_stop = m_progressRow->stopButton();

    m_copy = new QPushButton(QStringLiteral("&Kopieren"), this);
    m_copy->setObjectName(QStringLiteral("BtnCopy"));
    m_copy->setToolTip(QStringLiteral("Kopiert die Tabelle als Text mit Tabulatoren (Strg+C: die "
                                      "markierten Zeilen)"));
    m_close = new QPushButton(QStringLiteral("&Schliessen"), this);
    m_close->setObjectName(QStringLiteral("BtnClose"));
    // No button is default or auto-default, so Enter in the table presses none of them.
    for (QPushButton *button : {m_stop, m_copy, m_close}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(m_stop, &QPushButton::clicked, this, [this]() {
        // The stop button toggles: a stopped work is allowed again and its missing rows are
        // queued, otherwise the work stops.
        if (m_work->stopped()) {
            m_work->allowWork();
            queueMissing(false);
        } else {
            m_work->stop();
        }
        // Refreshes at once, so the progress row shows the new state without waiting for the paced
        // refresh.
        m_refresh.now();
    });
    connect(m_copy, &QPushButton::clicked, this, [this]() {
        // With no selection, tableText takes every row, sums included.
        m_table->clearSelection();
        copyToClipboard();
    });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_progressRow);
    layout->addLayout(buttons);
    setTabOrder(m_table, m_stop);
    setTabOrder(m_stop, m_copy);
    setTabOrder(m_copy, m_close);
    m_table->setFocus();

    // Ctrl+C keeps the selection, so it copies only the marked rows.
    auto *copy = new QShortcut(QKeySequence::Copy, this);
    connect(copy, &QShortcut::activated, this, &TransferDialog::copyToClipboard);

    // On each progress update, an incomplete and running dialog queues again with a restat of rows
    // not yet final.
    m_refresh.follow(m_work, [this]() {
        if (!complete() && !m_work->stopped())
            queueMissing(true);
    });
}

void TransferDialog::setRows(const FileList &list)
{
    // A snapshot of the current selection; sizes stay empty until lookUp.
    std::vector<TransferTable::Row> rows;
    for (int row = 0; row < list.size(); ++row) {
        if (list.isSelected(row))
            rows.push_back({std::string(list.nativePath(row)), list.facts(row), std::nullopt});
    }
    m_rows->setRows(std::move(rows));
    // The restat rounds count anew for each set of rows.
    m_restats = 0;
    if (m_work->stopped() && m_rows->lookUp(m_work->cache()) < m_rows->fileRows())
        m_work->allowWork(); // a new request
    queueMissing(false);
    m_refresh.now();
}

void TransferDialog::queueMissing(bool restat)
{
    if (m_work->stopped())
        return;
    // A fresh lookup first, so isFinal below sees the cache's latest sizes.
    m_rows->lookUp(m_work->cache());
    // A file changed after the list's pass: the cache holds it under its
    // new facts, which the dialog takes (a few rounds at most, for a file
    // that keeps changing).
    if (restat) {
        // At most three restat rounds per set of rows. From the fourth call on, it returns before
        // anything is queued.
        if (++m_restats > 3)
            return;
        for (TransferTable::Row &row : m_rows->rows()) {
            if (TransferTable::isFinal(row))
                continue;
            const FileFacts facts = StatPath(row.path);
            // A file that has gone gets kMissing, which makes it not found and so final.
            row.facts
                = facts.found ? RowFacts{facts.length, facts.modified} : RowFacts{0, RowFacts::kMissing};
        }
    }
    std::vector<TransferSizeCache::Query> queries;
    for (const TransferTable::Row &row : m_rows->rows()) {
        if (row.facts.state() == RowState::Found)
            queries.push_back({row.path, row.facts.length, row.facts.modified});
    }
    // Every found row is offered; enqueueMissing gets them all in one call.
    if (!queries.empty())
        m_work->queue().enqueueMissing(queries);
}

bool TransferDialog::complete() const
{
    // True also for an empty table, since 0 is at least 0.
    return m_rows->finalRows() >= int(m_rows->rows().size());
}

void TransferDialog::refresh()
{
    m_rows->lookUp(m_work->cache());
    const int files = m_rows->fileRows();
    // Final rows among the found ones. For example, 10 rows, 8 of them found, and 7 final (2 not
    // found, 5 complete): 8 minus (10 minus 7) gives 5.
    const int final = files - (int(m_rows->rows().size()) - m_rows->finalRows());
    if (!complete()) {
        const QString count = QStringLiteral("%1 von %2 Dateien").arg(final).arg(files);
        // Says "Angehalten" when the work is stopped and "Noch in Arbeit" while it runs, with the
        // same count and bar.
        m_progressRow->showWork(m_work->stopped() ? QStringLiteral("Angehalten bei ") + count
                                                  : QStringLiteral("Noch in Arbeit: ") + count,
                                final, files, m_work->stopped());
    } else {
        m_progressRow->hideWork(m_table);
    }
}

QString TransferDialog::tableText() const
{
    QList<int> rows;
    const QModelIndexList selected = m_table->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    // Sorted so the copy follows the table's order rather than the order of selection.
    std::sort(rows.begin(), rows.end());
    // With no selection, every row is copied, including the sums row.
    if (rows.isEmpty())
        for (int r = 0; r < m_rows->rowCount(); ++r)
            rows.append(r);

    QStringList header;
    for (int c = 0; c < TransferColumns; ++c)
        header.append(m_rows->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    // The sizes also in whole bytes, for a spreadsheet to count with.
    header.append(QStringLiteral("Bytes"));
    for (ContentEncoding encoding : kColumnEncodings)
        header.append(EncodingDisplayName(encoding) + QStringLiteral(" (Bytes)"));

    QString text = header.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (int r : rows) {
        QStringList cells;
        for (int c = 0; c < TransferColumns; ++c) {
            // The path's exact text, as the list's own copy has it.
            const bool path = c == ColFile && r < int(m_rows->rows().size());
            cells.append(TabSeparatedField(path ? InertInSpreadsheet(PathText(m_rows->rows()[size_t(r)].path))
                                                : m_rows->text(r, c)));
        }
        // One extra whole-byte cell each for raw and the three compressions, left empty where
        // there is no final figure.
        for (int c = ColRaw; c <= ColZstd; ++c) {
            const std::optional<int64_t> n = m_rows->bytes(r, c);
            cells.append(n ? QString::number(*n) : QString());
        }
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

void TransferDialog::copyToClipboard() const
{
    QGuiApplication::clipboard()->setText(tableText());
}
