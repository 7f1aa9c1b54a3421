#include "model/intake/foldercollector.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "model/files/filesystem.h"
#include "model/files/nativepath.h"

namespace {

// What the names in `path` are put after: the current folder's entries
// are named as they are ("a.txt", not "./a.txt").
std::string withSeparator(const std::string &path)
{
    if (path == ".")
        return {};
    std::string prefix = path;
    if (prefix.empty() || prefix.back() != NativeSeparator())
        prefix += NativeSeparator();
    return prefix;
}

} // namespace

FolderCollector::FolderCollector(std::function<void()> afterListing)
    : m_afterListing(std::move(afterListing))
{}

FolderCollector::~FolderCollector() = default;

void FolderCollector::release()
{
    FoundFiles.clear();
    FoundFolders.clear();
    foundFileFacts.clear();
    foundFileFacts.shrink_to_fit();
    foundFolderFacts.clear();
    foundFolderFacts.shrink_to_fit();
    m_found = 0;
}

void FolderCollector::setExclusions(WalkExclusions exclusions)
{
    m_exclusions = std::move(exclusions);
}

void FolderCollector::WalkFolder(std::string_view path, bool first)
{
    if (first)
        release();
    const bool excluding = !m_exclusions.isEmpty();
    // Relative paths start below the folder this call walks.
    m_rootLength = excluding ? withSeparator(std::string(path)).size() : 0;
    if (m_measuring && m_threads > 1) {
        walkOnThreads(path, excluding);
        return;
    }
    if (!excluding) {
        walk<false>(std::string(path));
        return;
    }
    m_ignoreFiles.clear();
    walk<true>(std::string(path));
    m_ignoreFiles.clear();
}

void FolderCollector::noteTooLarge(const std::string &path)
{
    const std::lock_guard<std::mutex> lock(m_tooLargeMutex);
    if (tooLargeIgnoreFile.empty())
        tooLargeIgnoreFile = path;
    m_stopped = true;
}

FolderCollector::FolderRules FolderCollector::rulesFor(const std::string &prefix, bool ignoreFile,
                                                       IgnoreFiles &ignoreFiles)
{
    if (m_exclusions.respectGitignore && ignoreFile) {
        // Dot names are never rows, but this one is read: the listing
        // says whether it is there, so folders without one cost nothing.
        std::string content;
        // One byte more than allowed tells a file over the limit: it is not
        // matched cut short, the walk stops there.
        if (ReadSmallFile(prefix + ".gitignore", content, kIgnoreFileLimit + 1)
            && content.size() > kIgnoreFileLimit) {
            noteTooLarge(prefix + ".gitignore");
            FolderRules none;
            none.ignoreFileTooLarge = true;
            return none;
        }
        if (!content.empty()) {
            PatternList patterns = PatternListOf(ParsePatternLines(content));
            if (!patterns.isEmpty())
                ignoreFiles.push_back(std::make_shared<const IgnoreFile>(
                    IgnoreFile{std::move(patterns), prefix.size() - m_rootLength}));
        }
    }
    FolderRules rules;
    // Which anchored patterns can match anything in this folder, asked
    // once here instead of for every name.
    const bool scoped = m_exclusions.patterns.dependsOnFolder()
                        || std::any_of(ignoreFiles.begin(), ignoreFiles.end(),
                                       [](const auto &f) { return f->patterns.dependsOnFolder(); });
    if (scoped) {
        rules.scopes.resize(ignoreFiles.size() + 1);
        std::string folder = prefix.substr(m_rootLength);
        if (!folder.empty())
            folder.pop_back(); // its separator
#ifdef _WIN32
        std::replace(folder.begin(), folder.end(), '\\', '/');
#endif
        m_exclusions.patterns.scopeOf(folder, rules.scopes[0]);
        for (size_t i = 0; i < ignoreFiles.size(); ++i) {
            const size_t base = std::min(folder.size(), ignoreFiles[i]->base);
            ignoreFiles[i]->patterns.scopeOf(std::string_view(folder).substr(base), rules.scopes[i + 1]);
        }
    }
    rules.askForFiles = m_exclusions.patterns.appliesToFiles()
                        || std::any_of(ignoreFiles.begin(), ignoreFiles.end(),
                                       [](const auto &f) { return f->patterns.appliesToFiles(); });
    return rules;
}

