/*
 * Turns a system error number into a German cause, and writes files through QSaveFile so that the
 * target is replaced only once its new content is complete. SaveWholeFile sets errno to 0 before
 * each step (open, the caller's write, commit) and reads it right after that step, so each failure
 * carries only that step's cause, which WriteFailureText then puts into words.
 */
#include "ui/savefile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

QString WriteFailureText(int systemError)
{
    switch (systemError) {
    case EACCES:
    case EPERM:
        return QStringLiteral("Sie dürfen dort nicht schreiben, oder die vorhandene Datei gehört jemand "
                              "anderem und darf nicht ersetzt werden.");
    case ENOSPC:
        return QStringLiteral("Der Datenträger ist voll.");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("Ihr Speicherplatz-Kontingent auf diesem Datenträger ist erschöpft.");
#endif
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt.");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Den Ordner gibt es nicht.");
    case EISDIR:
        return QStringLiteral("Unter diesem Namen gibt es dort schon einen Ordner.");
    case ENAMETOOLONG:
        return QStringLiteral("Der Name ist zu lang.");
    case EIO:
        return QStringLiteral("Der Datenträger meldet einen Lese- oder Schreibfehler.");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("Die Datei wird gerade von einem anderen Programm benutzt.");
    case EMFILE:
    case ENFILE:
    case ENOMEM:
        return QStringLiteral(
            "Dem System fehlen gerade die Mittel dazu; bitte später noch einmal versuchen.");
    // errno was still 0 after the failing step, so no system cause is known.
    case 0:
        return QStringLiteral("Der Grund ist unbekannt.");
    default:
        // The system's own words (in the user's language where it has them).
        return QStringLiteral("Das System meldet: ") + QString::fromLocal8Bit(std::strerror(systemError));
    }
}

Failure SaveWholeFile(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    // The one cause the toolkit finds without asking the system.
    if (QFileInfo(path).isDir())
        return Failure(WriteFailureText(EISDIR));
    QSaveFile file(path);
    // Each step's own error number, taken before anything else can change it.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return Failure(WriteFailureText(errno));
    errno = 0;
    // The callback may report success while the device has recorded an error; either one counts as
    // a failure.
    if (!write(file) || file.error() != QFileDevice::NoError) {
        // Read before cancelWriting, whose own system calls could overwrite errno.
        const int error = errno;
        // Drops the partly written temporary file, so the target is left as it was.
        file.cancelWriting();
        return Failure(WriteFailureText(error));
    }
    errno = 0;
    // Only commit puts the temporary file in place of the target; if it fails, the old file stays.
    if (!file.commit())
        return Failure(WriteFailureText(errno));
    return {};
}
