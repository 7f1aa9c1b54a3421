#pragma once

#include <QAbstractTableModel>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <string_view>

#include "model/list/listcolumns.h"
#include "model/list/recalculation.h"
#include "model/list/rowselection.h"
#include "model/list/rowstore.h"

// The file list as a Qt item model: a thin adapter over the row store,
// the row selection and the recalculation pass. Cell texts are made when a
// view asks for them, from the facts of the last pass and its rate, so a
// pass touches no text and a view formats only the rows it shows.
//
// New rows reach views in batches (flushAdded): a drop adds rows faster
// than a view can lay them out. Every other operation flushes first.
class FileListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit FileListModel(QObject *parent = nullptr, PathIdentity identity = PlatformPathIdentity());

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Sorts by the column's key (see SortKeyOfColumn) and keeps the list sorted.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The small picture of every row (a QIcon from the window).
    void setRowDecoration(const QVariant &decoration) { m_rowDecoration = decoration; }

    // --- rows ---------------------------------------------------------------
    // Rows are counted as the views see them (0 = top).
    bool containsPath(std::string_view path) const { return m_rows.contains(path); }
    // Adds a selected row at the top; a path already listed is ignored.
    // Returns whether a row was added. `facts`: what is known of the file
    // already, for a pass that measures only the rest (PassScope).
    bool addRow(std::string_view path, const RowFacts &facts = {});
    // The same for a path no row has, as the caller knows (RowStore::addNewAtTop).
    void addNewRow(std::string_view path, const RowFacts &facts = {});
    // Rows stored, whether views were told of them yet or not.
    int storedRows() const { return m_rows.size(); }
    PathIdentity identity() const { return m_rows.identity(); }
    void flushAdded();
    // A walk's finds are about to be added: room for them, so adding them
    // moves nothing, and their paths become the rows' without a copy.
    void takeFound(const PathList &files, const PathList &folders)
    {
        const int more = int(files.size() + folders.size());
        m_rows.reserve(more);
        m_selection.reserve(more);
        m_rows.share(files, folders);
    }
    void clear();
    void removeSelected();
    std::string_view nativePath(int row) const { return m_rows.path(m_rows.idAt(position(row))); }
    // The path as it is (PathText); the list shows it with DisplayPath.
    QString path(int row) const { return PathText(nativePath(row)); }
    // The cell text exactly as the list shows it.
    QString text(int row, int column) const;
    // What the last pass found for the row (for figures without texts).
    const RowFacts &facts(int row) const { return m_rows.facts(m_rows.idAt(position(row))); }

    // --- selection ----------------------------------------------------------
    const RowSelection &selection() const { return m_selection; }
    bool isSelected(int row) const { return m_selection.isSelected(position(row)); }
    void setSelected(int row, bool selected);
    // Changes the selection through `change` and tells the views.
    void editSelection(const std::function<void(RowSelection &)> &change);
    void select(SelectionMode mode);

    // --- sorting --------------------------------------------------------------
    bool sorted() const { return m_sorted; }
    int sortKey() const { return m_sortKey; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // Switching sorting on sorts at once.
    void setSorted(bool on);
    void setSortKey(int keyColumn);
    void setSortOrder(Qt::SortOrder order);

    // --- recalculation ------------------------------------------------------
    PassTotals recalculate(float effectiveRate, const std::function<void(int)> &progress = {},
                           PassScope scope = PassScope::AllRows);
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

Q_SIGNALS:
    void selectionFlagsChanged();

private:
    // View rows are list positions once the unseen top rows are skipped.
    int position(int viewRow) const { return viewRow + (m_rows.size() - m_visibleRows); }
    void sortNow();

    RowStore m_rows;
    RowSelection m_selection;
    int m_visibleRows = 0; // rows the views have been told about
    float m_rate = 0.0f;   // of the last pass, for the time texts
    bool m_sorted = false;
    bool m_sortDirty = false;
    int m_sortKey = ColName;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QVariant m_rowDecoration;
};