bool FolderCollector::isExcluded(std::string_view path, size_t nameLength, bool isFolder,
                                 const FolderRules &rules, const IgnoreFiles &ignoreFiles) const
{
#ifdef _WIN32
    std::string slashed(path);
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    path = slashed;
#endif
    const std::string_view name = path.substr(path.size() - nameLength);
    const auto scope = [&](size_t i) { return rules.scopes.empty() ? nullptr : &rules.scopes[i]; };
    PatternList::Verdict verdict = m_exclusions.patterns.verdict({path, name, isFolder}, scope(0));
    // The nearest .gitignore first: a deeper file overrides the ones above it.
    for (size_t i = ignoreFiles.size(); verdict == PatternList::Verdict::None && i > 0; --i) {
        const IgnoreFile &file = *ignoreFiles[i - 1];
        verdict = file.patterns.verdict({path.substr(file.base), name, isFolder}, scope(i));
    }
    return verdict == PatternList::Verdict::Excluded;
}

template <bool Excluding> void FolderCollector::walk(const std::string &path)
{
    std::vector<std::string> subfolders;
    const std::string prefix = withSeparator(path);

    FolderListing listing(path); // a folder that cannot be listed adds nothing
    // An excluding walk needs the whole listing first (for its .gitignore);
    // a plain one takes each entry as it comes.
    std::vector<FolderEntry> entries;
    const size_t ignoreFilesAbove = m_ignoreFiles.size();
    FolderRules rules;
    if constexpr (Excluding) {
        for (ListedEntry e; listing.next(e);)
            entries.push_back({std::string(e.name, e.size), e.isFolder, e.isLink});
        const bool ignoreFile = std::any_of(entries.begin(), entries.end(), [](const FolderEntry &e) {
            return !e.isFolder && e.name == ".gitignore";
        });
        rules = rulesFor(prefix, ignoreFile, m_ignoreFiles);
        if (rules.ignoreFileTooLarge)
            return;
    }
    std::string full;
    const auto take = [&](const ListedEntry &entry) {
        if (entry.size == 0 || entry.name[0] == '.')
            return;
        full.assign(prefix).append(entry.name, entry.size);
        FileFacts facts;
        bool listedAsFolder = entry.isFolder;
        if (m_measuring) {
            facts = listing.factsOf(entry);
            listedAsFolder = entry.isFolder || (entry.isLink && facts.isFolder);
        } else if (entry.isLink) {
            listedAsFolder = IsFolder(full);
        }
        if constexpr (Excluding) {
            if ((listedAsFolder || rules.askForFiles)
                && isExcluded(std::string_view(full).substr(m_rootLength), entry.size, listedAsFolder, rules,
                              m_ignoreFiles)) {
                ++(listedAsFolder ? leftOut.folders : leftOut.files);
                return;
            }
        }
        if (entry.isFolder)
            subfolders.push_back(full);
        // A link to a folder is listed as one, but never walked into.
        (listedAsFolder ? FoundFolders : FoundFiles).append(full);
        if (m_measuring)
            (listedAsFolder ? foundFolderFacts : foundFileFacts)
                .push_back(RowFacts::measured(facts.found, facts.length, facts.modified));
        m_found.fetch_add(1, std::memory_order_relaxed);
    };
    if constexpr (Excluding) {
        for (const FolderEntry &e : entries)
            take({e.name.c_str(), e.name.size(), e.isFolder, e.isLink});
    } else {
        for (ListedEntry e; listing.next(e);)
            take(e);
    }
    if (m_afterListing)
        m_afterListing();
    while (!subfolders.empty() && !m_stopped) {
        walk<Excluding>(subfolders.back());
        subfolders.pop_back();
    }
    m_ignoreFiles.resize(ignoreFilesAbove);
}

