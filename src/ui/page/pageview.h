#pragma once

#include <QByteArray>
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/page/pageanalysis.h"
#include "model/wire/transfersizecache.h"
#include "model/wire/wirechoice.h"

class QLabel;
class QPushButton;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;

// "Als Seite ansehen …": what a page's first view requests, as a tree by
// chain level, with its totals by level and type and its load time by the
// comparison window's model. The page is read in a thread of its own, so
// the window stays responsive however long the list or the page.
class PageView : public QDialog
{
    Q_OBJECT

public:
    struct Setup {
        QByteArray page;                // as the list spells it
        const TransferSizeCache *sizes; // the window's, for the figures over the wire; may be nullptr
        WireChoice choice;              // the comparison window's model
        WireProfile profile;            // the connection the time is for
        int availability = 90;          // per cent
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
    void selectInList();

    Setup m_setup;
    QThread *m_thread = nullptr;
    std::shared_ptr<std::optional<Result<PageAnalysis>>> m_result;
    std::vector<std::string> m_filePaths;   // the found requests' paths
    std::vector<QTreeWidgetItem *> m_items; // by request, while the tree is built
    bool m_read = false;
    QLabel *m_summary;
    QTreeWidget *m_requests;
    QTreeWidget *m_totals;
    QLabel *m_selectionNote;
    QPushButton *m_select;
};
