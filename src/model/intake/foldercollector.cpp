#include "model/intake/foldercollector.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "model/files/filesystem.h"
#include "model/files/nativepath.h"

namespace {

// A .gitignore larger than this is read only this far.
constexpr size_t kIgnoreFileLimit = size_t(4) << 20;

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

// A list that grows a chunk at a time: nothing is ever copied, nor are
// fresh pages touched twice over as a doubling vector touches them.
template <typename T> class ChunkedList
{
public:
    size_t size() const { return m_size; }
    void push_back(const T &item)
    {
        if (m_size % kChunk == 0)
            m_chunks.push_back(std::make_unique_for_overwrite<T[]>(kChunk));
        m_chunks.back()[m_size % kChunk] = item;
        ++m_size;
    }
    const T &operator[](size_t i) const { return m_chunks[i / kChunk][i % kChunk]; }

private:
    static constexpr size_t kChunk = 2048;
    std::vector<std::unique_ptr<T[]>> m_chunks;
    size_t m_size = 0;
};

} // namespace

FolderCollector::FolderCollector(std::function<void()> afterListing)
    : m_afterListing(std::move(afterListing))
{}

FolderCollector::~FolderCollector() = default;

void FolderCollector::release()
{
    FoundFiles.clear();
    FoundFolders.clear();
    FoundFileFacts.clear();
    FoundFileFacts.shrink_to_fit();
    FoundFolderFacts.clear();
    FoundFolderFacts.shrink_to_fit();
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

FolderCollector::FolderRules FolderCollector::rulesFor(const std::string &prefix, bool ignoreFile,
                                                       IgnoreFiles &ignoreFiles) const
{
    if (m_exclusions.respectGitignore && ignoreFile) {
        // Dot names are never rows, but this one is read: the listing
        // says whether it is there, so folders without one cost nothing.
        std::string content;
        if (ReadSmallFile(prefix + ".gitignore", content, kIgnoreFileLimit)) {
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

template <bool kExcluding> void FolderCollector::walk(const std::string &path)
{
    std::vector<std::string> subfolders;
    const std::string prefix = withSeparator(path);

    FolderListing listing(path); // a folder that cannot be listed adds nothing
    // An excluding walk needs the whole listing first (for its .gitignore);
    // a plain one takes each entry as it comes.
    std::vector<FolderEntry> entries;
    const size_t ignoreFilesAbove = m_ignoreFiles.size();
    FolderRules rules;
    if constexpr (kExcluding) {
        for (ListedEntry e; listing.next(e);)
            entries.push_back({std::string(e.name, e.size), e.isFolder, e.isLink});
        const bool ignoreFile = std::any_of(entries.begin(), entries.end(), [](const FolderEntry &e) {
            return !e.isFolder && e.name == ".gitignore";
        });
        rules = rulesFor(prefix, ignoreFile, m_ignoreFiles);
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
        if constexpr (kExcluding) {
            if ((listedAsFolder || rules.askForFiles)
                && isExcluded(std::string_view(full).substr(m_rootLength), entry.size, listedAsFolder, rules,
                              m_ignoreFiles)) {
                ++(listedAsFolder ? LeftOut.folders : LeftOut.files);
                return;
            }
        }
        if (entry.isFolder)
            subfolders.push_back(full);
        // A link to a folder is listed as one, but never walked into.
        (listedAsFolder ? FoundFolders : FoundFiles).append(full);
        if (m_measuring)
            (listedAsFolder ? FoundFolderFacts : FoundFileFacts)
                .push_back(RowFacts::Measured(facts.found, facts.length, facts.modified));
        m_found.fetch_add(1, std::memory_order_relaxed);
    };
    if constexpr (kExcluding) {
        for (const FolderEntry &e : entries)
            take({e.name.c_str(), e.name.size(), e.isFolder, e.isLink});
    } else {
        for (ListedEntry e; listing.next(e);)
            take(e);
    }
    if (m_afterListing)
        m_afterListing();
    while (!subfolders.empty() && !m_stopped) {
        walk<kExcluding>(subfolders.back());
        subfolders.pop_back();
    }
    m_ignoreFiles.resize(ignoreFilesAbove);
}

// --- the walk on several threads ------------------------------------------------
//
// Each thread takes the next folder not yet listed, lists it, has its
// entries measured in one batch, and keeps what it found in lists of its
// own: the paths in its own blocks, which the collector's lists share in
// the end (no path is copied), and a record of the folder (where its finds
// lie, and its subfolders in listing order). Folders are handed out the
// last found first, as the walk on one thread enters them. Once all are
// listed, the records are read in the order that walk visits the folders,
// which gives the same lists.

struct FolderCollector::Walk {
    struct Find {
        PathStore::Handle path;
        uint32_t size;
        RowFacts facts;
    };
    // One folder to list, and then what was found there.
    struct Folder {
        std::string_view path; // NUL-terminated, in a thread's blocks or the walk's own
        std::shared_ptr<const IgnoreFiles> ignoreFiles; // excluding walks: of the folders above
        uint32_t thread = 0;                            // whose lists hold its finds
        uint32_t firstFile = 0, files = 0, firstFolder = 0, folders = 0;
        std::vector<std::unique_ptr<Folder>> subfolders; // the real ones, in listing order
    };
    // What one thread keeps, and what it reuses from folder to folder.
    struct Lists {
        PathStore filePaths, folderPaths;
        ChunkedList<Find> files, folders;
        LeftOutCounts leftOut;
        FactsBatch batch;
        std::string names; // the folder's names, each ending in NUL
        std::vector<size_t> nameStart;
        std::vector<uint8_t> kind; // 1: a real folder, 2: a link
        std::vector<const char *> namePointers;
        std::vector<FileFacts> facts;
        std::string full;
    };

    FolderCollector &owner;
    bool excluding;
    std::vector<std::unique_ptr<Lists>> lists; // one a thread, the calling thread's first
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Folder *> waiting; // found, not yet listed: the last found first
    int busy = 0;                  // folders being listed now

    void list(Folder &folder, uint32_t thread);
    void work(uint32_t thread);
};

void FolderCollector::Walk::list(Folder &folder, uint32_t thread)
{
    Lists &own = *lists[thread];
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
        if (here.size() != above)
            ignoreFiles = std::make_shared<const IgnoreFiles>(std::move(here));
    }

    folder.thread = thread;
    folder.firstFile = uint32_t(own.files.size());
    folder.firstFolder = uint32_t(own.folders.size());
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
                                rules, ignoreFiles ? *ignoreFiles : IgnoreFiles())) {
            ++(listedAsFolder ? own.leftOut.folders : own.leftOut.files);
            continue;
        }
        PathStore &paths = listedAsFolder ? own.folderPaths : own.filePaths;
        const PathStore::Handle handle = paths.add(full.data(), full.size());
        (listedAsFolder ? own.folders : own.files)
            .push_back({handle, uint32_t(full.size()),
                        RowFacts::Measured(facts.found, facts.length, facts.modified)});
        if (isFolder) {
            // A link to a folder is listed as one, but never walked into.
            auto subfolder = std::make_unique<Folder>();
            subfolder->path = std::string_view(paths.data(handle), full.size());
            subfolder->ignoreFiles = ignoreFiles;
            folder.subfolders.push_back(std::move(subfolder));
        }
    }
    folder.files = uint32_t(own.files.size()) - folder.firstFile;
    folder.folders = uint32_t(own.folders.size()) - folder.firstFolder;
    owner.m_found.fetch_add(int64_t(folder.files + folder.folders), std::memory_order_relaxed);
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
        Folder *folder = waiting.back();
        waiting.pop_back();
        ++busy;
        lock.unlock();
        list(*folder, thread);
        lock.lock();
        --busy;
        for (const auto &subfolder : folder->subfolders)
            waiting.push_back(subfolder.get());
        changed.notify_all();
        if (thread == 0 && owner.m_afterListing) {
            lock.unlock();
            owner.m_afterListing();
            lock.lock();
        }
    }
    changed.notify_all();
}