// --- the walk on several threads ------------------------------------------------
//
// Each thread takes the next folder not yet listed, lists it, has its
// entries measured in one batch, and appends what it found to the lists,
// one folder at a time. The paths stay in blocks of the thread's own,
// which the lists share in the end: no path is copied. Folders are handed
// out the last found first, as the walk on one thread enters them.

struct FolderCollector::Walk {
    // A folder to list.
    struct Folder {
        std::string_view path; // NUL-terminated, in a thread's blocks or the walk's own
        std::shared_ptr<const IgnoreFiles> ignoreFiles; // excluding walks: of the folders above
    };
    // What one thread keeps, and what it reuses from folder to folder.
    struct Thread {
        PathStore filePaths, folderPaths;
        LeftOutCounts leftOut;
        FactsBatch batch;
        std::string names; // the folder's names, each ending in NUL
        std::vector<size_t> nameStart;
        std::vector<uint8_t> kind; // 1: a real folder, 2: a link
        std::vector<const char *> namePointers;
        std::vector<FileFacts> facts;
        std::string full;
        // The folder's finds, before they join the lists.
        std::vector<std::pair<PathStore::Handle, uint32_t>> files, folders;
        std::vector<RowFacts> fileFacts, folderFacts;
        std::vector<Folder> subfolders;
    };

    FolderCollector &owner;
    bool excluding;
    std::vector<std::unique_ptr<Thread>> threads; // the calling thread's first
    std::mutex mutex;                             // for the lists and the folders below
    std::condition_variable changed;
    std::vector<Folder> waiting; // found, not yet listed: the last found first
    int busy = 0;                // folders being listed now

    // Lists and measures `folder`, adds its finds to the owner's lists
    // and its subfolders to `waiting`; call with the mutex unlocked.
    void list(const Folder &folder, uint32_t thread);
    void work(uint32_t thread);
};

void FolderCollector::Walk::list(const Folder &folder, uint32_t thread)
{
    Thread &own = *threads[thread];
    const std::string prefix = withSeparator(std::string(folder.path));
    FolderListing listing(folder.path); // a folder that cannot be listed adds nothing
    own.names.clear();
    own.nameStart.clear();
    own.kind.clear();
    bool ignoreFile = false;
    for (ListedEntry e; listing.next(e);) {
        if (e.size == 0 || e.name[0] == '.') {
            ignoreFile = ignoreFile || (!e.isFolder && std::string_view(e.name, e.size) == ".gitignore");
            continue;
        }
        own.nameStart.push_back(own.names.size());
        own.names.append(e.name, e.size + 1);
        own.kind.push_back(e.isFolder ? 1 : e.isLink ? 2 : 0);
    }
    const size_t n = own.nameStart.size();
    own.namePointers.resize(n);
    for (size_t i = 0; i < n; ++i)
        own.namePointers[i] = own.names.data() + own.nameStart[i];
    own.facts.assign(n, FileFacts());
    own.batch.read(listing, own.namePointers.data(), n, own.facts.data());

    FolderRules rules;
    std::shared_ptr<const IgnoreFiles> ignoreFiles = folder.ignoreFiles;
    if (excluding) {
        IgnoreFiles here = ignoreFiles ? *ignoreFiles : IgnoreFiles();
        const size_t above = here.size();
        rules = owner.rulesFor(prefix, ignoreFile, here);
        if (rules.ignoreFileTooLarge)
            return;
        if (here.size() != above)
            ignoreFiles = std::make_shared<const IgnoreFiles>(std::move(here));
    }

    static const IgnoreFiles kNone;
    const IgnoreFiles &ignoring = ignoreFiles ? *ignoreFiles : kNone;
    own.files.clear();
    own.folders.clear();
    own.fileFacts.clear();
    own.folderFacts.clear();
    own.subfolders.clear();
    std::string &full = own.full;
    for (size_t i = 0; i < n; ++i) {
        const char *name = own.namePointers[i];
        const size_t size = (i + 1 < n ? own.nameStart[i + 1] : own.names.size()) - own.nameStart[i] - 1;
        const FileFacts &facts = own.facts[i];
        const bool isFolder = own.kind[i] == 1;
        const bool listedAsFolder = isFolder || (own.kind[i] == 2 && facts.isFolder);
        full.assign(prefix).append(name, size);
        if (excluding && (listedAsFolder || rules.askForFiles)
            && owner.isExcluded(std::string_view(full).substr(owner.m_rootLength), size, listedAsFolder,
                                rules, ignoring)) {
            ++(listedAsFolder ? own.leftOut.folders : own.leftOut.files);
            continue;
        }
        PathStore &paths = listedAsFolder ? own.folderPaths : own.filePaths;
        const PathStore::Handle handle = paths.add(full.data(), full.size());
        (listedAsFolder ? own.folders : own.files)
            .emplace_back(PathList::fromSource(thread, handle), full.size());
        (listedAsFolder ? own.folderFacts : own.fileFacts)
            .push_back(RowFacts::measured(facts.found, facts.length, facts.modified));
        // A link to a folder is listed as one, but never walked into.
        if (isFolder)
            own.subfolders.push_back({std::string_view(paths.data(handle), full.size()), ignoreFiles});
    }

    const std::lock_guard lock(mutex);
    for (const auto &[path, size] : own.files)
        owner.FoundFiles.appendFromSource(path, size);
    for (const auto &[path, size] : own.folders)
        owner.FoundFolders.appendFromSource(path, size);
    owner.foundFileFacts.insert(owner.foundFileFacts.end(), own.fileFacts.begin(), own.fileFacts.end());
    owner.foundFolderFacts.insert(owner.foundFolderFacts.end(), own.folderFacts.begin(),
                                  own.folderFacts.end());
    waiting.insert(waiting.end(), own.subfolders.begin(), own.subfolders.end());
    owner.m_found.fetch_add(int64_t(own.files.size() + own.folders.size()), std::memory_order_relaxed);
    if (!own.subfolders.empty())
        changed.notify_all();
}

