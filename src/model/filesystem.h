#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

// The few file-system questions the program asks, answered with one system
// call each where the platform allows it.

struct FileFacts {
    bool found = false;   // false: gone, unreadable or not a valid name
    bool isFolder = false;
    int64_t length = 0;   // bytes; 0 for folders
    int64_t modified = 0; // seconds since the epoch
};

// Follows symbolic links, so a link to a file reports its target's length.
FileFacts StatPath(const QString &path);
// The same for a path in the file system's own encoding (UTF-8), as the
// file list stores it. Safe to call from several threads.
FileFacts StatNative(const char *utf8Path);

// Stats a run of paths, resolving each one relative to its folder while the
// paths stay in one folder: the system then walks only the last name, not
// the whole path. One per thread.
class FolderStatCache
{
public:
    FolderStatCache() = default;
    FolderStatCache(const FolderStatCache &) = delete;
    FolderStatCache &operator=(const FolderStatCache &) = delete;
    ~FolderStatCache();
    FileFacts stat(const char *utf8Path, size_t size);

private:
    std::string m_folder;
    int m_folderFd = -1;
    bool m_openTried = false;
};

struct FolderEntry {
    std::string name; // UTF-8, as the system gives it
    bool isFolder = false; // a real folder, to be walked
    bool isLink = false;   // a symbolic link or junction: listed, never walked
};

// The entries directly in `folder` (no "." or ".."), in the order the
// system lists them. False when the folder cannot be listed.
bool ListFolder(const char *utf8Folder, std::vector<FolderEntry> &entries);

// True when `path` names a folder (links to folders included).
bool IsFolder(const QString &path);
