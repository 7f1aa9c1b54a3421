#include "model/intake/droppedpaths.h"

#include <QMimeData>
#include <QUrl>

#include "model/files/nativepath.h"
#include "model/files/pathspelling.h"

namespace {

bool startsWithNoCase(const QByteArray &text, const char *prefix)
{
    return text.size() >= qsizetype(qstrlen(prefix))
           && qstrnicmp(text.constData(), prefix, qstrlen(prefix)) == 0;
}

// "C:\" stays a drive's root. Elsewhere "/:/" is the folder ":" like any other.
bool isDriveRoot(const QByteArray &path)
{
#ifdef Q_OS_WIN
    return path.size() == 3 && path.at(1) == ':';
#else
    Q_UNUSED(path);
    return false;
#endif
}

// Every "%" begins an escape of two hex digits. QByteArray::fromPercentEncoding
// would make some byte of "%zz" too; GLib and file managers refuse such a URL.
bool wellEscaped(const QByteArray &text)
{
    const auto isHex
        = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    for (qsizetype i = text.indexOf('%'); i >= 0; i = text.indexOf('%', i + 1)) {
        if (i + 2 >= text.size() || !isHex(text.at(i + 1)) || !isHex(text.at(i + 2)))
            return false;
    }
    return true;
}

} // namespace

void DropTrailingSeparators(QByteArray &path)
{
    const char separator = NativeSeparator();
    while (path.size() > 1 && path.endsWith(separator) && !isDriveRoot(path))
        path.chop(1);
}

std::optional<QByteArray> LocalPathFromFileUrl(const QByteArray &url)
{
    if (!startsWithNoCase(url, "file:") || !wellEscaped(url))
        return std::nullopt;
    QByteArray rest = url.mid(5);
    QByteArray host;
    if (rest.startsWith("//")) {
        const qsizetype slash = rest.indexOf('/', 2);
        host = rest.mid(2, slash < 0 ? -1 : slash - 2);
        rest = slash < 0 ? QByteArray() : rest.mid(slash);
    }
    // "file:rel/a.txt" or "file:." would name a file relative to wherever
    // the program happens to run: not a file list.
    if (!rest.startsWith('/'))
        return std::nullopt;
    // The path's bytes exactly: percent escapes are decoded to bytes, with no
    // text conversion in between.
    QByteArray path = QByteArray::fromPercentEncoding(rest);
    // Compared with its length: a C string comparison would end at a NUL byte
    // and take "localhost\0other" for this machine.
    const bool localHost = host.isEmpty() || host.compare("localhost", Qt::CaseInsensitive) == 0;
#ifdef Q_OS_WIN
    if (!localHost) // a share on another machine: \\host\share\...
        path = QByteArray("//") + QByteArray::fromPercentEncoding(host) + path;
    else if (path.size() >= 3 && path.at(0) == '/' && path.at(2) == ':') // "/C:/..."
        path.remove(0, 1);
    path.replace('/', '\\');
#else
    if (!localHost)
        return std::nullopt;
#endif
    if (path.isEmpty() || path.contains('\0'))
        return std::nullopt;
    return CleanPath(path);
}

namespace {

std::optional<std::vector<QByteArray>> pathsOfUrlLines(const QList<QByteArray> &lines)
{
    std::vector<QByteArray> paths;
    for (QByteArray line : lines) {
        line = line.trimmed(); // also the "\r" of "\r\n" line ends
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        std::optional<QByteArray> path = LocalPathFromFileUrl(line);
        if (!path)
            return std::nullopt;
        paths.push_back(std::move(*path));
    }
    if (paths.empty())
        return std::nullopt;
    return paths;
}

} // namespace

std::optional<std::vector<QByteArray>> DroppedLocalPaths(const QMimeData &data)
{
    const QString uriList = QStringLiteral("text/uri-list");
    if (!data.hasFormat(uriList))
        return std::nullopt;
    return pathsOfUrlLines(data.data(uriList).split('\n'));
}

std::optional<std::vector<QByteArray>> CopiedLocalPaths(const QMimeData &data)
{
    if (std::optional<std::vector<QByteArray>> paths = DroppedLocalPaths(data))
        return paths;
    const QString gnome = QStringLiteral("x-special/gnome-copied-files");
    if (!data.hasFormat(gnome))
        return std::nullopt;
    QList<QByteArray> lines = data.data(gnome).split('\n');
    if (lines.isEmpty())
        return std::nullopt;
    lines.removeFirst(); // "copy" or "cut"
    return pathsOfUrlLines(lines);
}

std::vector<QByteArray> CommandLinePaths(const std::vector<QByteArray> &arguments,
                                         const QByteArray &currentFolder)
{
    std::vector<QByteArray> paths;
    for (const QByteArray &argument : arguments) {
        if (argument.isEmpty() || argument.contains('\0'))
            continue;
#ifdef Q_OS_WIN
        paths.push_back(AbsoluteCleanPath(QByteArray(argument).replace('/', '\\'), currentFolder));
#else
        paths.push_back(AbsoluteCleanPath(argument, currentFolder));
#endif
    }
    return paths;
}
