/*
 * Turns the exclusions' left-out counts into the report line and the hint shown after a drop; the
 * hint is built on the report line.
 */
#include "model/leftouttext.h"

QString LeftOutText(const FolderCollector::LeftOutCounts &leftOut)
{
    QString parts;
    // Only a count of exactly 1 takes the singular "Datei". "Ordner" is the same for one and many,
    // so folders need no such choice.
    if (leftOut.files > 0)
        parts = QString::number(leftOut.files)
                + (leftOut.files == 1 ? QStringLiteral(" Datei") : QStringLiteral(" Dateien"));
    if (leftOut.folders > 0) {
        if (!parts.isEmpty())
            parts += QStringLiteral(" und ");
        parts += QString::number(leftOut.folders) + QStringLiteral(" Ordner");
    }
    // Counts of zero or below add nothing. Files 0 and folders 2 give "2 Ordner durch Ausschlüsse
    // ausgelassen".
    return parts.isEmpty() ? QString() : parts + QStringLiteral(" durch Ausschlüsse ausgelassen");
}

QString IntakeFinishedText(const FolderCollector::LeftOutCounts &leftOut)
{
    const QString leftOutText = LeftOutText(leftOut);
    // The plain text when nothing was left out: the window's hint as it always was.
    if (leftOutText.isEmpty())
        return QStringLiteral("Eintragung beendet");
    // Carries the report line's full wording after the comma.
    return QStringLiteral("Eintragung beendet, ") + leftOutText;
}
