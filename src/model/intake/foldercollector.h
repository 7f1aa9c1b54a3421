#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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
    ~FolderCollector();
    FolderCollector(const FolderCollector &) = delete;
    FolderCollector &operator=(const FolderCollector &) = delete;

    // `first` starts both lists afresh; the nested calls only append.
    void WalkFolder(std::string_view path, bool first);

    void stop() { m_stopped = true; }
    void resume() { m_stopped = false; }
    bool stopped() const { return m_stopped; }
    void release(); // empties both lists and gives their memory back
    // Files and folders found so far, also while a walk on several threads
    // runs (whose lists are filled only at its end).
    int64_t foundSoFar() const { return m_found.load(std::memory_order_relaxed); }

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
    // A measuring walk may list and measure several folders at once, on up
    // to this many threads (1, the default: on the calling thread alone).
    // It finds the same with the same facts, but in the order the folders
    // happen to be listed in: each folder's finds stay together, with the
    // walked folder's own first. `afterListing` is called after the
    // listings the calling thread makes (the first among them), and a
    // stop() ends the walk once the folders being listed are done. Set
    // between walks.
    void setThreads(int threads) { m_threads = threads < 1 ? 1 : threads; }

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
    // A .gitignore's patterns, with the length of its folder's relative
    // path and "/".
    struct IgnoreFile {
        PatternList patterns;
        size_t base = 0;
    };
    // The .gitignore files of a folder and the folders above it, the nearest last.
    using IgnoreFiles = std::vector<std::shared_ptr<const IgnoreFile>>;
    // What the exclusions need to judge the names of one folder.
    struct FolderRules {
        std::vector<PatternList::Scope> scopes; // empty: no pattern depends on the folder
        bool askForFiles = false;               // false: only folders can be left out
        bool ignoreFileTooLarge = false;        // the walk stopped at this folder's .gitignore
    };
    struct Walk; // a walk on several threads

    template <bool Excluding> void walk(const std::string &path);
    void walkOnThreads(std::string_view path, bool excluding);
    // For the folder with the path `prefix` (ending in a separator): reads
    // its .gitignore, if it has one (`ignoreFile`) and they count, onto
    // `ignoreFiles`, and returns what judges its names.
    FolderRules rulesFor(const std::string &prefix, bool ignoreFile, IgnoreFiles &ignoreFiles);
    // Keeps the first .gitignore over the limit and stops the walk; from any thread.
    void noteTooLarge(const std::string &path);
    // The scopes: the user's list first, then one per .gitignore in `ignoreFiles`.
    bool isExcluded(std::string_view path, size_t nameLength, bool isFolder, const FolderRules &rules,
                    const IgnoreFiles &ignoreFiles) const;

    std::function<void()> m_afterListing;
    std::atomic<bool> m_stopped = false;
    std::mutex m_tooLargeMutex;
    std::atomic<int64_t> m_found = 0;
    bool m_measuring = false;
    int m_threads = 1;
    WalkExclusions m_exclusions;
    // While an excluding walk runs: where the relative paths start in the
    // full ones, and (walking on the calling thread) the .gitignore lists of
    // the folders above the current one.
    size_t m_rootLength = 0;
    IgnoreFiles m_ignoreFiles;
};
