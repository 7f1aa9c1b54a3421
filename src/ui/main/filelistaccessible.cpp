/*
 * Shows FileListView to assistive technology as a table. The factory gives a ListAccessible for a
 * widget whose class name is FileListView. ListAccessible numbers its children with the header row
 * first, index = (row + 1) * columns + column, and hands out CellAccessible objects. These are
 * made on first request, registered with QAccessible, and kept by index in m_cells. A cell holds
 * only a guarded view pointer and its coordinates, and reads text, selection and geometry afresh
 * on each call. Model changes other than data changes delete every cached cell. Row selection
 * requests go to the model, and the view announces the edit.
 */
#include "ui/main/filelistaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QPointer>

#include "ui/main/filelistmodel.h"
#include "ui/main/filelistview.h"

namespace {

// One cell, or (row -1) one column header.
class CellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    CellAccessible(FileListView *view, int row, int column)
        : m_view(view)
        , m_row(row)
        , m_column(column)
    {}

    bool isValid() const override
    {
        // A cell can outlive its row. It stays valid only while the view exists and its row and
        // column are still inside the current counts. Row -1 always passes the row test, so a
        // header cell is valid for as long as the view and its columns last.
        return m_view && m_view->fileModel() && m_row < m_view->fileModel()->rowCount()
               && m_column < m_view->shownColumns();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        // Name and Value give the same text. Any other kind of text, and any invalid cell, gives
        // an empty string.
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value))
            return QString();
        // Header cells read the model's header for the mapped model column; body cells read the
        // model's own cell text.
        if (m_row < 0)
            return m_view->fileModel()->headerData(modelColumn(), Qt::Horizontal, Qt::DisplayRole).toString();
        return m_view->fileModel()->text(m_row, modelColumn());
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        if (m_row < 0) {
            QHeaderView *header = m_view->header();
            // The header section's rectangle inside the header viewport, at the full header
            // height, is mapped to screen coordinates.
            const QRect section(header->sectionViewportPosition(modelColumn()), 0,
                                header->sectionSize(modelColumn()), header->height());
            return QRect(header->viewport()->mapToGlobal(section.topLeft()), section.size());
        }
        // Body cells use the view's visual rectangle in its viewport, which lies off the viewport
        // when the row is scrolled away.
        const QRect cell = m_view->visualRect(m_view->model()->index(m_row, modelColumn()));
        return QRect(m_view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::Role role() const override
    {
        return m_row < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.readOnly = true;
        if (m_row < 0)
            return s;
        s.selectable = true;
        s.selected = isSelected();
        s.focusable = true;
        const QModelIndex current = m_view->currentIndex();
        // Any column of the current row counts as focused, since only the row is compared, and
        // only while the view itself has focus.
        s.focused = m_view->hasFocus() && current.isValid() && current.row() == m_row;
        // Column 0's rectangle stands for the whole row: a row scrolled out of the viewport marks
        // all of its cells invisible.
        s.invisible
            = !m_view->viewport()->rect().intersects(m_view->visualRect(m_view->model()->index(m_row, 0)));
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Only body cells give the table-cell interface. Headers give null, so
        // ListAccessible::indexOfChild finds them through indexOfHeader instead.
        if (type == QAccessible::TableCellInterface && m_row >= 0)
            return static_cast<QAccessibleTableCellInterface *>(this);
        return nullptr;
    }

    // --- the cell in its table ---------------------------------------------
    bool isSelected() const override
    {
        return isValid() && m_row >= 0 && m_view->fileModel()->isSelected(m_row);
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    // Assistive technology counts shown columns, and FileListView::modelColumn maps one to its
    // model column.
    int modelColumn() const { return FileListView::modelColumn(m_column); }

    QPointer<FileListView> m_view;
    int m_row;
    int m_column; // as assistive technology counts (FileListView::shownColumns)
};

class ListAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit ListAccessible(FileListView *view)
        : QAccessibleWidget(view, QAccessible::Table)
    {}
    // The cell interfaces this table registered are deleted with it.
    ~ListAccessible() override { forgetCells(); }

    FileListView *view() const { return static_cast<FileListView *>(widget()); }
    FileListModel *model() const { return view()->fileModel(); }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiSelectable = true;
        s.extSelectable = true;
        return s;
    }

    // The columns it sees: four, or five with the extra column shown.
    int columns() const { return view()->shownColumns(); }

    // Children: the header row, then each row's cells, a row's in a run.
    int childCount() const override { return model() ? (model()->rowCount() + 1) * columns() : 0; }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // With 4 columns, indexes 0 to 3 are the header cells (row -1), and index 9 gives row 9 /
        // 4 - 1 = 1 and column 9 % 4 = 1.
        return cell(index / columns() - 1, index % columns());
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Only children whose parent is this table are counted.
        if (!child || child->parent() != this)
            return -1;
        if (const QAccessibleTableCellInterface *c
            = const_cast<QAccessibleInterface *>(child)->tableCellInterface())
            return (c->rowIndex() + 1) * columns() + c->columnIndex();
        return child->role() == QAccessible::ColumnHeader ? indexOfHeader(child) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint viewportPos = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(viewportPos);
        // The body cell under the point is tried first. Model columns with no shown column give -1
        // and are skipped.
        if (index.isValid() && shownColumnOf(index.column()) >= 0)
            return cell(index.row(), shownColumnOf(index.column()));
        const QPoint headerPos = view()->header()->viewport()->mapFromGlobal(QPoint(x, y));
        // If no body cell is under the point, a point on the header gives that section's header
        // cell.
        if (view()->header()->rect().contains(headerPos)) {
            const int column = shownColumnOf(view()->header()->logicalIndexAt(headerPos.x()));
            if (column >= 0)
                return cell(-1, column);
        }
        return nullptr;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // --- the table -------------------------------------------------------------
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        // The header row is not reachable here: rows start at 0.
        if (row < 0 || row >= rowCount() || column < 0 || column >= columns())
            return nullptr;
        return cell(row, column);
    }
    int columnCount() const override { return columns(); }
    int rowCount() const override { return model() ? model()->rowCount() : 0; }
    QString columnDescription(int column) const override
    {
        if (!model() || column < 0 || column >= columns())
            return QString();
        return model()
            ->headerData(FileListView::modelColumn(column), Qt::Horizontal, Qt::DisplayRole)
            .toString();
    }
    QString rowDescription(int) const override { return QString(); }

    // The selection's own count answers this, whereas selectedRows scans every row.
    int selectedRowCount() const override { return model() ? model()->list().selection().count() : 0; }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        for (int r = 0; r < rowCount(); ++r) {
            if (model()->isSelected(r))
                rows.append(r);
        }
        return rows;
    }
    bool isRowSelected(int row) const override { return model() && model()->isSelected(row); }
    // This counts every cell of every selected row, even where selectedCells stops early.
    int selectedCellCount() const override { return selectedRowCount() * columns(); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        // A whole list of 100,000 selected rows would be 400,000 objects;
        // clients ask for rows, so cells are given for the first rows only.
        QList<QAccessibleInterface *> cells;
        // The cap is checked between rows, so a row's cells always come whole. With 4 or 5
        // columns, 4000 is reached after exactly 1000 or 800 selected rows.
        for (int r = 0; r < rowCount() && cells.size() < kMaxSelectedCells; ++r) {
            if (!model()->isSelected(r))
                continue;
            for (int c = 0; c < columns(); ++c)
                cells.append(cell(r, c));
        }
        return cells;
    }
    int selectedColumnCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Selecting a row adds it to the selection, as a Ctrl+click does, and
    // runs the pass like a click.
    bool selectRow(int row) override { return setRowSelected(row, true); }
    bool unselectRow(int row) override { return setRowSelected(row, false); }

    void modelChange(QAccessibleTableModelChangeEvent *event) override
    {
        // Every pass tells of new figures in all rows; the cells stay, since
        // a screen reader is still reading the focused one (a cell made anew
        // there is gone before it is read, and moving in the list is
        // silent). Rows that come, go and move make cells anew when asked for.
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
            forgetCells();
    }

