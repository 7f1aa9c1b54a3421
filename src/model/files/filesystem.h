#pragma once

#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The few file-system questions the program asks, for paths in the file
// system's own spelling (see nativepath.h), answered with as few system
// calls as the platform allows. Paths of any length work: where the system
// limits a path (4096 bytes on Linux), longer ones are resolved a piece at
// a time relative to open folders.

struct FileFacts {
    bool found = false; // false: gone, unreadable or not a valid name
    bool isFolder = false;
    int64_t length = 0;   // bytes; 0 for folders
    int64_t modified = 0; // seconds since the epoch
};

// Follows symbolic links, so a link to a file reports its target's length.
// Safe to call from several threads.
FileFacts StatPath(std::string_view path);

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
    // `path` ends in a NUL at path[size], as the list stores its paths.
    FileFacts stat(const char *path, size_t size);

private:
    std::string m_folder;
    int m_folderFd = -1;
    bool m_openTried = false;
};

struct FolderEntry {
    std::string name;      // as the system gives it
    bool isFolder = false; // a real folder, to be walked
    bool isLink = false;   // a symbolic link or junction: listed, never walked
};

// The entries directly in `folder` (no "." or ".."), in the order the
// system lists them. False when the folder cannot be listed.
bool ListFolder(std::string_view folder, std::vector<FolderEntry> &entries);

// One listed entry of a FolderListing; `name` stays valid until the next entry.
struct ListedEntry {
    const char *name = nullptr; // NUL-terminated
    size_t size = 0;
    bool isFolder = false; // a real folder, to be walked
    bool isLink = false;   // a symbolic link or junction: listed, never walked
};

// A folder's entries one at a time, in the order ListFolder gives them,
// from one open folder that also answers for each entry's facts: the
// system then looks up one name, not the whole path, and no name is copied.
class FolderListing
{
public:
    explicit FolderListing(std::string_view folder);
    FolderListing(const FolderListing &) = delete;
    FolderListing &operator=(const FolderListing &) = delete;
    ~FolderListing();

    bool isOpen() const; // false: the folder cannot be listed, and next() gives nothing
    bool next(ListedEntry &entry);
    // As StatPath of the entry's full path: links followed.
    FileFacts factsOf(const ListedEntry &entry) const { return factsOf(entry.name); }
    // The same for a name in this folder (NUL-terminated).
    FileFacts factsOf(const char *name) const;

private:
    friend class FactsBatch;
#if defined(Q_OS_UNIX)
    void *m_dir = nullptr; // DIR *
#else
    std::string m_folder;
    std::vector<FolderEntry> m_entries;
    size_t m_next = 0;
    bool m_open = false;
#endif
};

// The facts of many names in one listed folder at once, each as
// FolderListing::factsOf gives it. On Linux the looks go to the kernel as
// one batch through io_uring where the system allows it: one system call
// for a folder's names instead of one a name, and the kernel looks at
// several at once, which pays most when they must first be read from the
// disk. Elsewhere, where io_uring is not allowed (a container may forbid
// it), or for a few names, one look after the other. One per thread.
class FactsBatch
{
public:
    FactsBatch();
    FactsBatch(const FactsBatch &) = delete;
    FactsBatch &operator=(const FactsBatch &) = delete;
    ~FactsBatch();

    // facts[i] = listing.factsOf(names[i]) for i below count.
    void read(const FolderListing &listing, const char *const *names, size_t count, FileFacts *facts);

private:
    struct Ring;
    Ring *m_ring = nullptr; // set up with the first batch worth it
    bool m_ringTried = false;
};

// True when `path` names a folder (links to folders included).
bool IsFolder(std::string_view path);

// What tells one state of a file's content from another: the file (device
// and inode), its length, its modification time to the nanosecond where
// the system keeps it, and its status-change time. A rewrite can set the
// modification time back (touch -d, rsync -t, tar) but not the change
// time; a new hard link or owner changes it too, which costs at most one
// needless compression.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t length = 0;
    int64_t modifiedNs = 0; // since the epoch
    int64_t changedNs = 0;  // since the epoch; 0 where the system keeps none

    int64_t modifiedSeconds() const;
    bool operator==(const FileIdentity &) const = default;
};

// A regular file opened for reading, however long its path; links are
// followed. Anything else (a folder, a pipe, a device) does not open, and
// opening never waits for a writer. Reads go by offset, so one open file
// serves several readers.
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(std::string_view path);
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;
    ~ReadOnlyFile();

    bool isOpen() const;
    // As the file was when it was opened.
    const FileIdentity &identity() const { return m_identity; }
    // As it is now (the opened file, whatever its name now names).
    FileIdentity currentIdentity() const;
    // Up to `size` bytes from `offset`: the number read, 0 at the end, -1 on an error.
    int64_t readAt(int64_t offset, char *buffer, size_t size) const;

private:
    FileIdentity m_identity;
#if defined(Q_OS_UNIX)
    int m_fd = -1;
#else
    class QFile *m_file = nullptr;
#endif
};

// The contents of a small regular file (a .gitignore), at most `limit`
// bytes of it. False for anything that is not a regular file: a FIFO or a
// device is never opened for reading, so it cannot stall the walk.
bool ReadSmallFile(std::string_view path, std::string &content, size_t limit);
