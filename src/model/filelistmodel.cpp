/*
 * Holds paths as table rows. Each row keeps a handle into a shared path store, its case-folded
 * hash, a selection flag and its last measured length, time and state. Added rows stay hidden
 * until flushAdded announces them. A power-of-two open-addressing table maps hashes to storage
 * positions to refuse case-insensitive duplicates, and it is rebuilt whenever storage positions
 * change. recalculate stats the rows in handle order, from several threads for long lists, and
 * sums the selected rows; sortNow keeps storage in reverse view order and remaps persistent
 * indexes.
 */
#include "model/filelistmodel.h"

#include <algorithm>
#include <numeric>
#include <thread>

#include "model/filesystem.h"
#include "model/format.h"
#include "model/transferrates.h"

namespace {

const char *const kHeaders[FileListModel::ColumnCount] = {
    "Dateiname", "Größe", "Datum", "Dauer h:mm:ss", "",
    "---hiddenchange---", "---hiddenfilelen---", "---hiddenladezeit---",
};

const Qt::Alignment kAlignment[FileListModel::ColumnCount] = {
    Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight,
    Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignLeft,
};

constexpr int64_t kNoKey = -1; // an empty key text sorts before every other

} // namespace

FileListModel::FileListModel(QObject *parent) : QAbstractTableModel(parent) {}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: only the root has rows, and only the announced ones, not those added
    // since the last flushAdded.
    return parent.isValid() ? 0 : m_visibleRows;
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_visibleRows)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(kAlignment[index.column()] | Qt::AlignVCenter);
    case Qt::DecorationRole:
        if (index.column() == ColName)
            return m_rowIcon;
        return {};
    default:
        return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(kHeaders[section]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(kAlignment[section] | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Items are not selectable in the view's sense; selection lives in each row's own flag, set
    // through the methods below.
    return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

QString FileListModel::path(int row) const
{
    const Row &r = rowAt(row);
    return QString::fromUtf8(m_paths.data(r.path), qsizetype(r.pathSize));
}

QString FileListModel::text(int row, int column) const
{
    const Row &r = rowAt(row);
    if (column == ColName)
        return path(row);
    // A missing file shows "nicht gefunden" only in the size column. An unmeasured row shows
    // nothing but its name.
    if (r.state == Missing)
        return column == ColSize ? QStringLiteral("nicht gefunden") : QString();
    if (r.state == Unmeasured)
        return QString();
    switch (column) {
    case ColSize:
        return FormatBytes(double(r.length), 1, 0);
    case ColDate:
        return DateDisplayText(FromDateKeyNumber(r.dateKey));
    case ColTime:
        return FormatDuration(LoadSeconds(r.length, m_rate));
    case ColDateKey:
        return DateKeyText(FromDateKeyNumber(r.dateKey));
    case ColLengthKey:
        // The key columns hold upper-case hex padded to 8 digits, so length 255 gives "000000FF".
        // The time key is the load time in tenths of a second.
        return PadNumber(r.length, 8);
    case ColTimeKey:
        return PadNumber(LoadTenths(LoadSeconds(r.length, m_rate)), 8);
    default:
        return QString();
    }
}

// --- rows --------------------------------------------------------------------

uint32_t FileListModel::foldedHash(const QString &path)
{
    // FNV-1a over case-folded code points: equal for every spelling that a
    // case-insensitive comparison finds equal.
    uint32_t h = 2166136261u;
    // A surrogate pair is combined so that a character outside the BMP folds as one code point. An
    // unpaired surrogate is folded on its own.
    const char16_t *p = reinterpret_cast<const char16_t *>(path.utf16());
    const qsizetype n = path.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i];
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
        } else {
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1]))
                c = QChar::surrogateToUcs4(char16_t(c), p[++i]);
            c = QChar::toCaseFolded(c);
        }
        h = (h ^ c) * 16777619u;
    }
    return h;
}

void FileListModel::indexRow(uint32_t storage)
{
    // The slot count is a power of two, so masking replaces modulo. A slot holds the storage index
    // + 1, leaving 0 for empty, and a collision moves to the next slot, wrapping around.
    const size_t mask = m_slots.size() - 1;
    size_t slot = m_rows[storage].hash & mask;
    while (m_slots[slot] != 0)
        slot = (slot + 1) & mask;
    m_slots[slot] = storage + 1;
}

