/*
 * Adapts the file list held in m_list to Qt's table model. The list reports its changes through
 * observer calls, which the constructor registers and the destructor removes. Added rows are not
 * announced one by one: they wait until flushAdded brings m_visibleRows up to the list's size in a
 * single insertion. Each observer call that moves, removes or repaints rows flushes first, so
 * views never see a row count that disagrees with the change. The extra column exists only while a
 * text function is set, and views' sort requests become the list's own sort settings.
 */
#include "ui/main/filelistmodel.h"

FileListModel::FileListModel(QObject *parent, PathIdentity identity)
    : QAbstractTableModel(parent)
    , m_list(identity)
{
    m_list.setObserver(this);
}

FileListModel::~FileListModel()
{
    // Unhooked so the list no longer calls into this model while it is being destroyed.
    m_list.setObserver(nullptr);
}

void FileListModel::setExtraColumn(const QString &header, std::function<QString(int position)> text)
{
    m_extraHeader = header;
    m_extraText = std::move(text);
}

void FileListModel::extraColumnChanged()
{
    // Nothing is emitted without an extra-column text function or without shown rows. Otherwise
    // the extra column is repainted from row 0 to the last shown row.
    if (m_extraText && m_visibleRows > 0)
        Q_EMIT dataChanged(index(0, kExtraColumn), index(m_visibleRows - 1, kExtraColumn));
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_visibleRows;
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    // The extra column is counted only while a text function is set.
    return parent.isValid() ? 0 : ColumnCount + (m_extraText ? 1 : 0);
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    // Rows the list has but that flushAdded has not yet announced answer nothing.
    if (!index.isValid() || index.row() >= m_visibleRows || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // The extra column is always right-aligned; the others take their alignment from
        // ColumnAlignment.
        return QVariant::fromValue(
            (index.column() == kExtraColumn ? Qt::AlignRight : ColumnAlignment(index.column()))
            | Qt::AlignVCenter);
    case Qt::DecorationRole:
        return index.column() == ColName ? m_rowDecoration : QVariant();
    default:
        return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const bool extra = section == kExtraColumn;
    if (role == Qt::DisplayRole)
        return extra ? m_extraHeader : ColumnHeader(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue((extra ? Qt::AlignRight : ColumnAlignment(section)) | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

void FileListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    // The view's column becomes the list's sort key through SortKeyOfColumn, and
    // Qt::DescendingOrder sets descending.
    m_list.setSort(
        {.on = true, .keyColumn = SortKeyOfColumn(column), .descending = order == Qt::DescendingOrder});
}

void FileListModel::flushAdded()
{
    const int total = m_list.size();
    // The early return keeps beginInsertRows from getting a last row below its first.
    if (total == m_visibleRows)
        return;
    // The new rows are announced at the top. With 130 rows in the list and 100 shown, rows 0 to 29
    // are inserted, and 130 are shown afterwards.
    beginInsertRows(QModelIndex(), 0, total - m_visibleRows - 1);
    m_visibleRows = total;
    endInsertRows();
}

void FileListModel::setSelected(int row, bool selected)
{
    editSelection([&](RowSelection &s) { s.set(row, selected); });
}

void FileListModel::editSelection(const std::function<void(RowSelection &)> &change)
{
    // Flushing first makes the selection edit apply to rows the views already know.
    flushAdded();
    m_list.editSelection(change);
}

// --- what the list tells -----------------------------------------------------

void FileListModel::rowsAboutToMove(const std::vector<uint32_t> &from)
{
    flushAdded();
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes (the current row, the anchor of a view) follow their rows.
    std::vector<int> to(from.size());
    // from[i] is the old row that ends at position i, so `to` inverts it. For example, from = {2,
    // 0, 1} gives to[2] = 0, to[0] = 1 and to[1] = 2.
    for (size_t i = 0; i < from.size(); ++i)
        to[from[i]] = int(i);
    // Persistent indexes are mapped now but changed only in rowsMoved, after the list has moved
    // its rows, so the two calls must come in that order.
    m_movingFrom = persistentIndexList();
    m_movingTo.clear();
    m_movingTo.reserve(m_movingFrom.size());
    for (const QModelIndex &idx : std::as_const(m_movingFrom))
        m_movingTo.append(index(to[size_t(idx.row())], idx.column()));
}

void FileListModel::rowsMoved()
{
    changePersistentIndexList(m_movingFrom, m_movingTo);
    m_movingFrom.clear();
    m_movingTo.clear();
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FileListModel::selectedRowsAboutToGo()
{
    flushAdded();
    // One contiguous block goes as a plain removal; scattered rows are
    // cheaper to announce as a reset than as thousands of removals.
    const RowSelection &selection = m_list.selection();
    int first = -1, last = -1, runs = 0;
    for (int r = 0; r < m_visibleRows; ++r) {
        if (!selection.isSelected(r))
            continue;
        // A run starts at the first selected row and at each selected row whose previous row was
        // not selected.
        if (first < 0 || last != r - 1)
            ++runs;
        if (first < 0)
            first = r;
        last = r;
    }
    // Selecting rows 3 to 5 gives one run, and rows 3 to 5 are removed. Rows 3 and 7 give two runs
    // and a reset, and so does a selection with no rows at all.
    m_removingBlock = runs == 1;
    if (m_removingBlock)
        beginRemoveRows(QModelIndex(), first, last);
    else
        beginResetModel();
}

void FileListModel::selectedRowsGone()
{
    // The visible count takes the list's size after the removal, so it already excludes the rows
    // that went.
    m_visibleRows = m_list.size();
    if (m_removingBlock)
        endRemoveRows();
    else
        endResetModel();
}

void FileListModel::rowsAboutToClear()
{
    beginResetModel();
}

void FileListModel::rowsCleared()
{
    m_visibleRows = 0;
    endResetModel();
}

void FileListModel::figuresChanged()
{
    flushAdded();
    // Flushing first lets the changed range cover every row the list has, across all columns
    // including the extra one.
    Q_EMIT dataChanged(index(0, 0), index(m_visibleRows - 1, columnCount() - 1));
}

void FileListModel::selectionChanged()
{
    // Only the signal is forwarded: no dataChanged is emitted for a selection change.
    Q_EMIT selectionFlagsChanged();
}
