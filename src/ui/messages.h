#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// The program's modal message: title "Ladograf", one OK button. The text
// is shown as plain text, never as markup: it may hold a file's name.
void ShowProgramMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text);
// The program's modal yes-or-no question, "Nein" the default; true for "Ja".
bool AskProgramQuestion(QWidget *parent, const QString &text);

// Tells the user when the desktop had nothing to open an address, a mail
// or a folder with (`opened` false); otherwise nothing.
void TellIfNothingOpened(QWidget *parent, bool opened);

// What ShowOnlineHelp says when the help was found.
enum class HelpNotice {
    None,          // nothing: the browser coming up says enough
    SentToBrowser, // that it was sent to the browser
};
// Opens the help file (FindHelpFile) in the default browser, or says that
// there is none, or that nothing could open it.
void ShowOnlineHelp(const QString &helpFile = QString(), HelpNotice notice = HelpNotice::None);
