#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "model/foldercollector.h"
#include "ui/compare/profilefigures.h"
#include "ui/main/form1layout.h"
#include "ui/main/hintpanel.h"

class FileListModel;
class ProfileComparison;
class QAction;
class QMimeData;

// The main window's controller: start-up and closing, the sliders, the
// button row, the hints, and taking in dropped files. Its operations carry
// the names the program's documentation gives them; the controls are laid
// out by BuildForm1Layout and are reached by their object names from outside.
class Form1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // Start-up: title, banner, profiles, restored sliders, first pass, show, place.
    void Form_Load();
    void ChkSituation();
    void ServeRegler(int16_t index);
    void BtnClick(int index);
    void UserInfo(const QString &text);
    void UserInfoLeereListe();
    void LoadToolTips(int16_t mode);
    void ListeSelect(int16_t mode);
    void ClearAllSelectedItems();
    void ListeColumnClick(int column); // 1-based, as the header counts
    void ListeClick();
    void ListeOLEDragDrop(const QMimeData *data);
    void WalkFolder(std::string_view path, bool first);
    void AddToList(std::string_view path);
    // Opens the comparison of the selection's total time at every profile
    // ("Profilvergleich"), or brings it to the front. A double click on the
    // total time opens it too.
    void ShowProfileComparison();
    // The same as an action with its shortcut (Ctrl+P), for menus.
    QAction *profileComparisonAction() const { return m_comparisonAction; }
    // What the comparison shows now.
    ProfileFigures profileFigures() const;

    // Other ways in, each taken in exactly like a drop of the same paths:
    // paths from the command line (after start-up), the file dialogs, and
    // files copied in a file manager.
    void TakeInPaths(const std::vector<QByteArray> &paths);
    void AddFilesFromDialog();
    void AddFolderFromDialog();
    void PasteFromClipboard();

    // Ways out: the selected rows to the clipboard, one row's path, its
    // folder in the file manager, and the whole list as CSV.
    void CopySelectedRows();
    void CopyPath(int row);
    void ShowInFileManager(int row);
    void SaveListAsCsvFromDialog();

    bool dropRunning() const { return m_dropRunning; }
    int32_t selectedCount() const { return SelectedCount; }
    int16_t lastSortColumn() const { return LastSortColumn; }
    int16_t addedRowCount() const { return AddedRowCount; }
    const FolderCollector &collector() const { return m_collector; }

Q_SIGNALS:
    // A drop has been taken in (or ended by closing the window).
    void dropFinished();
    // The total time at some profile may have changed: after every pass,
    // and after a slider move that ran none (an empty list).
    void figuresChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void showListMenu(const QPoint &viewportPos);
    void Form_QueryUnload();
    void showBanner(bool magazine);
    void yieldToEvents();
    void handleDroppedPaths(const std::vector<QByteArray> &paths);

    FileListModel *m_model = nullptr;
    Form1Controls m_ui;
    HintPanel m_hints;
    FolderCollector m_collector;
    QAction *m_comparisonAction = nullptr;
    QPointer<ProfileComparison> m_comparison; // the one this window feeds

    int32_t SelectedCount = 0;
    int16_t LastSortColumn = 0;
    int16_t AddedRowCount = 0; // rows added since the window opened, modulo 64

    bool m_dropRunning = false;
    bool m_closing = false;
    bool m_positionSaved = false;
    QElapsedTimer m_rowsShown; // when added rows were last handed to the view

    // The list's context menu, and the keys that reach the same actions.
    struct Actions {
        QAction *addFiles, *addFolder, *paste;
        QAction *selectAll, *selectNone, *invert, *remove;
        QAction *copyRows, *copyPath, *showFolder, *saveCsv;
        std::array<QAction *, 4> sortBy; // by the four visible columns
        QAction *help;
    } m_actions{};
    int m_menuRow = -1; // the row the context menu was opened on
};
