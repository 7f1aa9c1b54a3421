#include "ui/main/filelistview.h"
#include "ui/accessiblefactory.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

#include <algorithm>

#include "ui/focusframe.h"
#include "ui/main/filelistaccessible.h"
#include "ui/main/filelistmodel.h"
#include "ui/twips.h"

FileListView::FileListView(QWidget *parent)
    : QTreeView(parent)
{
    InstallAccessibleFactory(FileListAccessibleFactory);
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
    connect(model, &FileListModel::selectionFlagsChanged, this, &FileListView::selectionFlagsChanged);
    fitColumns();
}

void FileListView::fitColumns()
{
    QHeaderView *head = header();
    head->setSectionsMovable(false);
    head->setSectionsClickable(true);
    head->setStretchLastSection(false);
    head->setMinimumSectionSize(TwipsToPixelsX(150));
    // The figure columns are at least as wide as their longest text in this
    // font, so no size or date is ever cut; the path column takes what is
    // left, and the untitled spacer fills the rest without a scroll bar.
    const QFontMetrics metrics(font());
    const int padding = TwipsToPixelsX(180);
    auto fitted = [&](double twips, std::initializer_list<const char *> samples) {
        int width = TwipsToPixelsX(twips);
        for (const char *sample : samples)
            width = std::max(width, metrics.horizontalAdvance(QString::fromUtf8(sample)) + padding);
        return width;
    };
    const int figureWidths[] = {
        fitted(666, {"Größe", "1023,9 KB", "nicht gefunden"}),
        fitted(1444, {"Datum", "28.08.2026 28:28:28"}),
        fitted(1000, {"Dauer h:mm:ss", "888:88:88"}),
    };
    int remaining = width() - frameWidth() * 2 - style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                    - head->minimumSectionSize() - 2;
    for (int c = ColSize; c <= ColTime; ++c) {
        head->setSectionResizeMode(c, QHeaderView::Interactive);
        head->resizeSection(c, figureWidths[c - ColSize]);
        remaining -= figureWidths[c - ColSize];
    }
    head->setSectionResizeMode(ColName, QHeaderView::Interactive);
    head->resizeSection(ColName, std::min(TwipsToPixelsX(4500), std::max(TwipsToPixelsX(1500), remaining)));
    head->setSectionResizeMode(ColSpacer, QHeaderView::Stretch);
    for (int c = ColDateKey; c < ColumnCount; ++c)
        head->setSectionHidden(c, true);
    if (m_model->hasExtraColumn()) {
        // Beside the figures; hidden, it takes no room from them.
        const int extra = FileListModel::kExtraColumn;
        head->setSectionHidden(extra, true);
        head->moveSection(head->visualIndex(extra), head->visualIndex(ColSpacer));
        head->setSectionResizeMode(extra, QHeaderView::Interactive);
        head->resizeSection(extra, fitted(1000, {"Übertragen", "≈ 1023,9 KB", "nicht lesbar"}));
    }
}

void FileListView::setExtraColumnShown(bool shown)
{
    if (!m_model || !m_model->hasExtraColumn() || shown == extraColumnShown())
        return;
    QHeaderView *head = header();
    // The window does not grow: the path column, elided at its start
    // anyway, makes room while the column shows and gets it back after.
    head->setSectionHidden(FileListModel::kExtraColumn, !shown);
    if (shown) {
        m_nameWidthBeforeExtra = head->sectionSize(ColName);
        int fixed = head->sectionSize(FileListModel::kExtraColumn);
        for (int c = ColSize; c <= ColTime; ++c)
            fixed += head->sectionSize(c);
        const int room = width() - frameWidth() * 2 - style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                         - head->minimumSectionSize() - 2 - fixed;
        if (room < m_nameWidthBeforeExtra)
            head->resizeSection(ColName, std::max(TwipsToPixelsX(1500), room));
    } else if (m_nameWidthBeforeExtra > 0) {
        head->resizeSection(ColName, m_nameWidthBeforeExtra);
    }
    if (QAccessible::isActive()) {
        // Another count of columns: cells are numbered anew.
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&event);
    }
}

bool FileListView::extraColumnShown() const
{
    return m_model && m_model->hasExtraColumn() && !header()->isSectionHidden(FileListModel::kExtraColumn);
}

int FileListView::modelColumn(int shownColumn)
{
    return shownColumn < kVisibleColumnCount ? shownColumn : FileListModel::kExtraColumn;
}

void FileListView::announceSelectionEdited()
{
    Q_EMIT selectionEdited();
}

void FileListView::selectionFlagsChanged()
{
    viewport()->update();
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent within(this, QAccessible::SelectionWithin);
    QAccessible::updateAccessibility(&within);
    // The focused row says whether it is selected now: as an item added to
    // or taken from the selection, the form Qt's AT-SPI bridge passes on (it
    // drops a plain change of the selected state).
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        QAccessibleEvent event(this, m_model->isSelected(current.row()) ? QAccessible::SelectionAdd
                                                                        : QAccessible::SelectionRemove);
        event.setChild((current.row() + 1) * shownColumns());
        QAccessible::updateAccessibility(&event);
    }
}

void FileListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Not QTreeView's: it would announce the row with a numbering of all
    // eight model columns, while assistive technology sees four.
    QAbstractItemView::currentChanged(current, previous); // NOLINT(bugprone-parent-virtual-call)
    viewport()->update();                                 // the focus frame of whole rows
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild((current.row() + 1) * shownColumns());
        QAccessible::updateAccessibility(&event);
    }
}

void FileListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                               const QList<int> &roles)
{
    // A pass changes every row; the view need only look at those it shows.
    // (It would otherwise work out each row's place, all 100,000 of them.)
    const int rows = model()->rowCount();
    if (rows == 0 || !topLeft.isValid() || !bottomRight.isValid())
        return;
    const QModelIndex top = indexAt(QPoint(0, 0));
    const QModelIndex bottom = indexAt(QPoint(0, viewport()->height() - 1));
    const int first = std::max(topLeft.row(), top.isValid() ? top.row() : 0);
    const int last = std::min(bottomRight.row(), bottom.isValid() ? bottom.row() : rows - 1);
    if (first > last)
        return;
    QTreeView::dataChanged(model()->index(first, topLeft.column()),
                           model()->index(last, bottomRight.column()), roles);
}

void FileListView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    if (m_model && m_model->isSelected(index.row()))
        opt.state |= QStyle::State_Selected;
    QTreeView::drawRow(painter, opt, index);
}

void FileListView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    // A frame around the whole list while it has the focus: with every row
    // selected, or no row at all, the current row's frame alone is not seen.
    if (!hasFocus())
        return;
    QPainter painter(viewport());
    DrawFocusFrame(painter, viewport()->rect(), palette());
}

void FileListView::focusInEvent(QFocusEvent *event)
{
    QTreeView::focusInEvent(event);
    viewport()->update();
}

void FileListView::focusOutEvent(QFocusEvent *event)
{
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

namespace {
RowSelection::Modifiers modifiersOf(Qt::KeyboardModifiers mods)
{
    return {bool(mods & Qt::ControlModifier), bool(mods & Qt::ShiftModifier)};
}
} // namespace

void FileListView::mousePressEvent(QMouseEvent *event)
{
    QTreeView::mousePressEvent(event); // focus, current row, scrolling
    if (!m_model || (event->button() != Qt::LeftButton && event->button() != Qt::RightButton))
        return;
    m_pressed = true;
    const QModelIndex index = indexAt(event->position().toPoint());
    const RowSelection::Modifiers mods = modifiersOf(event->modifiers());
    m_model->editSelection([&](RowSelection &s) {
        s.press(index.isValid() ? index.row() : -1, mods, event->button() == Qt::RightButton);
    });
    m_dragging = index.isValid() && !mods.ctrl && !mods.shift;
    if (index.isValid())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void FileListView::mouseMoveEvent(QMouseEvent *event)
{
    QTreeView::mouseMoveEvent(event);
    if (!m_pressed || !m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    // Dragging over the rows extends the selection from the anchor.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && index != currentIndex()) {
        m_model->editSelection([&](RowSelection &s) { s.dragTo(index.row()); });
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
}

void FileListView::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeView::mouseReleaseEvent(event);
    if (!m_pressed)
        return;
    m_pressed = false;
    m_dragging = false;
    Q_EMIT listClicked();
}

void FileListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double click counts as another press.
    mousePressEvent(event);
}

void FileListView::keyPressEvent(QKeyEvent *event)
{
    // Shift+F10 opens the context menu as the Menu key does; only Windows
    // makes a context menu event of it by itself.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), mapToGlobal(QPoint()));
        contextMenuEvent(&menuKey);
        event->accept();
        return;
    }
    if (!m_model) {
        QTreeView::keyPressEvent(event);
        return;
    }
    const RowSelection::Modifiers mods = modifiersOf(event->modifiers());
    const QModelIndex current = currentIndex();
    if (event->key() == Qt::Key_Space && current.isValid()) {
        m_model->editSelection([&](RowSelection &s) { s.space(current.row(), mods); });
        Q_EMIT selectionEdited();
        event->accept();
        return;
    }

    QTreeView::keyPressEvent(event); // moves the current row
    const QModelIndex moved = currentIndex();
    if (!moved.isValid() || moved.row() == current.row())
        return;
    if (mods.ctrl && !mods.shift)
        return; // moves the focus only
    m_model->editSelection(
        [&](RowSelection &s) { s.cursorMoved(current.isValid() ? current.row() : -1, moved.row(), mods); });
    Q_EMIT selectionEdited();
}

void FileListView::contextMenuEvent(QContextMenuEvent *event)
{
    QPoint at = viewport()->mapFromGlobal(event->globalPos());
    if (event->reason() != QContextMenuEvent::Mouse || !viewport()->rect().contains(at)) {
        const QModelIndex current = currentIndex();
        at = current.isValid() ? visualRect(current).center() : QPoint(4, 4);
    }
    Q_EMIT menuWanted(at);
    event->accept();
}

void FileListView::dragEnterEvent(QDragEnterEvent *event)
{
    dragMoveEvent(event);
}

void FileListView::dragMoveEvent(QDragMoveEvent *event)
{
    // Anything may be dropped; what is not a file list earns a message.
    if (m_dropsAccepted && !m_dropWaiting)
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
    if (!m_dropsAccepted || m_dropWaiting) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    auto copy = std::make_shared<QMimeData>();
    const QString uriList = QStringLiteral("text/uri-list");
    if (event->mimeData()->hasFormat(uriList))
        copy->setData(uriList, event->mimeData()->data(uriList));
    m_dropWaiting = true;
    QMetaObject::invokeMethod(
        this,
        [this, copy]() {
            m_dropWaiting = false;
            Q_EMIT dropped(copy.get());
        },
        Qt::QueuedConnection);
}
