#pragma once

#include <QMainWindow>
#include <cstdint>
#include <vector>

#include "model/list/rowselection.h"
#include "ui/compare/profilefigures.h"
#include "ui/main/form1layout.h"
#include "ui/main/hintpanel.h"
#include "ui/main/transferwork.h"

class ComparisonFeed;
class DropController;
class FileListModel;
class ListActions;
class QAction;
class TransferColumn;
class QMimeData;

// The main window's controller: start-up and closing, the sliders, the
// button row, the hints and the tips, the list's selection and order, and
// the recalculation after each of them. Its operations carry the names the
// program's documentation gives them. The controls are laid out by
// BuildForm1Layout; taking paths in is the DropController's, the list's
// keys, menu, dialogs and clipboard are ListActions', and the comparison
// of the profiles is fed by the ComparisonFeed. It owns the workers that
// find the compressed sizes and hands them to the comparison and the
// transfer dialog.
class Form1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // Start-up: title, banner, restored sliders, first pass, show, place.
    void Form_Load();
    void ChkSituation();
    void ServeRegler(SliderIndex index);
    void BtnClick(ButtonIndex index);
    void UserInfo(const QString &text);
    void UserInfoLeereListe();
    void LoadToolTips(bool on);
    void ListeSelect(SelectionMode mode);
    void ClearAllSelectedItems();
    void ListeColumnClick(int column); // 1-based, as the header counts
    void ListeClick();
    void ListeOLEDragDrop(const QMimeData *data);
    // Other ways in, each taken in from the event loop exactly like a drop
    // of the same paths: the command line (after start-up), the file
    // dialogs, and files copied in a file manager.
    void takeInPaths(const std::vector<QByteArray> &paths);
    // Opens the comparison of the selection's total time at every profile
    // ("Profilvergleich"), or brings it to the front.
    void ShowProfileComparison();
    void showPage(int row); // "Als Seite ansehen …"
    // What the comparison shows now.
    ProfileFigures profileFigures() const;

    bool dropRunning() const;
    TransferWork &transferWork() { return m_transferWork; }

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
    void Form_QueryUnload();
    void showBanner(bool magazine);

    TransferWork m_transferWork; // goes after everything that uses it
    FileListModel *m_model = nullptr;
    Form1Controls m_ui;
    HintPanel m_hints;
    DropController *m_drop = nullptr;
    ListActions *m_actions = nullptr;
    ComparisonFeed *m_comparison = nullptr;
    TransferColumn *m_transferColumn = nullptr;
    QAction *m_transferColumnAction = nullptr; // in the header's menu

    int32_t SelectedCount = 0;
    int16_t LastSortColumn = 0;
    bool m_positionSaved = false;
};
