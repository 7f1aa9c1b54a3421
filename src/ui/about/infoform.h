#pragma once

#include <QDialog>
#include <map>

class ClickablePicture;
class QFrame;
class QLabel;
class QPushButton;

// The About window: program, version and purpose, a copyright line, a note
// on the maker's other programs, and buttons to visit the maker or write
// a mail. It has no owner and does not block, and there is only ever one:
// present() opens it or brings the open one to the front. A dialog, so that
// screen readers read it as one; Esc does not close it and Enter presses
// no button.
class InfoForm : public QDialog
{
    Q_OBJECT

public:
    static InfoForm *present();
    static InfoForm *instance();

    // Screens this small (in pixels) get the window in their corner.
    static bool placeInCorner(int screenWidthPixels, int screenHeightPixels);
    static QString dialogText(int year);
    static QString mailAddress();

    ClickablePicture *Image1 = nullptr;
    std::map<int, QLabel *> Label;
    QFrame *Line1 = nullptr;
    // The buttons by their index in the button array `Btn`.
    enum ButtonIndex : int {
        BtnMail = 0,  // "&Mail an Fennek schreiben"
        BtnVisit = 1, // "Fennek besuchen"
        BtnClose = 3, // "&Schliessen"
    };
    std::map<int, QPushButton *> Btn;

    void BtnClick(ButtonIndex index);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    InfoForm();
    void Form_Load();
};
