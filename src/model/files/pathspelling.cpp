/*
 * Turns path arguments into one clean spelling. CleanPath splits a path after its root, drops
 * empty and "." names, and resolves ".." against the names before it; when the folder being left
 * is a symbolic link, it first follows the link, so ".." leads to the parent of the link's target.
 * AbsoluteCleanPath puts the current folder in front of a relative path before cleaning.
 * OneSpellingEach uses it to spell a set of paths alike: relative to the current folder when every
 * path was given relative and lies inside it, absolute otherwise.
 */
#include "model/files/pathspelling.h"

#include <QList>

#include <cstdlib>
#include <memory>

#include "model/files/nativepath.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// On Windows both slashes separate names; elsewhere only "/" does.
bool isSeparator(char c)
{
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

// The root that begins `path` ("/", "C:\", "\\host\share\"), in its clean
// spelling, and how many bytes of `path` it takes.
std::pair<QByteArray, qsizetype> rootOf(const QByteArray &path)
{
#ifdef _WIN32
    // A drive letter alone ("C:") or followed by separators becomes "C:\", and every separator
    // after it is taken too.
    if (path.size() >= 2 && path.at(1) == ':' && (path.size() == 2 || isSeparator(path.at(2)))) {
        QByteArray root = path.left(2) + '\\';
        qsizetype n = 2;
        while (n < path.size() && isSeparator(path.at(n)))
            ++n;
        return {root, n};
    }
    if (path.size() >= 2 && isSeparator(path.at(0)) && isSeparator(path.at(1))) {
        // \\host\share\ is the root of a network path.
        qsizetype n = 2;
        int parts = 0;
        qsizetype start = n;
        QByteArray root = "\\\\";
        // Collects the host and share names, counting only non-empty names so doubled separators
        // add nothing. For "\\host\share\dir" this gives the root "\\host\share\" and n 13.
        while (n <= path.size() && parts < 2) {
            if (n == path.size() || isSeparator(path.at(n))) {
                if (n > start) {
                    root += path.mid(start, n - start) + '\\';
                    ++parts;
                }
                start = n + 1;
            }
            ++n;
        }
        while (n < path.size() && isSeparator(path.at(n)))
            ++n;
        // For "\\host\share" the loop leaves n one past the end, so n is capped at the path's
        // size.
        return {root, std::min(n, path.size())};
    }
#endif
    qsizetype n = 0;
    while (n < path.size() && isSeparator(path.at(n)))
        ++n;
    // Any run of leading separators becomes a single root: "//a" gives "/" and n 2.
    return {n > 0 ? QByteArray(1, NativeSeparator()) : QByteArray(), n};
}

QByteArray joined(const QByteArray &root, const std::vector<QByteArray> &parts)
{
    QByteArray path = root;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            path += NativeSeparator();
        path += parts[i];
    }
    return path;
}

// Where a symbolic link leads, fully resolved; empty when `path` is no
// link or cannot be resolved.
QByteArray linkTarget(const QByteArray &path)
{
#ifdef _WIN32
    Q_UNUSED(path);
    return {};
#else
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return {};
    // realpath with a null buffer allocates the result, which is released with free.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr), &std::free);
    return real ? QByteArray(real.get()) : QByteArray();
#endif
}

} // namespace

bool IsAbsolutePath(std::string_view path)
{
#ifdef _WIN32
    return (path.size() >= 3 && path[1] == ':' && isSeparator(path[2]))
           || (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]));
#else
    return !path.empty() && path.front() == '/';
#endif
}

QByteArray CleanPath(const QByteArray &path)
{
    auto [root, start] = rootOf(path);
    std::vector<QByteArray> parts;
    qsizetype i = start;
    while (i < path.size()) {
        qsizetype end = i;
        while (end < path.size() && !isSeparator(path.at(end)))
            ++end;
        const QByteArray part = path.mid(i, end - i);
        i = end + 1;
        if (part.isEmpty() || part == ".")
            continue;
        if (part != "..") {
            parts.push_back(part);
            continue;
        }
        // Nothing is left to remove. A relative path keeps the "..", so "../a" stays as it is,
        // while "/.." is just "/".
        if (parts.empty() || parts.back() == "..") {
            if (root.isEmpty())
                parts.push_back(part); // above a relative path's start
            continue;                  // above a root is the root
        }
        // Only when a name is about to be removed is the folder built so far checked for being a
        // link.
        const QByteArray target = linkTarget(joined(root, parts));
        if (target.isEmpty()) {
            parts.pop_back();
            continue;
        }
        // The folder is a link: ".." is the parent of what it leads to.
        auto [targetRoot, targetStart] = rootOf(target);
        root = targetRoot;
        parts.clear();
        // For "/a/b/../c", where b is a link to "/x/y", this gives "/x/c"; if b is no link, the
        // result is "/a/c".
        for (const QByteArray &p : target.mid(targetStart).split(NativeSeparator())) {
            if (!p.isEmpty())
                parts.push_back(p);
        }
        if (!parts.empty())
            parts.pop_back();
    }
    const QByteArray clean = joined(root, parts);
    // A path that cleans to nothing, such as "a/..", is spelled ".".
    return clean.isEmpty() ? QByteArrayLiteral(".") : clean;
}

QByteArray AbsoluteCleanPath(const QByteArray &path, const QByteArray &currentFolder)
{
    if (IsAbsolutePath(std::string_view(path.constData(), size_t(path.size()))))
        return CleanPath(path);
    return CleanPath(currentFolder + NativeSeparator() + path);
}

std::vector<QByteArray> OneSpellingEach(const std::vector<QByteArray> &paths, const QByteArray &currentFolder)
{
    const QByteArray here = CleanPath(currentFolder);
    std::vector<QByteArray> absolute;
    absolute.reserve(paths.size());
    bool relative = true;
    for (const QByteArray &path : paths) {
        absolute.push_back(AbsoluteCleanPath(path, here));
        const QByteArray &a = absolute.back();
        // Inside means equal to here, or continuing it after a separator, so "/home/ux" is not
        // inside "/home/u". The endsWith test covers a root such as "/", which already ends in
        // one.
        const bool within
            = a == here
              || (a.startsWith(here)
                  && (here.endsWith(NativeSeparator()) || a.at(here.size()) == NativeSeparator()));
        if (IsAbsolutePath(std::string_view(path.constData(), size_t(path.size()))) || !within)
            relative = false;
    }
    // One absolute or outside path makes every path absolute, so the set never mixes spellings.
    if (!relative)
        return absolute;
    std::vector<QByteArray> spelled;
    spelled.reserve(paths.size());
    for (const QByteArray &a : absolute) {
        // With here "/home/u", "/home/u/b" becomes "b" and here itself becomes ".".
        QByteArray rest = a.mid(here.size());
        while (rest.startsWith(NativeSeparator()))
            rest.remove(0, 1);
        spelled.push_back(rest.isEmpty() ? QByteArrayLiteral(".") : rest);
    }
    return spelled;
}
