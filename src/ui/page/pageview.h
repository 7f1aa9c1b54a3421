#pragma once

#include <QByteArray>
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>

#include "model/page/pageanalysis.h"
#include "model/wire/transfersizecache.h"
#include "model/wire/transfersizequeue.h"
#include "model/wire/wirechoice.h"
#include "ui/pacedrefresh.h"

class QLabel;
class QPushButton;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;

// "Als Seite ansehen …": what a page's first view requests, as a tree by
// chain level, with its totals by level and type and its load time by the
// comparison window's model. The page is read in a thread of its own, so
// the window stays responsive however long the list or the page; sizes
// over the wire not yet known show "…" until the workers have them.
class PageView : public QDialog
{
    Q_OBJECT

public:
    struct Setup {
        QByteArray page;                // as the list spells it
        const TransferSizeCache *sizes; // the window's, for the figures over the wire; may be nullptr
        // The workers that fill `sizes`: they get the page's files whose
        // figures are missing, and the view fills in as they finish them.
        // nullptr: nothing is asked of them (the figures stay as they are).
        TransferSizeQueue *queue = nullptr;
        WireChoice choice;     // the comparison window's model
        WireProfile profile;   // the connection the time is for
        int availability = 90; // per cent
        // Selects exactly the rows of these paths (as the list spells
        // them) and returns how many it found.
        std::function<int(const std::vector<std::string> &paths)> selectRows;
    };
    PageView(QWidget *parent, Setup setup);
    ~PageView() override;

    // Whether the page has been read (for tests).
    bool isRead() const { return m_read; }

Q_SIGNALS:
    void analysed();

private:
    void showAnalysis(const Result<PageAnalysis> &read);
    void addItems(size_t from);
    void finish();
    // The figures over the wire as the cache has them now: each file's, the
    // totals and the summary.
    void showFigures();
    // Hands the workers the files whose figures are missing.
    void queueMissing();
    void selectInList();

    Setup m_setup;
    QThread *m_thread = nullptr;
    std::shared_ptr<std::optional<Result<PageAnalysis>>> m_result;
    std::vector<std::string> m_filePaths;        // the found requests' paths
    std::vector<QTreeWidgetItem *> m_items;      // by request
    std::vector<QTreeWidgetItem *> m_totalItems; // the lines of figures in the totals
    bool m_read = false;
    QLabel *m_summary;
    QTreeWidget *m_requests;
    QTreeWidget *m_totals;
    QLabel *m_selectionNote;
    QPushButton *m_select;
    QPointer<TransferSizeQueue> m_queue;
    PacedRefresh m_refresh; // the workers' progress, a few times a second
};
