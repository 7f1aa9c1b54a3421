#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "model/pathstore.h"

// Walks a dropped folder to any depth and collects what it finds:
// FoundFiles gets every file, FoundFolders every subfolder, in visiting
// order. A folder's listing is finished before any of its subfolders is
// entered, and subfolders are entered depth first, the last listed first.
// Names beginning with "." are left out; links are listed but never walked
// into. After each listing the walk lets its owner run pending events (the
// `afterListing` callback), and it ends early once stop() was called.
class FolderCollector
{
public:
    explicit FolderCollector(std::function<void()> afterListing = {});

    // `first` starts both lists afresh; the nested calls only append.
    void WalkFolder(std::string_view path, bool first);

    void stop() { m_stopped = true; }
    void resume() { m_stopped = false; }
    bool stopped() const { return m_stopped; }
    void release(); // empties both lists and gives their memory back

    PathList FoundFiles;
    PathList FoundFolders;

private:
    void walk(const std::string &path);

    std::function<void()> m_afterListing;
    bool m_stopped = false;
};
