#pragma once

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// Paths in the file system's own spelling, packed into
// large blocks: a row keeps an 8-byte handle instead of a string object, and
// the recalculation hands the stored bytes to the system as they are.
class PathStore
{
public:
    using Handle = uint64_t;

    Handle add(const char *bytes, size_t size);
    Handle add(const QByteArray &bytes) { return add(bytes.constData(), size_t(bytes.size())); }
    // NUL-terminated.
    const char *data(Handle handle) const { return m_blocks[size_t(handle >> 32)].get() + uint32_t(handle); }
    void clear();

    // Shares the blocks of another store: its paths can then become this
    // store's without being copied (see take), and live as long as either
    // store keeps them. A walk's finds become the list's rows this way.
    void share(const PathStore &other);
    // Lets go of shared blocks nothing was taken from (a drop of paths
    // that were all listed already).
    void releaseUntaken();
    // The handle of bytes that lie in a shared block and end in its NUL, if
    // they do; the block is then in use.
    std::optional<Handle> take(std::string_view bytes);
    size_t blockCount() const { return m_blocks.size(); }

private:
    // Blocks grow from small to large, so a short list costs little and a
    // long one few allocations.
    static constexpr size_t kFirstBlock = size_t(4) << 10;
    static constexpr size_t kLargestBlock = size_t(1) << 20;
    struct SharedBlock {
        const char *begin;
        const char *end;
        uint32_t index; // in m_blocks
        bool used;
    };
    std::vector<std::shared_ptr<char[]>> m_blocks;
    std::vector<SharedBlock> m_shared; // by address
    size_t m_blockSize = 0;            // of the last block, if it is this store's own to fill
    size_t m_used = 0;                 // in the last block
    std::vector<size_t> m_sizes;       // of every block, for share()
};

// A growing list of paths, packed like the list's own.
class PathList
{
public:
    void clear()
    {
        m_store.clear();
        m_items.clear();
        m_items.shrink_to_fit();
    }
    void append(std::string_view path)
    {
        m_items.push_back({m_store.add(path.data(), path.size()), uint32_t(path.size())});
    }
    qsizetype size() const { return qsizetype(m_items.size()); }
    void reserve(size_t more) { m_items.reserve(m_items.size() + more); }
    // Paths that lie in other stores, appended without being copied: each
    // is appended with its handle there and the number of its store in the
    // top byte (fromSource), and once all are there, adoptSources shares
    // the stores' blocks and makes the handles of the items from `from` on
    // handles here. Until then those items must not be read.
    static PathStore::Handle fromSource(size_t source, PathStore::Handle handle)
    {
        return (PathStore::Handle(source) << kSourceShift) | handle;
    }
    void appendFromSource(PathStore::Handle tagged, uint32_t size) { m_items.push_back({tagged, size}); }
    void adoptSources(qsizetype from, const std::vector<const PathStore *> &sources);
    const PathStore &store() const { return m_store; }
    bool isEmpty() const { return m_items.empty(); }
    std::string_view at(qsizetype i) const
    {
        return std::string_view(m_store.data(m_items[size_t(i)].first), m_items[size_t(i)].second);
    }

private:
    static constexpr unsigned kSourceShift = 56; // below: the block (24 bits) and the offset
    PathStore m_store;
    std::vector<std::pair<PathStore::Handle, uint32_t>> m_items;
};
