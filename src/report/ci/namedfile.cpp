/*
 * Reads a file named on the command line into memory under a size limit, turning every problem
 * into a Failure worded with the caller's subject. On Unix it stats the name first, returns empty
 * content for the null device, refuses anything that is not a regular file or is over the limit,
 * then opens without blocking, checks the opened descriptor again and reads to the end. On other
 * systems QFileInfo and QFile make the same checks. FileLimitText words the limit for the size
 * message.
 */
#include "report/ci/namedfile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "model/common/text.h"

namespace {

Failure unreadable(const QString &subject)
{
    return Failure(subject + Text(" kann nicht gelesen werden."));
}

Failure notAFile(const QString &subject, const QString &what)
{
    return Failure(subject + Text(" ist keine gewöhnliche Datei, sondern ") + what
                   + Text(", und wird nicht gelesen."));
}

Failure tooLarge(const QString &subject, int64_t limit)
{
    return Failure(subject + Text(" ist größer als ") + FileLimitText(limit)
                   + Text(" und wird nicht gelesen."));
}

#ifdef Q_OS_UNIX
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return Text("ein Ordner");
    if (S_ISFIFO(mode))
        return Text("eine benannte Pipe (FIFO)");
    if (S_ISSOCK(mode))
        return Text("ein Socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Text("ein Gerät");
    return Text("etwas anderes");
}
#endif

} // namespace

QString FileLimitText(int64_t limit)
{
    // For example, 1 << 20 gives "1 MiB (1048576 Bytes)" and 1 << 30 gives "1 GiB (1073741824
    // Bytes)", because MiB applies only below one GiB; 1000 gives just "1000 Bytes".
    const bool mebibytes = limit % (int64_t(1) << 20) == 0 && limit < (int64_t(1) << 30);
    const bool gibibytes = limit % (int64_t(1) << 30) == 0;
    const QString shown = gibibytes   ? QString::number(limit >> 30) + Text(" GiB")
                          : mebibytes ? QString::number(limit >> 20) + Text(" MiB")
                                      : QString::number(limit) + Text(" Bytes");
    return gibibytes || mebibytes ? shown + Text(" (") + QString::number(limit) + Text(" Bytes)") : shown;
}

#ifdef Q_OS_UNIX

Result<QByteArray> ReadNamedFile(const QString &fileName, int64_t limit, const QString &subject)
{
    const QByteArray path = QFile::encodeName(fileName);
    // The C calls would see the name only up to an embedded NUL, so such a name is refused, as is
    // an empty one.
    if (path.isEmpty() || path.contains('\0'))
        return unreadable(subject);
    // What the name names, links followed, before anything is opened.
    struct stat named {};
    if (::stat(path.constData(), &named) != 0)
        return unreadable(subject);
    // /dev/null, the usual "nothing" in scripts, neither blocks nor grows: it is empty.
    struct stat null {};
    // Device numbers are compared, so any other name for the null device also reads as empty.
    if (S_ISCHR(named.st_mode) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode)
        && named.st_rdev == null.st_rdev)
        return QByteArray();
    if (!S_ISREG(named.st_mode))
        return notAFile(subject, kindOf(named.st_mode));
    // An early check from stat; the read loop checks the limit again on what it actually reads.
    if (int64_t(named.st_size) > limit)
        return tooLarge(subject, limit);
    // O_NONBLOCK: should the name have become a FIFO since, opening it does not wait.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return unreadable(subject);
    struct stat opened {};
    // The name may have changed between stat and open, so the descriptor itself is checked. If
    // fstat fails, st_mode stays zero from the initialisation, which selects the unreadable
    // message.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return opened.st_mode != 0 ? notAFile(subject, kindOf(opened.st_mode)) : unreadable(subject);
    }
    // Read until the end, whatever the size said: the file may grow or
    // shrink meanwhile. One byte over the limit is enough to know.
    QByteArray content;
    // One byte more than the expected size, capped at limit + 1. With size 10 and limit 100 the
    // buffer holds 11, and the next read returning 0 ends the loop at 10.
    const int64_t room = std::min<int64_t>(int64_t(opened.st_size), limit) + 1;
    content.resize(qsizetype(room));
    int64_t got = 0;
    bool failed = false;
    while (got <= limit) {
        if (got == content.size())
            content.resize(qsizetype(std::min<int64_t>(limit + 1, std::max<int64_t>(got * 2, 1 << 16))));
        const ssize_t n = ::read(fd, content.data() + got, size_t(content.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failed = true;
        // Zero means end of file; after a failure the loop also stops, and the failure is reported
        // once the descriptor is closed.
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    if (failed)
        return unreadable(subject);
    // got can exceed the limit only by reaching limit + 1, which is enough to tell the file is too
    // large.
    if (got > limit)
        return tooLarge(subject, limit);
    // Shrinks the buffer to the bytes actually read.
    content.resize(qsizetype(got));
    return content;
}

#else

Result<QByteArray> ReadNamedFile(const QString &fileName, int64_t limit, const QString &subject)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return unreadable(subject);
    if (info.isDir())
        return notAFile(subject, Text("ein Ordner"));
    if (!info.isFile())
        return notAFile(subject, Text("etwas anderes"));
    if (info.size() > limit)
        return tooLarge(subject, limit);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(subject);
    // Asking for one byte past the limit shows a file that grew beyond it as too large.
    QByteArray content = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        return unreadable(subject);
    if (content.size() > limit)
        return tooLarge(subject, limit);
    return content;
}

#endif
