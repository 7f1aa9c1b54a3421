#include "ui/main/filelistview.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "model/filelistmodel.h"

FileListView::FileListView(QWidget *parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragEnabled(false);
    setTextElideMode(Qt::ElideLeft); // the file name is at the end of the path
}

void FileListView::setFileModel(FileListModel *model)
{
    m_model = model;
    setModel(model);
    connect(model, &FileListModel::selectionFlagsChanged, viewport(),
            qOverload<>(&QWidget::update));
}

void FileListView::setAnchor(int row)
{
    m_anchor = QPersistentModelIndex(m_model->index(row, 0));
}

void FileListView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    if (m_model && m_model->isSelected(index.row()))
        opt.state |= QStyle::State_Selected;
    QTreeView::drawRow(painter, opt, index);
}

void FileListView::mousePressEvent(QMouseEvent *event)
{
    QTreeView::mousePressEvent(event); // focus, current row, scrolling
    if (!m_model || (event->button() != Qt::LeftButton && event->button() != Qt::RightButton))
        return;
    m_pressed = true;
    const QModelIndex index = indexAt(event->position().toPoint());
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    if (!index.isValid()) {
        if (!ctrl && !shift)
            m_model->selectAll(0);
        m_dragRow = -1;
        return;
    }
    const int row = index.row();
    if (shift && anchorRow() >= 0) {
        m_model->selectRange(anchorRow(), row, !ctrl);
    } else if (ctrl) {
        m_model->toggle(row);
        setAnchor(row);
    } else if (event->button() == Qt::RightButton && m_model->isSelected(row)) {
        // A right click on the selection keeps it, as in a file manager.
    } else {
        m_model->selectOnly(row);
        setAnchor(row);
    }
    m_dragRow = (ctrl || shift) ? -1 : row;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void FileListView::mouseMoveEvent(QMouseEvent *event)
{
    QTreeView::mouseMoveEvent(event);
    if (!m_pressed || m_dragRow < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    // Dragging over the rows extends the selection from the anchor.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && index.row() != m_dragRow) {
        m_dragRow = index.row();
        m_model->selectRange(anchorRow(), m_dragRow, true);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
}

void FileListView::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeView::mouseReleaseEvent(event);
    if (!m_pressed)
        return;
    m_pressed = false;
    m_dragRow = -1;
    Q_EMIT listClicked();
}

void FileListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double click counts as another press.
    mousePressEvent(event);
}

void FileListView::keyPressEvent(QKeyEvent *event)
{
    if (!m_model) {
        QTreeView::keyPressEvent(event);
        return;
    }
    if (event == QKeySequence::SelectAll) {
        m_model->selectAll(1);
        Q_EMIT selectionEdited();
        event->accept();
        return;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const QModelIndex current = currentIndex();
    if (event->key() == Qt::Key_Space && current.isValid()) {
        if (ctrl)
            m_model->toggle(current.row());
        else
            m_model->setSelected(current.row(), true);
        setAnchor(current.row());
        Q_EMIT selectionEdited();
        event->accept();
        return;
    }

    QTreeView::keyPressEvent(event); // moves the current row
    const QModelIndex moved = currentIndex();
    if (!moved.isValid() || moved.row() == current.row())
        return;
    if (shift) {
        if (anchorRow() < 0)
            setAnchor(current.isValid() ? current.row() : moved.row());
        m_model->selectRange(anchorRow(), moved.row(), !ctrl);
    } else if (ctrl) {
        return; // moves the focus only
    } else {
        m_model->selectOnly(moved.row());
        setAnchor(moved.row());
    }
    Q_EMIT selectionEdited();
}

void FileListView::dragEnterEvent(QDragEnterEvent *event)
{
    // Anything may be dropped; what is not a file list earns a message.
    if (m_dropsAccepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_dropsAccepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileListView::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
}

void FileListView::dropEvent(QDropEvent *event)
{
    if (!m_dropsAccepted) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Q_EMIT dropped(event->mimeData());
}
