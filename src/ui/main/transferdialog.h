#pragma once

#include <QDialog>
#include <QPointer>

#include "ui/pacedrefresh.h"
#include "ui/workprogressrow.h"

class FileList;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class TransferTable;
class TransferWork;

// "Übertragung": what each selected row of the list costs over the wire:
// its size, its gzip, Brotli and zstd sizes as a server sends them, and
// whether a server compresses it at all. The rows are those selected when
// it opened, in the list's order, and a last row sums them. The sizes fill
// in as the background workers finish them; a row shows "…" until then,
// and a progress row says how far the work is, with a button that stops
// (and continues) it. Ctrl+C copies the selected rows (or all of them) as
// tab-separated text with a header, the figures also as whole bytes.
//
// One at a time, owned by the main window and closed with it; opening it
// again shows the rows selected then.
class TransferDialog : public QDialog
{
    Q_OBJECT

public:
    // Opened with the main window's workers.
    static TransferDialog *present(QWidget *window, const FileList &list, TransferWork &work);
    static TransferDialog *instance();

    QTableView *table() const { return m_table; }
    QLabel *progressLabel() const { return m_progressRow->label(); }
    QProgressBar *progressBar() const { return m_progressRow->bar(); }
    QPushButton *stopButton() const { return m_stop; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *closeButton() const { return m_close; }

    // The table as text: a header, then the rows selected in the table
    // (or all rows, the sum included, when none or all are).
    QString tableText() const;
    void copyToClipboard() const;
    // All rows have their final figures.
    bool complete() const;

private:
    TransferDialog(QWidget *window, TransferWork *work);
    void setRows(const FileList &list);
    // Queues what the cache does not know; with `restat`, rows still
    // unknown while nothing works are stated again first (their file
    // changed since the list's pass).
    void queueMissing(bool restat);
    void refresh();

    TransferWork *m_work;
    TransferTable *m_rows = nullptr;
    QTableView *m_table = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_close = nullptr;
    WorkProgressRow *m_progressRow = nullptr;
    PacedRefresh m_refresh; // the workers' progress, a few times a second
    int m_restats = 0;      // rounds of stating changed files again
};
