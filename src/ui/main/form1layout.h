#pragma once

#include <QSize>
#include <array>
#include <map>

#include "model/figures/transferrates.h"

class ClickablePicture;
class FileListView;
class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class ValueSlider;
class StatusPanels;
class QWidget;

// The buttons of the main window by their index in the button array
// `Btn`; there are no buttons 6 and 7.
enum ButtonIndex : int {
    BtnClearList = 0,       // "Liste l&öschen"
    BtnSelectAll = 1,       // "Alle aus&wählen"
    BtnSelectNone = 2,      // "&Keine Auswahl"
    BtnInvertSelection = 3, // "Ausw. &umkehren"
    BtnDeleteSelected = 4,  // "Aus&gew. löschen"
    BtnInfo = 5,            // "&Info"
    BtnRecalculate = 8,     // "&Neuberechnung"
    BtnEnd = 9,             // "&Ende"
    BtnHelp = 10,           // "H&ilfe"
};

// Every control of the main window, under the names the program's
// documentation uses; object names follow them ("Btn4", "Regler1", ...).
struct Form1Controls {
    QGroupBox *Frame1 = nullptr;
    FileListView *Liste = nullptr;
    std::map<int, QPushButton *> Btn;
    QCheckBox *ToolTipCheck = nullptr;
    QGroupBox *Frame2 = nullptr;
    std::array<QLabel *, 3> Label1{};
    // The four boxes of the lower band (object names "Picture1sss",
    // "Picture1eee", "Picture1eeeeeee", "Picture28387763").
    QWidget *rateBox = nullptr;
    QWidget *availabilityBox = nullptr;
    QWidget *totalBox = nullptr;
    QWidget *bannerBox = nullptr;
    std::array<ValueSlider *, 2> Regler{};
    // The gradient strips under the sliders ("Image122", "Image12").
    std::array<QLabel *, 2> sliderStrip{};
    std::array<QLabel *, 2> ReglerLabel{};
    QLabel *GesamtzeitLabel = nullptr;
    QProgressBar *Progress = nullptr;
    ClickablePicture *Image1 = nullptr;
    ClickablePicture *Image2 = nullptr;
    StatusPanels *Status = nullptr;
    std::array<QLabel *, 2> StatusPanel{}; // panels 1 and 2 of Status
    QSize clientSize;                      // 9375 x 6090 twips, or taller when the status text needs it
};

// Builds the controls at their places in `client` (the window's client
// area), with their captions, ranges, pictures and keyboard order.
// Connects nothing.
Form1Controls BuildForm1Layout(QWidget *client);
