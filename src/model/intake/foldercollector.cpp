#include "model/intake/foldercollector.h"

#include <algorithm>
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

void FolderCollector::release()
{
    FoundFiles.clear();
    FoundFolders.clear();
    foundFileFacts.clear();
    foundFileFacts.shrink_to_fit();
    foundFolderFacts.clear();
    foundFolderFacts.shrink_to_fit();
}

void FolderCollector::setExclusions(WalkExclusions exclusions)
{
    m_exclusions = std::move(exclusions);
}

void FolderCollector::WalkFolder(std::string_view path, bool first)
{
    if (first)
        release();
    if (m_exclusions.isEmpty()) {
        walk<false>(std::string(path));
        return;
    }
    // Relative paths start below the folder this call walks.
    m_rootLength = withSeparator(std::string(path)).size();
    m_ignoreFiles.clear();
    walk<true>(std::string(path));
    m_ignoreFiles.clear();
}

bool FolderCollector::isExcluded(std::string_view path, size_t nameLength, bool isFolder,
                                 const std::vector<PatternList::Scope> &scopes) const
{
#ifdef _WIN32
    std::string slashed(path);
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    path = slashed;
#endif
    const std::string_view name = path.substr(path.size() - nameLength);
    const auto scope = [&](size_t i) { return scopes.empty() ? nullptr : &scopes[i]; };
    PatternList::Verdict verdict = m_exclusions.patterns.verdict({path, name, isFolder}, scope(0));
    // The nearest .gitignore first: a deeper file overrides the ones above it.
    for (size_t i = m_ignoreFiles.size(); verdict == PatternList::Verdict::None && i > 0; --i) {
        const IgnoreFile &file = m_ignoreFiles[i - 1];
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
    bool ownIgnoreFile = false;
    std::vector<PatternList::Scope> scopes; // empty: no pattern depends on the folder
    bool askForFiles = false;
    if constexpr (Excluding) {
        for (ListedEntry e; listing.next(e);)
            entries.push_back({std::string(e.name, e.size), e.isFolder, e.isLink});
        if (m_exclusions.respectGitignore) {
            // Dot names are never rows, but this one is read: the listing
            // says whether it is there, so folders without one cost nothing.
            const auto found = std::find_if(entries.begin(), entries.end(), [](const FolderEntry &e) {
                return !e.isFolder && e.name == ".gitignore";
            });
            std::string content;
            // One byte more than allowed tells a file over the limit.
            if (found != entries.end() && ReadSmallFile(prefix + found->name, content, kIgnoreFileLimit + 1)
                && content.size() > kIgnoreFileLimit) {
                if (tooLargeIgnoreFile.empty())
                    tooLargeIgnoreFile = prefix + found->name;
                m_stopped = true;
                return;
            }
            if (found != entries.end() && !content.empty()) {
                PatternList patterns = PatternListOf(ParsePatternLines(content));
                if (!patterns.isEmpty()) {
                    m_ignoreFiles.push_back({std::move(patterns), prefix.size() - m_rootLength});
                    ownIgnoreFile = true;
                }
            }
        }
        // Which anchored patterns can match anything in this folder, asked
        // once here instead of for every name.
        const bool scoped = m_exclusions.patterns.dependsOnFolder()
                            || std::any_of(m_ignoreFiles.begin(), m_ignoreFiles.end(),
                                           [](const IgnoreFile &f) { return f.patterns.dependsOnFolder(); });
        if (scoped) {
            scopes.resize(m_ignoreFiles.size() + 1);
            std::string folder = prefix.substr(m_rootLength);
            if (!folder.empty())
                folder.pop_back(); // its separator
#ifdef _WIN32
            std::replace(folder.begin(), folder.end(), '\\', '/');
#endif
            m_exclusions.patterns.scopeOf(folder, scopes[0]);
            for (size_t i = 0; i < m_ignoreFiles.size(); ++i) {
                const size_t base = std::min(folder.size(), m_ignoreFiles[i].base);
                m_ignoreFiles[i].patterns.scopeOf(std::string_view(folder).substr(base), scopes[i + 1]);
            }
        }
        askForFiles = m_exclusions.patterns.appliesToFiles()
                      || std::any_of(m_ignoreFiles.begin(), m_ignoreFiles.end(),
                                     [](const IgnoreFile &f) { return f.patterns.appliesToFiles(); });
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
            if ((listedAsFolder || askForFiles)
                && isExcluded(std::string_view(full).substr(m_rootLength), entry.size, listedAsFolder,
                              scopes)) {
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
    if (ownIgnoreFile)
        m_ignoreFiles.pop_back();
}
