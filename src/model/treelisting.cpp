#include "model/treelisting.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "model/filesystem.h"
#include "model/nativepath.h"

namespace {

// What the names in `path` are put after, as FolderCollector puts them.
std::string withSeparator(const std::string &path)
{
    if (path == ".")
        return {};
    std::string prefix = path;
    if (prefix.empty() || prefix.back() != NativeSeparator())
        prefix += NativeSeparator();
    return prefix;
}

// Lists one folder into `folder`; the paths of the folders to walk go to `below`.
size_t listOne(TreeListing::Folder &folder, std::vector<std::string> &below)
{
    FolderListing listing(folder.path);
    const std::string prefix = withSeparator(folder.path);
    ListedEntry entry;
    while (listing.next(entry)) {
        if (entry.size == 0 || entry.name[0] == '.')
            continue;
        const FileFacts facts = listing.factsOf(entry);
        TreeListing::Entry &e = folder.entries.emplace_back();
        e.nameOffset = uint32_t(folder.names.size());
        e.nameSize = uint32_t(entry.size);
        e.facts = RowFacts::Measured(facts.found, facts.length, facts.modified);
        folder.names.append(entry.name, entry.size);
        if (entry.isFolder) {
            e.kind = TreeListing::Kind::Folder;
            below.push_back(prefix + std::string(entry.name, entry.size));
        } else if (entry.isLink && facts.isFolder) {
            e.kind = TreeListing::Kind::FolderLink;
        }
    }
    return folder.entries.size();
}

} // namespace

void TreeListing::run(const std::string &root, unsigned threads, const std::function<void()> &afterListing,
                      const std::function<bool()> &stopped)
{
    m_folders.clear();
    m_listed = 0;
    m_folders.push_back(std::make_unique<Folder>());
    m_folders[0]->path = root;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<uint32_t> waiting{0}; // taken from the back: depth first, as a walk goes
    unsigned busy = 0;
    bool ended = false;

    // Lists waiting folders until none is left and none is being listed
    // (which could bring more), or, with `once`, one folder.
    const auto work = [&](bool caller, bool once) {
        std::vector<std::string> below;
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&]() { return ended || !waiting.empty() || busy == 0; });
            if (ended || waiting.empty()) {
                ended = true;
                changed.notify_all();
                return;
            }
            const uint32_t id = waiting.back();
            waiting.pop_back();
            Folder &folder = *m_folders[id];
            ++busy;
            lock.unlock();

            below.clear();
            m_listed += listOne(folder, below);
            bool stop = false;
            if (caller) {
                if (afterListing)
                    afterListing();
                stop = stopped && stopped();
            }

            lock.lock();
            --busy;
            for (std::string &path : below) {
                folder.subfolders.push_back(uint32_t(m_folders.size()));
                m_folders.push_back(std::make_unique<Folder>());
                m_folders.back()->path = std::move(path);
            }
            waiting.insert(waiting.end(), folder.subfolders.begin(), folder.subfolders.end());
            if (stop) {
                ended = true;
                waiting.clear();
            }
            changed.notify_all();
            if (once)
                return;
        }
    };

    // The top folder alone first: helpers pay only where it has folders below.
    work(true, true);
    std::vector<std::thread> helpers;
    const size_t wanted = std::min<size_t>(threads > 0 ? threads - 1 : 0, waiting.size());
    for (size_t i = 0; i < wanted; ++i)
        helpers.emplace_back([&]() { work(false, false); });
    work(true, false);
    for (std::thread &t : helpers)
        t.join();
}
