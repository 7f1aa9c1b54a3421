#pragma once

#include <QMessageBox>
#include <QString>
#include <cstdint>

class QWidget;

// The program's modal message: title "Ladograf", one OK button. The text
// is shown as plain text, never as markup: it may hold a file's name.
void ShowProgramMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text);

// Opens the help file (FindHelpFile) in the default browser, or says that
// there is none; with `confirm` also says that it was sent.
void ShowOnlineHelp(const QString &helpFile, int16_t confirm);
