#pragma once

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <array>
#include <vector>

#include "ui/main/form1layout.h"

class FileListModel;
class QAction;
class QMainWindow;
class QSlider;

// What the list offers besides its buttons: the keys, the context menu
// that lists them, the file dialogs, the clipboard and saving the list as
// CSV. What belongs to the window (its buttons, the header rule, taking
// paths in, the comparison) is asked for through the signals.
class ListActions : public QObject
{
    Q_OBJECT

public:
    struct Controls {
        QMainWindow *window;
        FileListView *list;
        FileListModel *model;
        QSlider *rate;         // the profile for the saved list
        QSlider *availability; // and its availability
    };
    ListActions(const Controls &controls, QObject *parent);

Q_SIGNALS:
    void buttonWanted(ButtonIndex button);                  // as a click on that button
    void sortWanted(int column);                            // as a click on that header (1-based)
    void pathsChosen(const std::vector<QByteArray> &paths); // from a dialog or the clipboard
    void comparisonWanted();                                // "Profilvergleich"
    void transferWanted();                                  // "Übertragung …"
    void pageWanted(int row);                               // "Als Seite ansehen …" on an HTML row

private:
    QAction *make(const QString &caption, const QKeySequence &keys, QWidget *scope);
    void showMenu(const QPoint &viewportPos);

    void addFilesFromDialog();
    void addFolderFromDialog();
    void pasteFromClipboard();
    void copySelectedRows();
    void copyPath(int row);
    void showInFileManager(int row);
    void saveCsvFromDialog();

    Controls m_ui;
    QAction *m_addFiles, *m_addFolder, *m_paste;
    QAction *m_exclusions; // "Ausschlüsse …": what drops leave out
    QAction *m_selectAll, *m_selectNone, *m_invert, *m_remove;
    QAction *m_copyRows, *m_copyPath, *m_showFolder, *m_saveCsv, *m_comparison;
    QAction *m_transfer;                 // "Übertragung …": the selected rows' sizes over the wire
    QAction *m_page;                     // "Als Seite ansehen …": the row's page and what it loads
    std::array<QAction *, 4> m_sortBy{}; // by the four visible columns
    QAction *m_help;
    int m_menuRow = -1; // the row the context menu was opened on
};
