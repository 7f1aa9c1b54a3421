/*
 * Answers the program's file-system questions: the facts of a path, the entries of a folder, and
 * whether a path is a folder. On Unix it calls stat, fstatat, opendir and readdir directly;
 * elsewhere QFileInfo and QDirIterator do the same work. FolderStatCache keeps one open folder
 * descriptor between calls and resolves only the last name against it while consecutive paths
 * share a folder. Every failure ends in a FileFacts whose found stays false.
 */
#include "model/filesystem.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

#if defined(Q_OS_UNIX)

FileFacts StatPath(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // A C string ends at its first NUL, so a name containing one would stat a different, shorter
    // path; it is reported as not found instead.
    if (native.contains('\0'))
        return FileFacts();
    return StatNative(native.constData());
}

namespace {
FileFacts factsOf(const struct stat &st)
{
    FileFacts facts;
    facts.found = true;
    facts.isFolder = S_ISDIR(st.st_mode);
    // A folder reports length 0, whatever size the system gives it.
    facts.length = facts.isFolder ? 0 : static_cast<int64_t>(st.st_size);
    facts.modified = static_cast<int64_t>(st.st_mtime);
    return facts;
}
} // namespace

FolderStatCache::~FolderStatCache()
{
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

FileFacts FolderStatCache::stat(const char *utf8Path, size_t size)
{
    const std::string_view path(utf8Path, size);
    const size_t slash = path.rfind('/');
    // No slash, a name directly under the root ("/a", slash at 0) or a trailing slash leave no
    // folder-and-name split, so these take a plain stat.
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == size)
        return StatNative(utf8Path);
    const std::string_view folder = path.substr(0, slash);
    // E.g. "/d/a" then "/d/b": the first is stat'ed plainly and "/d" is remembered; the second
    // opens "/d" and asks fstatat for "b".
    if (folder != m_folder) {
        // A new folder: stat plainly, and open the folder only if the next
        // path lies in it too (rows sorted by size jump between folders).
        if (m_folderFd >= 0)
            ::close(m_folderFd);
        m_folderFd = -1;
        m_openTried = false;
        m_folder.assign(folder);
        return StatNative(utf8Path);
    }
    if (!m_openTried) {
        // Set before the open, so a folder that cannot be opened is tried once rather than once
        // for each of its paths.
        m_openTried = true;
#ifdef O_PATH
        // O_PATH opens the folder for lookups only and needs no read permission on it.
        m_folderFd = ::open(m_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
        m_folderFd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
    }
    if (m_folderFd < 0)
        return StatNative(utf8Path);
    struct stat st;
    // utf8Path must end in a NUL right after its `size` bytes, because the name after the slash
    // goes on as a C string. Flags 0 follow symbolic links, as stat does.
    if (::fstatat(m_folderFd, utf8Path + slash + 1, &st, 0) != 0)
        return FileFacts();
    return factsOf(st);
}

FileFacts StatNative(const char *utf8Path)
{
    FileFacts facts;
    struct stat st;
    // An empty path is reported as not found without a system call.
    if (utf8Path[0] == '\0' || ::stat(utf8Path, &st) != 0)
        return facts;
    return factsOf(st);
}

bool ListFolder(const char *utf8Folder, std::vector<FolderEntry> &entries)
{
    entries.clear();
    DIR *dir = ::opendir(utf8Folder);
    if (!dir)
        return false;
    std::string prefix = utf8Folder;
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        FolderEntry e;
        e.name = name;
        unsigned char type = entry->d_type;
        // Some file systems leave d_type unknown; lstat then tells the type without following a
        // link, so a link stays a link.
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (::lstat((prefix + name).c_str(), &st) != 0)
                continue; // vanished since the listing
            // Anything that is neither a folder nor a link counts as a plain file.
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        }
        e.isFolder = type == DT_DIR;
        e.isLink = type == DT_LNK;
        entries.push_back(std::move(e));
    }
    ::closedir(dir);
    return true;
}

#else

FileFacts StatPath(const QString &path)
{
    FileFacts facts;
    const QFileInfo info(path);
    // An empty path or one that does not exist leaves found false.
    if (path.isEmpty() || !info.exists())
        return facts;
    facts.found = true;
    facts.isFolder = info.isDir();
    facts.length = facts.isFolder ? 0 : info.size();
    facts.modified = info.lastModified().toSecsSinceEpoch();
    return facts;
}

FileFacts StatNative(const char *utf8Path)
{
    return StatPath(QString::fromUtf8(utf8Path));
}

FolderStatCache::~FolderStatCache() = default;

FileFacts FolderStatCache::stat(const char *utf8Path, size_t)
{
    return StatNative(utf8Path);
}

bool ListFolder(const char *utf8Folder, std::vector<FolderEntry> &entries)
{
    entries.clear();
    const QString folder = QString::fromUtf8(utf8Folder);
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir() || !folderInfo.isReadable())
        return false;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        FolderEntry e;
        e.name = info.fileName().toStdString();
        // Junctions count as links, so they are listed but never walked into like a folder.
        e.isLink = info.isSymLink() || info.isJunction();
        e.isFolder = !e.isLink && info.isDir();
        entries.push_back(std::move(e));
    }
    return true;
}

#endif

bool IsFolder(const QString &path)
{
    // A path that is not found is not a folder.
    return StatPath(path).isFolder;
}
