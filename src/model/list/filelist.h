#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "model/list/listcolumns.h"
#include "model/list/recalculation.h"
#include "model/list/rowselection.h"
#include "model/list/rowstore.h"

// How the list is ordered. Sorting by a column means sorting by its key
// column (SortKeyOfColumn); a list that is not sorted keeps the order
// rows came in, newest at the top.
struct ListSort {
    bool on = false;
    int keyColumn = ColName;
    bool descending = false;
};

// What a view of the list must hear of. Rows added are not announced: a
// view asks for them when it is ready (a drop adds rows faster than a view
// can lay them out). Every other change is told before and after it.
class ListObserver
{
public:
    virtual ~ListObserver() = default;
    // The row now at position from[i] is about to move to position i.
    virtual void rowsAboutToMove(const std::vector<uint32_t> &from) = 0;
    virtual void rowsMoved() = 0;
    // The selected rows are about to go.
    virtual void selectedRowsAboutToGo() = 0;
    virtual void selectedRowsGone() = 0;
    virtual void rowsAboutToClear() = 0;
    virtual void rowsCleared() = 0;
    // A pass has new figures for every row.
    virtual void figuresChanged() = 0;
    virtual void selectionChanged() = 0;

protected:
    ListObserver() = default;
    ListObserver(const ListObserver &) = default;
    ListObserver &operator=(const ListObserver &) = default;
};

// The file list itself: its rows, their selection and order, and the
// figures of the last recalculation pass. The window shows one through a
// Qt item model; the report fills and writes one without any view.
// Rows are addressed by their position in the list (0 = top), and every
// row stored counts, whether a view has been told of it or not.
//
// Cell texts are made when asked for, from the facts of the last pass and
// its rate, so a pass touches no text.
class FileList
{
public:
    explicit FileList(PathIdentity identity = PlatformPathIdentity());

    // At most one; it must outlive the list or be taken back first.
    void setObserver(ListObserver *observer) { m_observer = observer; }

    // --- rows ---------------------------------------------------------------
    int size() const { return m_rows.size(); }
    PathIdentity identity() const { return m_rows.identity(); }
    bool containsPath(std::string_view path) const { return m_rows.contains(path); }
    // Adds a selected row at the top; a path already listed is ignored.
    // Returns whether a row was added. `facts`: what is known of the file
    // already, for a pass that measures only the rest (PassScope).
    bool addRow(std::string_view path, const RowFacts &facts = {});
    // The same for a path no row has, as the caller knows (RowStore::addNewAtTop).
    void addNewRow(std::string_view path, const RowFacts &facts = {});
    // A walk's finds are about to be added: room for them, so adding them
    // moves nothing, and their paths become the rows' without a copy.
    void takeFound(const PathList &files, const PathList &folders);
    void clear();
    void removeSelected();

    std::string_view nativePath(int position) const { return m_rows.path(m_rows.idAt(position)); }
    // The path as it is (PathText); the list shows it with DisplayPath.
    QString path(int position) const { return PathText(nativePath(position)); }
    // The cell text exactly as the list shows it.
    QString text(int position, int column) const;
    // What the last pass found for the row (for figures without texts).
    const RowFacts &facts(int position) const { return m_rows.facts(m_rows.idAt(position)); }
    // The facts of the row with this path; nullptr when no row has it.
    const RowFacts *factsOf(std::string_view path) const;

    // --- selection ----------------------------------------------------------
    const RowSelection &selection() const { return m_selection; }
    bool isSelected(int position) const { return m_selection.isSelected(position); }
    void setSelected(int position, bool selected);
    // Changes the selection through `change`.
    void editSelection(const std::function<void(RowSelection &)> &change);
    void select(SelectionMode mode);

    // --- order --------------------------------------------------------------
    const ListSort &sort() const { return m_sort; }
    // The one way to order the list, for the window and the report alike:
    // a sorted list is sorted at once when its key or direction changes,
    // when sorting is switched on, or when rows came since its last sort.
    void setSort(const ListSort &sort);
    // The keys of kOuterKeyColumn, one a list position, asked for at each
    // sort by it: figures the list does not hold.
    void setOuterKeys(std::function<std::vector<int64_t>()> keys) { m_outerKeys = std::move(keys); }

    // --- recalculation ------------------------------------------------------
    PassTotals recalculate(float effectiveRate, const std::function<void(int)> &progress = {},
                           PassScope scope = PassScope::AllRows);
    // The effective rate of the last pass, which the time texts use.
    float rate() const { return m_rate; }
    // The sums of the last pass's facts in the current list order, as a
    // pass would give them now (after a sort, without stating again).
    PassTotals totals() const { return Recalculation::sums(m_rows, m_selection, m_rate); }
    // The selected rows' total load time at every profile (1 to 11), from
    // the facts of the last pass.
    std::array<float, kRateMax + 1> totalSecondsByProfile(int availabilityPercent) const
    {
        return Recalculation::totalSecondsByProfile(m_rows, m_selection, availabilityPercent);
    }
    std::array<float, kRateMax + 1> totalSecondsByProfile(double availabilityFactor) const = delete;

private:
    void sortNow();

    RowStore m_rows;
    RowSelection m_selection;
    ListSort m_sort;
    bool m_sortDirty = false; // rows or facts changed since the last sort
    float m_rate = 0.0f;      // of the last pass, for the time texts
    ListObserver *m_observer = nullptr;
    std::function<std::vector<int64_t>()> m_outerKeys;
};
