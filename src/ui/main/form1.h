#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "model/pathstore.h"

class ClickablePicture;
class FileListModel;
class FileListView;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMimeData;
class QProgressBar;
class QPushButton;
class QSlider;
class QStatusBar;

// The main window: the file list, its buttons, the two sliders with the
// totals, and the status bar. Controls carry the names the program's
// documentation uses, so the handlers read like their descriptions.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // --- controls -------------------------------------------------------------
    QGroupBox *Frame1 = nullptr;
    FileListView *Liste = nullptr;
    std::map<int, QPushButton *> Btn; // indices 0-5 and 8-10; 6 and 7 do not exist
    QCheckBox *ToolTipCheck = nullptr;
    QGroupBox *Frame2 = nullptr;
    std::array<QLabel *, 3> Label1{};
    QFrame *Picture1sss = nullptr;
    QFrame *Picture1eee = nullptr;
    QFrame *Picture1eeeeeee = nullptr;
    QFrame *Picture28387763 = nullptr;
    std::array<QSlider *, 2> Regler{};
    QLabel *Image122 = nullptr;
    QLabel *Image12 = nullptr;
    std::array<QLabel *, 2> ReglerLabel{};
    QLabel *GesamtzeitLabel = nullptr;
    QProgressBar *Progress = nullptr;
    ClickablePicture *Image1 = nullptr;
    ClickablePicture *Image2 = nullptr;
    QStatusBar *Status = nullptr;
    std::array<QLabel *, 2> StatusPanel{}; // panels 1 and 2 of Status
    std::array<QIcon, 2> ImageList1;       // pictures 1 (folder) and 2 (note page)

    FileListModel *model() const { return m_model; }

    // --- program-wide values ----------------------------------------------------
    int32_t SelectedCount = 0;
    int16_t LastSortColumn = 0;
    int16_t AddedRowCount = 0;
    PathList FoundFiles;   // what the last walk found, UTF-8
    PathList FoundFolders;

    // --- operations -------------------------------------------------------------
    // Start-up: title, profiles, restored sliders, first pass, show, place.
    void Form_Load();
    void ChkSituation();
    void ServeRegler(int16_t index);
    void BtnClick(int index);
    void UserInfo(const QString &text);
    void UserInfoLeereListe();
    void LoadToolTips(int16_t mode);
    void ListeSelect(int16_t mode);
    void ClearAllSelectedItems();
    void ListeColumnClick(int column); // 1-based
    void ListeClick();
    void ListeOLEDragDrop(const QMimeData *data);
    void WalkFolder(const QString &path, bool first);
    void AddToList(const QString &path);
    void AddToList(std::string_view utf8Path);
    bool dropRunning() const { return m_dropRunning; }

    // Twips to this screen's pixels.
    static int tw(double twips);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    void Form_QueryUnload();
    void yieldToEvents();
    void walkFolder(const std::string &utf8Path, bool first);
    void showDeferredHint();
    void handleDroppedPaths(const QStringList &paths);

    FileListModel *m_model = nullptr;
    bool m_dropRunning = false;
    bool m_closing = false;
    bool m_positionSaved = false;
    bool m_deferHints = false;
    QString m_pendingHint;     // the hint panel's text while a drop defers it
    std::string m_pendingHintPath; // the last row added since the panel was last set
    bool m_hintPathPending = false;
    QElapsedTimer m_rowsShown; // when added rows were last handed to the view
};