void FileListModel::rebuildIndex()
{
    // Capacity is the smallest power of two, at least 16, not below 2 x rows + 2, which keeps the
    // table under half full: 7 rows fit 16 slots, 8 rows need 32.
    size_t capacity = 16;
    while (capacity < m_rows.size() * 2 + 2)
        capacity *= 2;
    m_slots.assign(capacity, 0);
    for (uint32_t i = 0; i < m_rows.size(); ++i)
        indexRow(i);
}

int FileListModel::comparePaths(std::string_view a, std::string_view b, Qt::CaseSensitivity cs)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        // A non-ASCII byte in either path ends the byte walk. The decoded rest is then compared,
        // so multibyte characters stay whole and Qt's case rules apply.
        if (x >= 0x80 || y >= 0x80) {
            // Beyond ASCII the decoded texts decide.
            return QString::compare(QString::fromUtf8(a.data() + i, qsizetype(a.size() - i)),
                                    QString::fromUtf8(b.data() + i, qsizetype(b.size() - i)), cs);
        }
        if (cs == Qt::CaseInsensitive) {
            if (x >= 'A' && x <= 'Z')
                x += 'a' - 'A';
            if (y >= 'A' && y <= 'Z')
                y += 'a' - 'A';
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When the paths match up to the shorter length, the shorter path sorts first. "a/B" and "a/b"
    // compare as 0 case-insensitively; case-sensitively 'B' (0x42) is below 'b', which gives -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

uint32_t FileListModel::foldedHash(std::string_view utf8Path)
{
    // For pure ASCII this matches the QString overload, since each byte is its code point. Any
    // non-ASCII byte hands the whole path to that overload, so both forms of a path hash alike.
    uint32_t h = 2166136261u;
    for (const char ch : utf8Path) {
        uint32_t c = static_cast<unsigned char>(ch);
        if (c >= 0x80) // beyond ASCII: fold the decoded text
            return foldedHash(QString::fromUtf8(utf8Path.data(), qsizetype(utf8Path.size())));
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        h = (h ^ c) * 16777619u;
    }
    return h;
}

bool FileListModel::containsPath(const QString &path) const
{
    const QByteArray utf8 = path.toUtf8();
    return containsPath(std::string_view(utf8.constData(), size_t(utf8.size())));
}

bool FileListModel::containsPath(std::string_view utf8Path) const
{
    return containsPath(utf8Path, foldedHash(utf8Path));
}

bool FileListModel::containsPath(std::string_view utf8Path, uint32_t hash) const
{
    // A model without rows since clear has no table. Probing stops at the first empty slot, which
    // exists because the table is kept under half full.
    if (m_slots.empty())
        return false;
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hash & mask; m_slots[slot] != 0; slot = (slot + 1) & mask) {
        const Row &row = m_rows[m_slots[slot] - 1];
        if (row.hash == hash && comparePaths(pathBytes(row), utf8Path, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool FileListModel::addRow(std::string_view utf8Path)
{
    const uint32_t hash = foldedHash(utf8Path);
    // Duplicates are refused case-insensitively, so "C:/A.txt" after "c:/a.txt" returns false and
    // adds nothing.
    if (containsPath(utf8Path, hash))
        return false;
    Row row;
    row.path = m_paths.add(utf8Path.data(), utf8Path.size());
    row.pathSize = uint32_t(utf8Path.size());
    row.hash = hash;
    m_rows.push_back(row);
    m_statOrderDirty = true;
    // The row is stored but not shown until flushAdded. The table grows before it reaches half
    // full, and a rebuild indexes the new row along with the rest.
    if (m_slots.size() < m_rows.size() * 2 + 2)
        rebuildIndex();
    else
        indexRow(uint32_t(m_rows.size() - 1));
    m_sortDirty = true;
    return true;
}

void FileListModel::flushAdded()
{
    const int total = int(m_rows.size());
    if (total == m_visibleRows)
        return;
    // New rows are announced at the top of the view: with 10 rows shown and 3 added, rows 0..2 are
    // inserted.
    beginInsertRows(QModelIndex(), 0, total - m_visibleRows - 1);
    m_visibleRows = total;
    endInsertRows();
}

void FileListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_paths.clear();
    m_statOrder.clear();
    m_statOrderDirty = true;
    m_visibleRows = 0;
    m_slots.clear();
    endResetModel();
}

void FileListModel::removeSelected()
{
    // Pending rows are announced first, so the view and the storage agree on the row count before
    // anything is removed.
    flushAdded();
    // One contiguous block can go as a plain removal; scattered rows are
    // cheaper to announce as a reset than as thousands of removals.
    int first = -1, last = -1, runs = 0;
    for (int r = 0; r < m_visibleRows; ++r) {
        if (!rowAt(r).selected)
            continue;
        // A run starts at each selected row whose predecessor is not selected. Rows 2, 3 and 4
        // form one run and go as beginRemoveRows(2, 4); rows 2 and 5 form two runs and cause a
        // reset.
        if (last != r - 1 || first < 0)
            ++runs;
        if (first < 0)
            first = r;
        last = r;
    }
    if (runs == 0)
        return;
    const bool block = runs == 1;
    if (block)
        beginRemoveRows(QModelIndex(), first, last);
    else
        beginResetModel();
    // Keep the rows that stay and pack their paths anew, in the order they
    // were stored, so each folder's paths stay together.
    std::vector<Row> rows;
    rows.reserve(m_rows.size());
    for (const Row &row : m_rows) {
        if (!row.selected)
            rows.push_back(row);
    }
    std::vector<uint32_t> byHandle(rows.size());
    std::iota(byHandle.begin(), byHandle.end(), 0u);
    // Sorting by handle copies the kept paths into the fresh store in the order the old handles
    // ran, not in row order.
    std::sort(byHandle.begin(), byHandle.end(),
              [&](uint32_t a, uint32_t b) { return rows[a].path < rows[b].path; });
    PathStore kept;
    for (uint32_t i : byHandle)
        rows[i].path = kept.add(m_paths.data(rows[i].path), rows[i].pathSize);
    m_rows = std::move(rows);
    m_paths = std::move(kept);
    m_statOrderDirty = true;
    m_visibleRows = int(m_rows.size());
    // Storage positions have shifted, so the hash table is rebuilt; the stat order was already
    // marked stale above.
    rebuildIndex();
    if (block)
        endRemoveRows();
    else
        endResetModel();
}

// --- selection -----------------------------------------------------------------

bool FileListModel::isSelected(int row) const
{
    return row >= 0 && row < m_visibleRows && rowAt(row).selected;
}

void FileListModel::setSelected(int row, bool selected)
{
    // Pending rows are announced first, so the row numbers given match the view.
    flushAdded();
    if (row < 0 || row >= m_visibleRows)
        return;
    rowAt(row).selected = selected;
    Q_EMIT selectionFlagsChanged();
}

void FileListModel::selectOnly(int row)
{
    selectRange(row, row, true);
}

void FileListModel::selectRange(int from, int to, bool exclusive)
{
    flushAdded();
    if (from > to)
        std::swap(from, to);
    // Rows outside the range keep their flag unless `exclusive` is set. Indexes beyond the visible
    // rows are never reached.
    for (int r = 0; r < m_visibleRows; ++r) {
        const bool inside = r >= from && r <= to;
        if (inside)
            rowAt(r).selected = true;
        else if (exclusive)
            rowAt(r).selected = false;
    }
    Q_EMIT selectionFlagsChanged();
}

void FileListModel::toggle(int row)
{
    flushAdded();
    if (row < 0 || row >= m_visibleRows)
        return;
    rowAt(row).selected = !rowAt(row).selected;
    Q_EMIT selectionFlagsChanged();
}

void FileListModel::selectAll(int16_t mode)
{
    flushAdded();
    // Mode 0 clears every flag, 1 sets every flag and 2 inverts each one. Any other mode changes
    // nothing and emits nothing.
    if (mode < 0 || mode > 2)
        return;
    for (Row &row : m_rows)
        row.selected = mode == 2 ? !row.selected : mode == 1;
    Q_EMIT selectionFlagsChanged();
}

// --- sorting -----------------------------------------------------------------

int64_t FileListModel::keyValue(const Row &row, int key) const
{
    // Missing and unmeasured rows share kNoKey. The default case covers columns that are not key
    // columns.
    if (row.state != Found)
        return kNoKey;
    switch (key) {
    case ColDateKey:
        return row.dateKey;
    case ColLengthKey:
        return row.length;
    case ColTimeKey:
        return LoadTenths(LoadSeconds(row.length, m_rate));
    default:
        return 0;
    }
}

void FileListModel::setSorted(bool on)
{
    flushAdded();
    const bool wasSorted = m_sorted;
    m_sorted = on;
    // Turning sorting on sorts at once. While sorting is already on, a new sort runs only if rows
    // changed since the last one.
    if (on && (!wasSorted || m_sortDirty))
        sortNow();
}

void FileListModel::setSortKey(int key)
{
    flushAdded();
    if (key == m_sortKey)
        return;
    m_sortKey = key;
    if (m_sorted)
        sortNow();
}

void FileListModel::setSortOrder(int order)
{
    flushAdded();
    if (order == m_sortOrder)
        return;
    m_sortOrder = order;
    if (m_sorted)
        sortNow();
}

void FileListModel::sortNow()
{
    // The dirty flag clears even when fewer than two rows leave nothing to sort.
    m_sortDirty = false;
    const int n = m_visibleRows;
    if (n < 2)
        return;
    // order[i]: storage index of the row that goes to view position i.
    std::vector<uint32_t> order(static_cast<size_t>(n));
    // `order` starts as the current view order (view row i is storage n-1-i), so stable_sort keeps
    // rows with equal keys in their present order.
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = uint32_t(n - 1 - i);

    const bool descending = m_sortOrder == 1;
    if (m_sortKey == ColName) {
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            const std::string_view pa = pathBytes(m_rows[a]), pb = pathBytes(m_rows[b]);
            int c = comparePaths(pa, pb, Qt::CaseInsensitive);
            // Paths that differ only in case are ordered case-sensitively, so their order does not
            // depend on where they stood before.
            if (c == 0)
                c = comparePaths(pa, pb, Qt::CaseSensitive);
            return descending ? c > 0 : c < 0;
        });
    } else if (m_sortKey >= ColDateKey) {
        // Keys are computed once per stored row, not in every comparison. The load-time key uses
        // the current m_rate.
        std::vector<int64_t> keys(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i)
            keys[i] = keyValue(m_rows[i], m_sortKey);
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return descending ? keys[a] > keys[b] : keys[a] < keys[b];
        });
    } else {
        // The spacer (and any visible column) sorts by its text.
        std::vector<QString> keys(m_rows.size());
        // Texts are gathered by view row and stored at that row's storage index, n-1-i, which is
        // what the comparator indexes.
        for (int i = 0; i < n; ++i)
            keys[size_t(n - 1 - i)] = text(i, m_sortKey);
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            const int c = QString::compare(keys[a], keys[b]);
            return descending ? c > 0 : c < 0;
        });
    }

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // newViewRow[storage] for the persistent indexes (current row and the like).
    std::vector<int> newViewRow(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        newViewRow[order[size_t(i)]] = i;
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    // A persistent index at view row r pointed at storage n-1-r. Its new view row is the position
    // where that storage entry went in `order`.
    for (const QModelIndex &idx : before)
        after.append(index(newViewRow[size_t(n - 1 - idx.row())], idx.column()));

    std::vector<Row> sortedRows(static_cast<size_t>(n));
    // Storage is written reversed again, so the row at new view position i lands at storage n-1-i.
    // Every storage position can change, so the stat order and the hash table are refreshed.
    for (int i = 0; i < n; ++i)
        sortedRows[size_t(n - 1 - i)] = std::move(m_rows[order[size_t(i)]]);
    m_rows = std::move(sortedRows);
    m_statOrderDirty = true;
    rebuildIndex();

    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// --- recalculation -----------------------------------------------------------

bool FileListModel::measureRows(int from, int to, const std::function<void(int)> &progress)
{
    bool keysChanged = false;
    const int count = to - from;
    int shownPercent = -1;
    FolderStatCache statter;
    for (int r = from; r < to; ++r) {
        if (progress) {
            // Progress counts the finished rows of this share in whole percent and is reported
            // only when the percent changes: with 200 rows it rises every second row.
            const int percent = int(static_cast<float>(double(r - from + 1) / count * 100.0));
            if (percent != shownPercent) {
                shownPercent = percent;
                progress(percent);
            }
        }
        Row &row = m_rows[m_statOrder[size_t(r)]];
        const FileFacts facts = statter.stat(m_paths.data(row.path), row.pathSize);
        const RowState state = facts.found ? Found : Missing;
        // A row is rewritten only when its state, length or time changed. A missing file gets
        // length 0 and time INT64_MIN, so it counts as changed when it shows up again.
        if (state != row.state || facts.length != row.length || facts.modified != row.modified) {
            keysChanged = true;
            if (facts.found && facts.modified != row.modified)
                row.dateKey = DateKeyNumber(LocalFromEpoch(facts.modified));
            row.state = state;
            row.length = facts.found ? facts.length : 0;
            row.modified = facts.found ? facts.modified : INT64_MIN;
        }
    }
    return keysChanged;
}

FileListModel::PassTotals FileListModel::recalculate(float effectiveRate,
                                                     const std::function<void(int)> &progress)
{
    flushAdded();
    PassTotals totals;
    // A new rate changes the load-time keys, so a sort by that key becomes stale.
    if (effectiveRate != m_rate && m_sortKey == ColTimeKey)
        m_sortDirty = true;
    m_rate = effectiveRate;
    const int n = m_visibleRows;
    totals.rows = n;
    if (m_statOrderDirty) {
        // The stat order is a permutation of storage positions, sorted by path handle. It goes
        // stale whenever rows are added, removed or reordered.
        m_statOrder.resize(size_t(n));
        std::iota(m_statOrder.begin(), m_statOrder.end(), 0u);
        std::sort(m_statOrder.begin(), m_statOrder.end(),
                  [this](uint32_t a, uint32_t b) { return m_rows[a].path < m_rows[b].path; });
        m_statOrderDirty = false;
    }

    // The system calls dominate a pass, so long lists are stated from
    // several threads, each on its own rows; the sums below stay in list
    // order, so every figure is the same as from one thread.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Below 2048 rows one thread does all the work. Longer lists are cut into at most four shares:
    // 3000 rows on four cores give [0,750), [750,1500), [1500,2250) and [2250,3000). The 64-bit
    // products keep n x p from overflowing.
    const int parts = n >= 2048 ? int(std::min(cores, 4u)) : 1;
    // Each thread gets one char, not a vector<bool> entry, whose packed bits would put several
    // threads on the same byte.
    std::vector<char> changed(size_t(parts), 0);
    std::vector<std::thread> helpers;
    for (int p = 1; p < parts; ++p) {
        // Each helper touches only the rows of its own share, because the stat order is a
        // permutation, and only its own entry of `changed`. The references it captures live until
        // the joins below.
        helpers.emplace_back([this, p, parts, n, &changed]() {
            changed[size_t(p)] = measureRows(int(int64_t(n) * p / parts), int(int64_t(n) * (p + 1) / parts), {});
        });
    }
    // This thread takes the first share and shows the progress.
    changed[0] = measureRows(0, int(int64_t(n) / parts), progress);
    for (std::thread &t : helpers)
        t.join();
    if (std::find(changed.begin(), changed.end(), 1) != changed.end())
        m_sortDirty = true;

    // Totals are summed in view order over the selected rows. A missing row counts as selected but
    // adds no size or time.
    for (int r = 0; r < n; ++r) {
        const Row &row = rowAt(r);
        if (!row.selected)
            continue;
        ++totals.selected;
        if (row.state == Found) {
            // Each sum is rounded to single precision, as a float total would be.
            totals.size = float(double(totals.size) + double(row.length));
            totals.seconds = totals.seconds + LoadSeconds(row.length, effectiveRate);
        }
    }
    // Every cell is reported as changed, since a new rate alters the time columns even where no
    // file changed.
    if (n > 0)
        Q_EMIT dataChanged(index(0, 0), index(n - 1, ColumnCount - 1));
    if (m_sorted && m_sortDirty)
        sortNow();
    return totals;
}