void FolderCollector::Walk::work(uint32_t thread)
{
    std::unique_lock lock(mutex);
    for (;;) {
        if (owner.m_stopped || (waiting.empty() && busy == 0))
            break;
        if (waiting.empty()) {
            changed.wait(lock);
            continue;
        }
        const Folder folder = waiting.back();
        waiting.pop_back();
        ++busy;
        lock.unlock();
        list(folder, thread);
        if (thread == 0 && owner.m_afterListing)
            owner.m_afterListing();
        lock.lock();
        --busy;
        changed.notify_all();
    }
    changed.notify_all();
}

void FolderCollector::walkOnThreads(std::string_view path, bool excluding)
{
    const qsizetype filesBefore = FoundFiles.size(), foldersBefore = FoundFolders.size();
    Walk walk{*this, excluding, {}, {}, {}, {}, 0};
    const std::string rootPath(path);
    walk.threads.push_back(std::make_unique<Walk::Thread>());
    // The walked folder first, on this thread alone: a walk stopped after
    // it has entered no subfolder, and a small one starts no thread.
    walk.list({rootPath, {}}, 0);
    if (m_afterListing)
        m_afterListing();
    if (!m_stopped) {
        std::vector<std::thread> helpers;
        const size_t wanted = std::min(size_t(m_threads - 1), walk.waiting.size());
        for (size_t t = 1; t <= wanted; ++t)
            walk.threads.push_back(std::make_unique<Walk::Thread>());
        for (size_t t = 1; t <= wanted; ++t)
            helpers.emplace_back([&walk, t]() { walk.work(uint32_t(t)); });
        walk.work(0);
        for (std::thread &helper : helpers)
            helper.join();
    }
    std::vector<const PathStore *> filePaths, folderPaths;
    for (const auto &own : walk.threads) {
        filePaths.push_back(&own->filePaths);
        folderPaths.push_back(&own->folderPaths);
        leftOut.files += own->leftOut.files;
        leftOut.folders += own->leftOut.folders;
    }
    FoundFiles.adoptSources(filesBefore, filePaths);
    FoundFolders.adoptSources(foldersBefore, folderPaths);
}
