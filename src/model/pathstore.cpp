/*
 * Copies each path with a terminating NUL into the newest block, opening a larger one when it does
 * not fit. A handle keeps the block index in its upper 32 bits and the offset in its lower.
 */
#include "model/pathstore.h"

#include <algorithm>
#include <cstring>

PathStore::Handle PathStore::add(const char *bytes, size_t size)
{
    const size_t needed = size + 1;
    if (m_blocks.empty() || m_used + needed > m_blockSize) {
        // Block sizes run 4 KiB, 8 KiB and so on up to 1 MiB.
        const size_t grown = m_blocks.empty() ? kFirstBlock : std::min(m_blockSize * 2, kLargestBlock);
        m_blockSize = std::max(grown, needed); // a very long path gets a block of its own size
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(m_blockSize));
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
    m_blockSize = 0;
    m_used = 0;
}
