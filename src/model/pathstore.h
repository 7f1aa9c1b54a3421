#pragma once

#include <QByteArray>
#include <cstdint>
#include <memory>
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

private:
    // Blocks grow from small to large, so a short list costs little and a
    // long one few allocations.
    static constexpr size_t kFirstBlock = size_t(4) << 10;
    static constexpr size_t kLargestBlock = size_t(1) << 20;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_blockSize = 0; // of the last block
    size_t m_used = 0;      // in the last block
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
    bool isEmpty() const { return m_items.empty(); }
    std::string_view at(qsizetype i) const
    {
        return std::string_view(m_store.data(m_items[size_t(i)].first), m_items[size_t(i)].second);
    }

private:
    PathStore m_store;
    std::vector<std::pair<PathStore::Handle, uint32_t>> m_items;
};
