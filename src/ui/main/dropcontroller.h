#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <string_view>
#include <vector>

#include "model/intake/foldercollector.h"

class FileListModel;
class FileListView;
class HintPanel;
class QProgressBar;
class QWidget;

// Takes dropped, pasted and given paths into the main window's list, one
// drop at a time: the walk, the rows, and what the window shows meanwhile
// (the progress bar, the busy pointer, the hint naming the newest row).
// While it runs it lets the window's pending events run after each folder
// listing and after every 64th added row, so buttons, sliders and closing
// act during a long drop.
class DropController : public QObject
{
    Q_OBJECT

public:
    struct Controls {
        QWidget *window;
        FileListModel *model;
        FileListView *list;
        QProgressBar *progress;
        HintPanel *hints;
    };
    DropController(const Controls &controls, QObject *parent);

    bool running() const { return m_running; }
    // Takes `paths` in now, or, while another drop runs, right after it
    // (a paste or a dialog's choice at one of its yields).
    void takeIn(const std::vector<QByteArray> &paths);
    // The window is closing: a drop waiting at a yield ends there.
    void stop();
    // What the stored exclusions left out of the last drop.
    const FolderCollector::LeftOutCounts &leftOut() const { return m_collector.leftOut; }

Q_SIGNALS:
    // The paths are in and the list is sorted again (`completed`), or the
    // drop ended because the window closed.
    void finished(bool completed);

private:
    // A row was added: its path becomes the hint, and every 64th row yields.
    void rowAdded(std::string_view path);
    void refuse(std::string_view path);
    // Tells of every path this drop refused, in one message.
    void tellRefused();
    void yieldToEvents();
    // Sorting off while rows come in, on again after; the views hear of
    // every row first.
    void sortRows(bool on);

    Controls m_ui;
    FolderCollector m_collector;
    std::vector<std::vector<QByteArray>> m_waiting; // to take in after the running drop
    std::vector<QByteArray> m_refused;              // the first few paths this drop refused
    int m_refusedCount = 0;
    bool m_running = false;
    bool m_stopped = false;
    int m_addedRows = 0;       // since the window opened, modulo 64
    QElapsedTimer m_rowsShown; // when added rows were last handed to the view
};

// What a drop or a paste of anything but files and folders gets.
void RefuseNonFileList(QWidget *window);
