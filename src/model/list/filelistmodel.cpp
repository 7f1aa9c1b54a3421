/*
 * Implements the file list as a Qt table model over a row store and a parallel row selection. New
 * rows go to the top of the store without being announced: m_visibleRows counts the rows views
 * know of, position() skips the unannounced rows at the top, and flushAdded announces them as one
 * insertion at row 0. Every other changing operation flushes first, so while it runs view rows and
 * list positions are the same. Sorting reorders store and selection by one permutation and moves
 * persistent indexes along, and recalculate marks the order dirty, repaints every cell and resorts
 * a sorted list.
 */
#include "model/list/filelistmodel.h"

#include "model/list/rowsort.h"

FileListModel::FileListModel(QObject *parent, PathIdentity identity)
    : QAbstractTableModel(parent)
    , m_rows(identity)
{}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    // Rows added since the last flushAdded are hidden from views.
    return parent.isValid() ? 0 : m_visibleRows;
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_visibleRows || index.column() >= ColumnCount)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ColumnAlignment(index.column()) | Qt::AlignVCenter);
    case Qt::DecorationRole:
        return index.column() == ColName ? m_rowDecoration : QVariant();
    default:
        return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return ColumnHeader(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(ColumnAlignment(section) | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

QString FileListModel::text(int row, int column) const
{
    // The view row is shifted past the unannounced rows: with 5 stored and 3 visible, view row 0
    // is list position 2.
    const uint32_t id = m_rows.idAt(position(row));
    return CellText(m_rows.path(id), m_rows.facts(id), column, m_rate);
}

// --- rows --------------------------------------------------------------------

bool FileListModel::addRow(std::string_view path, const RowFacts &facts)
{
    // A duplicate path adds nothing, so the selection is left alone and stays as long as the
    // store.
    if (!m_rows.addAtTop(path, facts))
        return false;
    m_selection.insertTop(true);
    // New rows at the top break the sorted order; a later setSorted(true) resorts because of this
    // flag.
    m_sortDirty = true;
    return true;
}

void FileListModel::addNewRow(std::string_view path, const RowFacts &facts)
{
    m_rows.addNewAtTop(path, facts);
    m_selection.insertTop(true);
    m_sortDirty = true;
}

void FileListModel::flushAdded()
{
    const int total = m_rows.size();
    if (total == m_visibleRows)
        return;
    // The hidden rows are exactly the top ones, so they arrive as rows 0 to count-1: with 3
    // visible and 10 stored, rows 0 to 6.
    beginInsertRows(QModelIndex(), 0, total - m_visibleRows - 1);
    m_visibleRows = total;
    endInsertRows();
}

void FileListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_selection.clear();
    m_visibleRows = 0;
    endResetModel();
}

void FileListModel::removeSelected()
{
    // After the flush, selection position r is view row r, so the scan can name the rows to
    // remove.
    flushAdded();
    // One contiguous block goes as a plain removal; scattered rows are
    // cheaper to announce as a reset than as thousands of removals.
    int first = -1, last = -1, runs = 0;
    for (int r = 0; r < m_visibleRows; ++r) {
        if (!m_selection.isSelected(r))
            continue;
        // A run starts at the first selected row or after a gap: with rows 2, 3 and 7 selected
        // there are 2 runs.
        if (first < 0 || last != r - 1)
            ++runs;
        if (first < 0)
            first = r;
        last = r;
    }
    // Nothing selected: no signal, no change.
    if (runs == 0)
        return;
    const bool block = runs == 1;
    if (block)
        beginRemoveRows(QModelIndex(), first, last);
    else
        beginResetModel();
    // The selection drops its selected flags and hands its result to the store, so both shrink by
    // the same rows.
    m_rows.removeAt(m_selection.removeSelected());
    m_visibleRows = m_rows.size();
    if (block)
        endRemoveRows();
    else
        endResetModel();
}

// --- selection -----------------------------------------------------------------

void FileListModel::setSelected(int row, bool selected)
{
    editSelection([&](RowSelection &s) { s.set(row, selected); });
}

void FileListModel::editSelection(const std::function<void(RowSelection &)> &change)
{
    flushAdded();
    change(m_selection);
    // A selection change alters no cell text, so it is told by this signal rather than
    // dataChanged.
    Q_EMIT selectionFlagsChanged();
}

void FileListModel::select(SelectionMode mode)
{
    editSelection([mode](RowSelection &s) { s.apply(mode); });
}

// --- sorting -----------------------------------------------------------------

void FileListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    flushAdded();
    // A visible column sorts by its hidden key, such as size by ColLengthKey.
    m_sortKey = SortKeyOfColumn(column);
    m_sortOrder = order;
    m_sorted = true;
    // Sorts even when key and order are unchanged.
    sortNow();
}

void FileListModel::setSorted(bool on)
{
    flushAdded();
    const bool wasSorted = m_sorted;
    m_sorted = on;
    // Switching off keeps the current order; switching on sorts when it was off or rows or facts
    // changed since the last sort.
    if (on && (!wasSorted || m_sortDirty))
        sortNow();
}

void FileListModel::setSortKey(int keyColumn)
{
    flushAdded();
    // An unchanged key returns at once, even when the order is dirty.
    if (keyColumn == m_sortKey)
        return;
    m_sortKey = keyColumn;
    if (m_sorted)
        sortNow();
}

void FileListModel::setSortOrder(Qt::SortOrder order)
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
    // Cleared even for fewer than two rows, which are always in order.
    m_sortDirty = false;
    const int n = m_rows.size();
    if (n < 2)
        return;
    // from[i] is the old position of the row that moves to position i.
    const std::vector<uint32_t> from
        = SortedOrder(m_rows, m_sortKey, m_sortOrder == Qt::DescendingOrder, m_rate);

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes (the current row, the anchor of a view) follow their rows.
    std::vector<int> to(static_cast<size_t>(n));
    // Inverts the permutation: from = {2, 0, 1} gives to = {1, 2, 0}.
    for (int i = 0; i < n; ++i)
        to[from[size_t(i)]] = i;
    // Every caller has flushed, so a persistent index's row is its list position.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &idx : before)
        after.append(index(to[size_t(idx.row())], idx.column()));
    // Store and selection take the same permutation, so each flag stays with its row.
    m_rows.reorder(from);
    m_selection.reorder(from);
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// --- recalculation -----------------------------------------------------------

PassTotals FileListModel::recalculate(float effectiveRate, const std::function<void(int)> &progress,
                                      PassScope scope)
{
    flushAdded();
    // Only the load-time key depends on the rate.
    if (effectiveRate != m_rate && m_sortKey == ColTimeKey)
        m_sortDirty = true;
    m_rate = effectiveRate;
    const PassTotals totals = Recalculation::run(m_rows, m_selection, effectiveRate, progress, scope);
    // The path column's order does not depend on what a pass finds.
    if (totals.factsChanged && m_sortKey != ColName)
        m_sortDirty = true;
    const int n = m_rows.size();
    // Every cell text is derived from the facts and the rate, so all cells are repainted.
    if (n > 0)
        Q_EMIT dataChanged(index(0, 0), index(n - 1, ColumnCount - 1));
    // An unsorted list keeps the dirty flag until sorting is switched on.
    if (m_sorted && m_sortDirty)
        sortNow();
    return totals;
}
