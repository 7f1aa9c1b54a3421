/*
 * Holds the list's rows in m_rows, with a selection in m_selection that is added to, reordered and
 * removed from alongside them. An observer, when set, is told before and after each change to the
 * rows and after each change to the selection. Sorting is lazy: adding rows, a new rate or changed
 * facts only mark the order dirty. It is sorted again when sorting is switched on or changed, or
 * at the end of recalculate.
 */
#include "model/list/filelist.h"

#include "model/list/rowsort.h"

FileList::FileList(PathIdentity identity)
    : m_rows(identity)
{}

QString FileList::text(int position, int column) const
{
    // The position on screen is mapped to the row's id, which finds the path and facts; the text
    // is formatted with the current rate.
    const uint32_t id = m_rows.idAt(position);
    return CellText(m_rows.path(id), m_rows.facts(id), column, m_rate);
}

const RowFacts *FileList::factsOf(std::string_view path) const
{
    // A path without a row gives null.
    const std::optional<uint32_t> id = m_rows.find(path);
    return id ? &m_rows.facts(*id) : nullptr;
}

// --- rows --------------------------------------------------------------------

bool FileList::addRow(std::string_view path, const RowFacts &facts)
{
    // When addAtTop declines the path, neither the selection nor the sort flag changes.
    if (!m_rows.addAtTop(path, facts))
        return false;
    // The new row enters selected, at the top, like its row.
    m_selection.insertTop(true);
    m_sortDirty = true;
    return true;
}

void FileList::addNewRow(std::string_view path, const RowFacts &facts)
{
    // Unlike addRow, no result is checked, so selection and dirty flag always follow.
    m_rows.addNewAtTop(path, facts);
    m_selection.insertTop(true);
    m_sortDirty = true;
}

void FileList::takeFound(const PathList &files, const PathList &folders)
{
    // Both lists are reserved for at once, rows and selection alike.
    const int more = int(files.size() + folders.size());
    m_rows.reserve(more);
    m_selection.reserve(more);
    m_rows.share(files, folders);
}

void FileList::clear()
{
    if (m_observer)
        m_observer->rowsAboutToClear();
    m_rows.clear();
    m_selection.clear();
    if (m_observer)
        m_observer->rowsCleared();
}

void FileList::removeSelected()
{
    // With nothing selected, the observer hears nothing.
    if (m_selection.count() == 0)
        return;
    if (m_observer)
        m_observer->selectedRowsAboutToGo();
    // The positions the selection gives up are the rows removed, so both stay aligned.
    m_rows.removeAt(m_selection.removeSelected());
    if (m_observer)
        m_observer->selectedRowsGone();
}

// --- selection ---------------------------------------------------------------

void FileList::setSelected(int position, bool selected)
{
    editSelection([&](RowSelection &s) { s.set(position, selected); });
}

void FileList::editSelection(const std::function<void(RowSelection &)> &change)
{
    // All selection edits pass here, so the observer is told once, after each one.
    change(m_selection);
    if (m_observer)
        m_observer->selectionChanged();
}

void FileList::select(SelectionMode mode)
{
    editSelection([mode](RowSelection &s) { s.apply(mode); });
}

// --- order -------------------------------------------------------------------

void FileList::setSort(const ListSort &sort)
{
    // Turning sorting off never reorders. Turning it on, or a new key or direction, sorts now.
    // Example: off to on with the same key sorts; same key and direction while on sorts only if
    // dirty.
    const bool reordered = sort.keyColumn != m_sort.keyColumn || sort.descending != m_sort.descending;
    const bool wasOn = m_sort.on;
    m_sort = sort;
    if (sort.on && (reordered || !wasOn || m_sortDirty))
        sortNow();
}

void FileList::sortNow()
{
    // Cleared first, so a list of fewer than two rows also counts as sorted.
    m_sortDirty = false;
    if (m_rows.size() < 2)
        return;
    std::vector<int64_t> outer;
    // Outer keys are asked for only when sorting by that column and a provider is set; otherwise
    // `outer` stays empty.
    if (m_sort.keyColumn == kOuterKeyColumn && m_outerKeys)
        outer = m_outerKeys();
    // `from` is applied to rows and selection alike, so selection marks follow their rows.
    const std::vector<uint32_t> from
        = SortedOrder(m_rows, m_sort.keyColumn, m_sort.descending, m_rate, &outer);
    if (m_observer)
        m_observer->rowsAboutToMove(from);
    m_rows.reorder(from);
    m_selection.reorder(from);
    if (m_observer)
        m_observer->rowsMoved();
}

// --- recalculation -----------------------------------------------------------

PassTotals FileList::recalculate(float effectiveRate, const std::function<void(int)> &progress,
                                 PassScope scope)
{
    // Only the load-time key depends on the rate.
    if (effectiveRate != m_rate && m_sort.keyColumn == ColTimeKey)
        m_sortDirty = true;
    // Stored before sortNow below, so the load-time key is sorted with the new rate.
    m_rate = effectiveRate;
    const PassTotals totals = Recalculation::run(m_rows, m_selection, effectiveRate, progress, scope);
    // The path column's order does not depend on what a pass finds.
    if (totals.factsChanged && m_sort.keyColumn != ColName)
        m_sortDirty = true;
    // An empty list sends no figuresChanged.
    if (m_observer && m_rows.size() > 0)
        m_observer->figuresChanged();
    // At most one sort per pass, after both the rate and the facts have marked it.
    if (m_sort.on && m_sortDirty)
        sortNow();
    return totals;
}
