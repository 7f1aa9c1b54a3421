#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/listcolumns.h"

// The listings of a whole tree, made by several threads at once, with every
// entry's length and date read from the folder that lists it. Each folder's
// result is kept on its own, so that a caller can put the finds into any
// order it likes afterwards (FolderCollector puts them into the order one
// thread walking alone would find them in). Names beginning with "." are
// left out; links are listed but never walked into.
class TreeListing
{
public:
    enum class Kind : uint8_t {
        File,
        Folder,     // walked
        FolderLink, // a link to a folder: listed as a folder, never walked
    };
    struct Entry {
        uint32_t nameOffset = 0; // in Folder::names
        uint32_t nameSize = 0;
        Kind kind = Kind::File;
        RowFacts facts;
    };
    struct Folder {
        std::string path;                 // full path, as the walk names it
        std::string names;                // the entries' names, one after the other
        std::vector<Entry> entries;       // in listing order
        std::vector<uint32_t> subfolders; // the walked folders, in listing order (indexes into folders())
    };

    // Lists `root` and every folder below it on up to `threads` threads (the
    // calling one among them). `afterListing` runs on the calling thread
    // after each listing that thread made; once `stopped` says so there, no
    // further folder is begun. Entries of folders that were never listed
    // are missing, as in a walk that was stopped.
    void run(const std::string &root, unsigned threads, const std::function<void()> &afterListing,
             const std::function<bool()> &stopped);

    // [0] is the root.
    const std::vector<std::unique_ptr<Folder>> &folders() const { return m_folders; }
    // Entries listed so far; may be read from any thread while run() lasts.
    size_t listedEntries() const { return m_listed.load(std::memory_order_relaxed); }
    // Lets go of one folder's result once it has been used.
    void release(uint32_t folder) { m_folders[folder].reset(); }

private:
    std::vector<std::unique_ptr<Folder>> m_folders;
    std::atomic<size_t> m_listed{0};
};
