#include "model/intake/leftouttext.h"

namespace {

// "312 Dateien und 2 Ordner"; empty when nothing was left out.
QString counts(const FolderCollector::LeftOutCounts &leftOut)
{
    QString parts;
    if (leftOut.files > 0)
        parts = QString::number(leftOut.files)
                + (leftOut.files == 1 ? QStringLiteral(" Datei") : QStringLiteral(" Dateien"));
    if (leftOut.folders > 0) {
        if (!parts.isEmpty())
            parts += QStringLiteral(" und ");
        parts += QString::number(leftOut.folders) + QStringLiteral(" Ordner");
    }
    return parts;
}

} // namespace

QString LeftOutText(const FolderCollector::LeftOutCounts &leftOut)
{
    const QString parts = counts(leftOut);
    return parts.isEmpty() ? QString() : parts + QStringLiteral(" durch Ausschlüsse ausgelassen");
}

QString IntakeFinishedText(const FolderCollector::LeftOutCounts &leftOut)
{
    const QString parts = counts(leftOut);
    // The plain text when nothing was left out: the window's hint as it always was.
    if (parts.isEmpty())
        return QStringLiteral("Eintragung beendet");
    // Short enough for the hint panel; the exclusions are the user's own.
    return QStringLiteral("Eintragung beendet, ") + parts + QStringLiteral(" ausgelassen");
}