void FolderCollector::walkOnThreads(std::string_view path, bool excluding)
{
    Walk walk{*this, excluding, {}, {}, {}, {}, 0};
    const std::string rootPath(path);
    Walk::Folder root;
    root.path = rootPath;
    walk.lists.push_back(std::make_unique<Walk::Lists>());
    // The walked folder first, on this thread alone: a walk stopped after
    // it has entered no subfolder, and a small one starts no thread.
    walk.list(root, 0);
    if (m_afterListing)
        m_afterListing();
    if (!m_stopped) {
        for (const auto &subfolder : root.subfolders)
            walk.waiting.push_back(subfolder.get());
        std::vector<std::thread> helpers;
        const size_t wanted = std::min(size_t(m_threads - 1), walk.waiting.size());
        for (size_t t = 1; t <= wanted; ++t)
            walk.lists.push_back(std::make_unique<Walk::Lists>());
        for (size_t t = 1; t <= wanted; ++t)
            helpers.emplace_back([&walk, t]() { walk.work(uint32_t(t)); });
        walk.work(0);
        for (std::thread &helper : helpers)
            helper.join();
    }

    // The lists in the order of the walk on one thread: a folder's own
    // finds, then its subfolders, the last listed first.
    size_t files = 0, folders = 0;
    std::vector<PathStore::Handle> fileOffset, folderOffset;
    for (const auto &own : walk.lists) {
        files += own->files.size();
        folders += own->folders.size();
        fileOffset.push_back(FoundFiles.adopt(own->filePaths));
        folderOffset.push_back(FoundFolders.adopt(own->folderPaths));
        LeftOut.files += own->leftOut.files;
        LeftOut.folders += own->leftOut.folders;
    }
    FoundFiles.reserve(files);
    FoundFolders.reserve(folders);
    FoundFileFacts.reserve(FoundFileFacts.size() + files);
    FoundFolderFacts.reserve(FoundFolderFacts.size() + folders);
    std::vector<const Walk::Folder *> stack{&root};
    while (!stack.empty()) {
        const Walk::Folder &folder = *stack.back();
        stack.pop_back();
        const Walk::Lists &own = *walk.lists[folder.thread];
        for (uint32_t k = folder.firstFile; k < folder.firstFile + folder.files; ++k) {
            const Walk::Find &find = own.files[k];
            FoundFiles.appendAdopted(find.path + fileOffset[folder.thread], find.size);
            FoundFileFacts.push_back(find.facts);
        }
        for (uint32_t k = folder.firstFolder; k < folder.firstFolder + folder.folders; ++k) {
            const Walk::Find &find = own.folders[k];
            FoundFolders.appendAdopted(find.path + folderOffset[folder.thread], find.size);
            FoundFolderFacts.push_back(find.facts);
        }
        for (const auto &subfolder : folder.subfolders)
            stack.push_back(subfolder.get());
    }
}
