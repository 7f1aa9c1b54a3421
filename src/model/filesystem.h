#pragma once

#include <QString>
#include <cstdint>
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

struct FolderEntry {
    QString name;
    bool isFolder = false; // a real folder, to be walked
    bool isLink = false;   // a symbolic link or junction: listed, never walked
};

// The entries directly in `folder` (no "." or ".."), in the order the
// system lists them. False when the folder cannot be listed.
bool ListFolder(const QString &folder, std::vector<FolderEntry> &entries);

// True when `path` names a folder (links to folders included).
bool IsFolder(const QString &path);
