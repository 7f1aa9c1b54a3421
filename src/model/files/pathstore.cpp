/*
 * Packs NUL-terminated paths into character blocks and names each path by a 64-bit handle: the
 * block index in the high 32 bits and the byte offset in the low 32. A store can share another
 * store's blocks. After that, take turns bytes that lie in those blocks into handles of this store
 * without copying them, and releaseUntaken drops the shared blocks that no take touched. PathList
 * builds on this: finds tagged with their source store are appended first, then adoptSources
 * shares the sources and rewrites the tagged handles.
 */
#include "model/files/pathstore.h"

#include <algorithm>
#include <cstring>

PathStore::Handle PathStore::add(const char *bytes, size_t size)
{
    const size_t needed = size + 1;
    // A block is opened when none exists or when the path plus its NUL does not fit; e.g. a first
    // 10-byte path gets a 4096-byte block at offset 0, and the next path starts at offset 11.
    if (m_blocks.empty() || m_used + needed > m_blockSize) {
        // (No own block yet, or only shared ones: start small again.)
        const size_t grown = m_blockSize == 0 ? kFirstBlock : std::min(m_blockSize * 2, kLargestBlock);
        m_blockSize = std::max(grown, needed); // a very long path gets a block of its own size
        m_blocks.push_back(std::make_shared_for_overwrite<char[]>(m_blockSize));
        m_sizes.push_back(m_blockSize);
        m_used = 0;
    }
    const size_t block = m_blocks.size() - 1;
    char *target = m_blocks[block].get() + m_used;
    std::memcpy(target, bytes, size);
    target[size] = '\0';
    const Handle handle = (Handle(block) << 32) | Handle(m_used);
    m_used += needed;
    return handle;
}

void PathStore::clear()
{
    m_blocks.clear();
    m_shared.clear();
    m_sizes.clear();
    m_blockSize = 0;
    m_used = 0;
}

void PathStore::releaseUntaken()
{
    std::erase_if(m_shared, [this](const SharedBlock &b) {
        if (!b.used)
            m_blocks[b.index].reset();
        return !b.used;
    });
}

void PathStore::share(const PathStore &other)
{
    for (size_t i = 0; i < other.m_blocks.size(); ++i) {
        const char *begin = other.m_blocks[i].get();
        m_shared.push_back({begin, begin + other.m_sizes[i], uint32_t(m_blocks.size()), false});
        m_blocks.push_back(other.m_blocks[i]);
        m_sizes.push_back(other.m_sizes[i]);
    }
    // Sorted by start address so that take can find the block holding a pointer by binary search.
    std::sort(m_shared.begin(), m_shared.end(),
              [](const SharedBlock &a, const SharedBlock &b) { return a.begin < b.begin; });
    // Own paths go into a block of this store's own from now on.
    m_blockSize = 0;
    // m_used described the last block, which is now the other store's; a zero block size makes the
    // next add open a fresh block instead of writing into that one.
    m_used = 0;
}

std::optional<PathStore::Handle> PathStore::take(std::string_view bytes)
{
    const char *p = bytes.data();
    auto it = std::upper_bound(m_shared.begin(), m_shared.end(), p,
                               [](const char *q, const SharedBlock &b) { return q < b.begin; });
    if (it == m_shared.begin())
        return std::nullopt;
    // upper_bound gives the first block starting after p, so the block before it is the only one
    // that can hold p.
    --it;
    // The bytes and their NUL must lie inside that block; e.g. 9 bytes at begin+40 need the NUL at
    // begin+49, which yields the handle (index << 32) | 40.
    if (p < it->begin || p + bytes.size() >= it->end || p[bytes.size()] != '\0')
        return std::nullopt;
    it->used = true;
    return (Handle(it->index) << 32) | Handle(p - it->begin);
}

void PathList::adoptSources(qsizetype from, const std::vector<const PathStore *> &sources)
{
    std::vector<PathStore::Handle> offset;
    for (const PathStore *source : sources) {
        offset.push_back(PathStore::Handle(m_store.blockCount()) << 32);
        m_store.share(*source);
    }
    constexpr PathStore::Handle kHandle = (PathStore::Handle(1) << kSourceShift) - 1;
    for (size_t i = size_t(from); i < m_items.size(); ++i) {
        PathStore::Handle &handle = m_items[i].first;
        // Each source's blocks follow those already here; e.g. with 3 own blocks and a first
        // source of 2 blocks, an item tagged for source 1 with handle (1 << 32) | 100 becomes (6
        // << 32) | 100.
        handle = (handle & kHandle) + offset[size_t(handle >> kSourceShift)];
    }
}
