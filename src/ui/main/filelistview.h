#pragma once

#include <QTreeView>

class FileListModel;
class QMimeData;

// The report view of the file list. The selection lives in the model (one
// flag per row), so selecting, totalling and painting stay linear however
// the selected rows are scattered; this view turns mouse and keyboard
// input into changes of those flags, as an extended-selection list would.
class FileListView : public QTreeView
{
    Q_OBJECT

public:
    explicit FileListView(QWidget *parent = nullptr);
    void setFileModel(FileListModel *model);
    FileListModel *fileModel() const { return m_model; }

    // Drops are refused while this returns false (a drop still running).
    void setDropsAccepted(bool accepted) { m_dropsAccepted = accepted; }

Q_SIGNALS:
    // A click in the list (mouse released), after any change of selection.
    void listClicked();
    // The keyboard changed the selection.
    void selectionEdited();
    void dropped(const QMimeData *data);

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    FileListModel *m_model = nullptr;
    // Where a Shift selection starts; follows its row through sorting and removal.
    QPersistentModelIndex m_anchor;
    int anchorRow() const { return m_anchor.isValid() ? m_anchor.row() : -1; }
    void setAnchor(int row);
    bool m_pressed = false;
    int m_dragRow = -1;
    bool m_dropsAccepted = true;
};