private:
    static constexpr qsizetype kMaxSelectedCells = 4000;

    // The column assistive technology sees for a model column, -1 for none.
    int shownColumnOf(int modelColumn) const
    {
        if (modelColumn >= 0 && modelColumn < kVisibleColumnCount)
            return modelColumn;
        // The extra column always sits last, at kVisibleColumnCount, and only while the view shows
        // it.
        return modelColumn == FileListModel::kExtraColumn && view()->extraColumnShown() ? kVisibleColumnCount
                                                                                        : -1;
    }
    QAccessibleInterface *cell(int row, int column) const
    {
        // The cache key is the child index. A cached id gives back its registered interface; a new
        // cell is registered, and QAccessible holds it under that id.
        const int index = (row + 1) * columns() + column;
        if (const auto it = m_cells.constFind(index); it != m_cells.constEnd())
            return QAccessible::accessibleInterface(*it);
        auto *made = new CellAccessible(view(), row, column);
        m_cells.insert(index, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    int indexOfHeader(const QAccessibleInterface *child) const
    {
        for (int c = 0; c < columns(); ++c) {
            // Header cells live under keys 0 to columns - 1, so the header column is the key whose
            // id matches the child's.
            if (m_cells.value(c) == QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child)))
                return c;
        }
        return -1;
    }
    void forgetCells()
    {
        for (const QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }
    bool setRowSelected(int row, bool selected)
    {
        if (!model() || row < 0 || row >= rowCount())
            return false;
        // setSelected goes through the model's editSelection, which flushes rows not yet shown
        // before the selection changes.
        model()->setSelected(row, selected);
        view()->announceSelectionEdited();
        return true;
    }

    // Mutable so that const lookups such as child() and cellAt() can fill the cache.
    mutable QHash<int, QAccessible::Id> m_cells;
};

QList<QAccessibleInterface *> CellAccessible::columnHeaderCells() const
{
    QAccessibleInterface *list = parent();
    QAccessibleTableInterface *table = list ? list->tableInterface() : nullptr;
    if (!table)
        return {};
    // A cell's header is the table's child at m_column, because the header row takes indexes 0 to
    // columns - 1.
    return {list->child(m_column)};
}

} // namespace

QAccessibleInterface *FileListAccessibleFactory(const QString &className, QObject *object)
{
    // The static_cast relies on the class-name check. Any other class gets null, which leaves it
    // to other factories.
    if (className == QLatin1String("FileListView") && object && object->isWidgetType())
        return new ListAccessible(static_cast<FileListView *>(object));
    return nullptr;
}
