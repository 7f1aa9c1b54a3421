#pragma once

#include <QAbstractTableModel>
#include <QModelIndexList>
#include <QVariant>
#include <functional>
#include <string_view>

#include "model/list/filelist.h"

// The file list as the window's views see it: a Qt item model around one
// FileList. It tells the views of every change the list makes and keeps
// their persistent indexes (the current row, the anchor) on their rows
// through a sort.
//
// New rows reach views in batches (flushAdded): a drop adds rows faster
// than a view can lay them out. Until then they sit above the rows the
// views know, so a view's row r is the list's position r plus the rows
// not yet shown; every other change shows them first.
class FileListModel : public QAbstractTableModel, private ListObserver
{
    Q_OBJECT

public:
    explicit FileListModel(QObject *parent = nullptr, PathIdentity identity = PlatformPathIdentity());
    ~FileListModel() override;
    FileListModel(const FileListModel &) = delete;
    FileListModel &operator=(const FileListModel &) = delete;

    FileList &list() { return m_list; }
    const FileList &list() const { return m_list; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Sorts by the column's key (see SortKeyOfColumn) and keeps the list sorted.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The small picture of every row (a QIcon from the window).
    void setRowDecoration(const QVariant &decoration) { m_rowDecoration = decoration; }

    // A column of figures the list does not hold, after the hidden keys
    // (kExtraColumn): its header and each row's text by list position,
    // made when a view asks. Set before a view is given the model.
    static constexpr int kExtraColumn = ColumnCount;
    void setExtraColumn(const QString &header, std::function<QString(int position)> text);
    bool hasExtraColumn() const { return bool(m_extraText); }
    // The extra column's figures changed (the views redraw the rows they show).
    void extraColumnChanged();

    // Tells the views of the rows added since they last heard.
    void flushAdded();

    // --- rows as the views count them (0 = top) ------------------------------
    std::string_view nativePath(int row) const { return m_list.nativePath(position(row)); }
    QString path(int row) const { return m_list.path(position(row)); }
    QString text(int row, int column) const
    {
        return column == kExtraColumn && m_extraText ? m_extraText(position(row))
                                                     : m_list.text(position(row), column);
    }
    bool isSelected(int row) const { return m_list.isSelected(position(row)); }
    void setSelected(int row, bool selected);
    // Changes the selection through `change`, in the views' rows.
    void editSelection(const std::function<void(RowSelection &)> &change);

Q_SIGNALS:
    void selectionFlagsChanged();

private:
    int position(int viewRow) const { return viewRow + (m_list.size() - m_visibleRows); }

    void rowsAboutToMove(const std::vector<uint32_t> &from) override;
    void rowsMoved() override;
    void selectedRowsAboutToGo() override;
    void selectedRowsGone() override;
    void rowsAboutToClear() override;
    void rowsCleared() override;
    void figuresChanged() override;
    void selectionChanged() override;

    FileList m_list;
    int m_visibleRows = 0; // rows the views have been told about
    QVariant m_rowDecoration;
    QString m_extraHeader;
    std::function<QString(int position)> m_extraText;
    // Between the two halves of a change: the persistent indexes a sort
    // moves and where to, and whether removed rows were one block.
    QModelIndexList m_movingFrom;
    QModelIndexList m_movingTo;
    bool m_removingBlock = false;
};
