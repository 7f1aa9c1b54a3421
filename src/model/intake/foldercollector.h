#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/files/pathpattern.h"
#include "model/files/pathstore.h"
#include "model/files/rowfacts.h"

// The most a .gitignore may hold: a larger one is not read at all, and the
// walk that meets it stops (see FolderCollector::tooLargeIgnoreFile), as a
// list cut short could leave out what Git keeps and keep what it leaves out.
constexpr size_t kIgnoreFileLimit = size_t(4) << 20; // 4 MiB

// What a walk leaves out. The user's patterns are matched against paths
// relative to the dropped folder; with `respectGitignore` the .gitignore
// of every folder the walk enters applies to that folder and below, as in
// Git. The user's patterns take precedence, then the nearest .gitignore;
// within one source the last matching pattern decides. A left-out folder
// is never entered, so nothing inside it can be taken back by a "!".
struct WalkExclusions {
    PatternList patterns;
    bool respectGitignore = false;
    bool isEmpty() const { return patterns.isEmpty() && !respectGitignore; }
};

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

    // Set between walks. Empty exclusions walk as if there were none, at
    // no cost a name.
    void setExclusions(WalkExclusions exclusions);
    const WalkExclusions &exclusions() const { return m_exclusions; }

    // With measuring on, the walk also reads every find's length and date
    // (links followed, as the pass reads them) from the folder that lists
    // it, into foundFileFacts and foundFolderFacts beside FoundFiles and
    // FoundFolders. Set between walks.
    void setMeasuring(bool on) { m_measuring = on; }
    bool measuring() const { return m_measuring; }

    PathList FoundFiles;
    PathList FoundFolders;
    std::vector<RowFacts> foundFileFacts;   // measuring only
    std::vector<RowFacts> foundFolderFacts; // measuring only

    // What the exclusions left out: files, and folders (each counted once,
    // what lies inside them is never seen). The counts run on across walks,
    // so that one drop of several folders sums them; the owner resets them.
    struct LeftOutCounts {
        int64_t files = 0;
        int64_t folders = 0;
    };
    LeftOutCounts leftOut;
    void resetLeftOut() { leftOut = {}; }

    // The first .gitignore over kIgnoreFileLimit the walk met, by its full
    // path; the walk stopped there. Empty when there was none.
    std::string tooLargeIgnoreFile;

private:
    template <bool Excluding> void walk(const std::string &path);
    // The scopes: the user's list first, then one per .gitignore in m_ignoreFiles.
    bool isExcluded(std::string_view path, size_t nameLength, bool isFolder,
                    const std::vector<PatternList::Scope> &scopes) const;

    std::function<void()> m_afterListing;
    bool m_stopped = false;
    bool m_measuring = false;
    WalkExclusions m_exclusions;
    // While an excluding walk runs: where the relative paths start in the
    // full ones, and the .gitignore lists of the folders above the current
    // one, each with the length of its folder's relative path and "/".
    size_t m_rootLength = 0;
    struct IgnoreFile {
        PatternList patterns;
        size_t base = 0;
    };
    std::vector<IgnoreFile> m_ignoreFiles;
};
