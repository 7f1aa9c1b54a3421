#include "ui/messages.h"

#include "services/shell.h"

void ShowProgramMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, QStringLiteral("Ladograf"), QString(), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.exec();
}

void ShowOnlineHelp(const QString &helpFile, HelpNotice notice)
{
    const QString chosen = FindHelpFile(helpFile);
    if (chosen.isEmpty()) {
        ShowProgramMessage(nullptr, QMessageBox::Information,
                           QStringLiteral("Die Online-Hilfe konnte leider nicht gefunden werden ..."));
        return;
    }
    ShellOpen(chosen);
    if (notice == HelpNotice::SentToBrowser)
        ShowProgramMessage(nullptr, QMessageBox::Information,
                           QStringLiteral("HTML-Hilfetext wurde an den Standard-Browser geschickt ..."));
}
