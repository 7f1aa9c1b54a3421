#include "model/filesystem.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#endif

#if defined(Q_OS_UNIX)

FileFacts StatPath(const QString &path)
{
    FileFacts facts;
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || native.contains('\0'))
        return facts;
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        return facts;
    facts.found = true;
    facts.isFolder = S_ISDIR(st.st_mode);
    facts.length = facts.isFolder ? 0 : static_cast<int64_t>(st.st_size);
    facts.modified = static_cast<int64_t>(st.st_mtime);
    return facts;
}

bool ListFolder(const QString &folder, std::vector<FolderEntry> &entries)
{
    entries.clear();
    const QByteArray native = QFile::encodeName(folder);
    DIR *dir = ::opendir(native.constData());
    if (!dir)
        return false;
    QByteArray prefix = native;
    if (!prefix.endsWith('/'))
        prefix += '/';
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        FolderEntry e;
        e.name = QFile::decodeName(name);
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (::lstat((prefix + name).constData(), &st) != 0)
                continue; // vanished since the listing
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
    if (path.isEmpty() || !info.exists())
        return facts;
    facts.found = true;
    facts.isFolder = info.isDir();
    facts.length = facts.isFolder ? 0 : info.size();
    facts.modified = info.lastModified().toSecsSinceEpoch();
    return facts;
}

bool ListFolder(const QString &folder, std::vector<FolderEntry> &entries)
{
    entries.clear();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir() || !folderInfo.isReadable())
        return false;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        FolderEntry e;
        e.name = info.fileName();
        e.isLink = info.isSymLink() || info.isJunction();
        e.isFolder = !e.isLink && info.isDir();
        entries.push_back(std::move(e));
    }
    return true;
}

#endif

bool IsFolder(const QString &path)
{
    return StatPath(path).isFolder;
}
