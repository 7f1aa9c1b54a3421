#pragma once

#include <QTreeView>

#include "model/list/listcolumns.h"

class FileListModel;
class QMimeData;

// The report view of the file list. The selection lives in the model (one
// flag per row, see RowSelection), so selecting, totalling and painting
// stay linear however the selected rows are scattered; this view turns
// mouse and keyboard input into changes of those flags, as an
// extended-selection list would.
class FileListView : public QTreeView
{
    Q_OBJECT

public:
    explicit FileListView(QWidget *parent = nullptr);
    void setFileModel(FileListModel *model);
    FileListModel *fileModel() const { return m_model; }

    // The selection was changed from outside the view (assistive
    // technology): tell the window, as a click does.
    void announceSelectionEdited();

    // The model's extra column (FileListModel::kExtraColumn), hidden until
    // shown, between the figures and the spacer.
    void setExtraColumnShown(bool shown);
    bool extraColumnShown() const;
    // The columns assistive technology sees: the four, then the extra
    // column while it is shown; and the model's column of each.
    int shownColumns() const { return kVisibleColumnCount + (extraColumnShown() ? 1 : 0); }
    static int modelColumn(int shownColumn);

    // Drops are refused while a drop is waiting or running.
    void setDropsAccepted(bool accepted) { m_dropsAccepted = accepted; }

Q_SIGNALS:
    // A click in the list (mouse released), after any change of selection.
    void listClicked();
    // The keyboard or assistive technology changed the selection.
    void selectionEdited();
    // A drop, handed on from the event loop once the drag is over: the drag
    // and its data belong to the other program until then, and a window
    // closed while the drop is taken in must not pull the drag's state away
    // under it. `data` holds the drop's URL list, if it had one.
    void dropped(const QMimeData *data);
    // The context menu: right click, the Menu key or Shift+F10. `at` is in
    // viewport coordinates: the pointer, or the current row for the keyboard.
    void menuWanted(const QPoint &at);

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Tells assistive technology that the selection changed.
    void selectionFlagsChanged();
    // Figure columns as wide as their longest texts, the path column the
    // rest, the untitled spacer stretched, the key columns hidden.
    void fitColumns();

    FileListModel *m_model = nullptr;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_dropsAccepted = true;
    bool m_dropWaiting = false;
    int m_nameWidthBeforeExtra = 0; // the path column's width before the extra column showed
};
