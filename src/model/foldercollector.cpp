/*
 * Walks a folder tree recursively and puts every file and subfolder path into the collector's two
 * PathLists. Each level keeps its own list of subfolders and walks them only after its own listing
 * and the afterListing callback are done. As a result, stop() takes effect only between folders,
 * never in the middle of a listing.
 */
#include "model/foldercollector.h"

#include <vector>

#include "model/filesystem.h"
#include "model/nativepath.h"

FolderCollector::FolderCollector(std::function<void()> afterListing)
    : m_afterListing(std::move(afterListing))
{}

void FolderCollector::release()
{
    FoundFiles.clear();
    FoundFolders.clear();
}

void FolderCollector::WalkFolder(std::string_view path, bool first)
{
    if (first)
        release();
    walk(std::string(path));
}

void FolderCollector::walk(const std::string &path)
{
    std::vector<std::string> subfolders;
    std::string prefix = path;
    if (prefix == ".")
        prefix.clear(); // the current folder's entries are named as they are
    else if (prefix.empty() || prefix.back() != NativeSeparator())
        prefix += NativeSeparator();

    std::vector<FolderEntry> entries;
    ListFolder(path, entries); // a folder that cannot be listed adds nothing
    std::string full;
    for (const FolderEntry &entry : entries) {
        if (entry.name.empty() || entry.name.front() == '.')
            continue;
        full.assign(prefix).append(entry.name);
        if (entry.isFolder) {
            subfolders.push_back(full);
            FoundFolders.append(full);
        } else if (entry.isLink && IsFolder(full)) {
            FoundFolders.append(full); // listed, but never walked into
        } else {
            FoundFiles.append(full);
        }
    }
    if (m_afterListing)
        m_afterListing();
    while (!subfolders.empty() && !m_stopped) {
        // Taken from the back, so the last listed subfolder is walked first.
        walk(subfolders.back());
        subfolders.pop_back();
    }
}
