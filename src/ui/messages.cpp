/*
 * Modal boxes and the help opener used across the program. ShowProgramMessage builds the
 * plain-text box with one OK button, and TellIfNothingOpened and ShowOnlineHelp reuse it;
 * AskProgramQuestion builds its own yes-or-no box. ShowOnlineHelp goes from FindHelpFile to
 * ShellOpen, and each step where it stops has its own message.
 */
#include "ui/messages.h"

#include <QPushButton>

#include "services/shell.h"

void ShowProgramMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, QStringLiteral("Ladograf"), QString(), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.exec();
}

bool AskProgramQuestion(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Ladograf"), QString(), QMessageBox::NoButton,
                    parent);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    QPushButton *yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    // Default and escape are both "Nein", so Enter and Esc answer no.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    // If the box ends without "Ja" being clicked, clickedButton differs from `yes` and the answer
    // is no.
    return box.clickedButton() == yes;
}

void TellIfNothingOpened(QWidget *parent, bool opened)
{
    if (opened)
        return;
    ShowProgramMessage(parent, QMessageBox::Information,
                       QStringLiteral("Es ist kein Programm eingerichtet, das dies öffnen kann.\n"
                                      "Unter Linux öffnet xdg-open aus dem Paket xdg-utils Webseiten, Mails "
                                      "und Ordner mit den Programmen der Arbeitsumgebung."));
}

void ShowOnlineHelp(const QString &helpFile, HelpNotice notice)
{
    const QString chosen = FindHelpFile(helpFile);
    if (chosen.isEmpty()) {
        ShowProgramMessage(nullptr, QMessageBox::Information,
                           QStringLiteral("Die Online-Hilfe konnte leider nicht gefunden werden ..."));
        return;
    }
    // A help file that was found but could not be opened gets the same message as an address with
    // no program to open it.
    if (!ShellOpen(chosen)) {
        TellIfNothingOpened(nullptr, false);
        return;
    }
    // With HelpNotice::None a successful open shows nothing.
    if (notice == HelpNotice::SentToBrowser)
        ShowProgramMessage(nullptr, QMessageBox::Information,
                           QStringLiteral("HTML-Hilfetext wurde an den Standard-Browser geschickt ..."));
}
