/*
 * Stores rows by id in the order they were added, with paths held in a PathStore. m_order is a
 * permutation listing ids from the bottom of the list to the top, so idAt(position) reads from its
 * end and a new row is appended at both. Duplicate tests use m_slots, a linear-probing hash table
 * of id+1 whose size is a power of two of at least twice the rows plus two, so a probe always
 * reaches an empty slot. addNewAtTop and removeAt drop the table and mark it stale, and the next
 * find rebuilds it once.
 */
#include "model/list/rowstore.h"

#include <algorithm>

RowStore::RowStore(PathIdentity identity)
    : m_identity(identity)
{}

void RowStore::indexRow(uint32_t id, uint32_t hash) const
{
    // The mask works because rebuildIndex only makes power-of-two sizes.
    const size_t mask = m_slots.size() - 1;
    size_t slot = hash & mask;
    // Linear probing; it ends because the table has more slots than rows.
    while (m_slots[slot] != 0)
        slot = (slot + 1) & mask;
    // Storing id+1 keeps 0 free to mean an empty slot, so id 0 is stored as 1.
    m_slots[slot] = id + 1;
}

void RowStore::rebuildIndex(size_t rows) const
{
    size_t capacity = 16;
    // Example: 7 rows need at least 16 slots, and 16 < 16 is false, so the table has 16 slots; 8
    // rows need 18, giving 32.
    while (capacity < rows * 2 + 2)
        capacity *= 2;
    m_slots.assign(capacity, 0);
    for (uint32_t id = 0; id < m_rows.size(); ++id)
        indexRow(id, PathHash(path(id), m_identity));
    m_indexStale = false;
}

void RowStore::dropIndex()
{
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_indexStale = true;
}

bool RowStore::contains(std::string_view path) const
{
    return find(path, PathHash(path, m_identity)).has_value();
}

std::optional<uint32_t> RowStore::find(std::string_view path) const
{
    return find(path, PathHash(path, m_identity));
}

bool RowStore::contains(std::string_view path, uint32_t hash) const
{
    return find(path, hash).has_value();
}

std::optional<uint32_t> RowStore::find(std::string_view path, uint32_t hash) const
{
    // A stale index over an empty store is not rebuilt; the empty m_slots then gives nullopt
    // below.
    if (m_indexStale && !m_rows.empty())
        rebuildIndex(std::max(m_rows.size(), m_rows.capacity()));
    if (m_slots.empty())
        return std::nullopt;
    const size_t mask = m_slots.size() - 1;
    // Probes from the hash's slot up to the first empty one. Each id there is confirmed with
    // SamePath under m_identity, because unequal paths can share a hash and slot.
    for (size_t slot = hash & mask; m_slots[slot] != 0; slot = (slot + 1) & mask) {
        if (SamePath(this->path(m_slots[slot] - 1), path, m_identity))
            return m_slots[slot] - 1;
    }
    return std::nullopt;
}

bool RowStore::addAtTop(std::string_view path, const RowFacts &facts)
{
    // The hash is computed once and used both for the test and for indexing the new row.
    const uint32_t hash = PathHash(path, m_identity);
    if (contains(path, hash))
        return false;
    const uint32_t id = append(path, facts);
    // Grows the table before it would fall below twice the rows plus two. Sizing for the vector's
    // capacity covers the rows that can still be added without another rebuild.
    if (m_slots.size() < m_rows.size() * 2 + 2)
        rebuildIndex(std::max(m_rows.size(), m_rows.capacity())); // for the rows there is room for
    else
        indexRow(id, hash);
    return true;
}

void RowStore::addNewAtTop(std::string_view path, const RowFacts &facts)
{
    // Dropped only once; further rows added this way do no index work until a find rebuilds it.
    if (!m_indexStale)
        dropIndex(); // made again, with this row, when next needed
    append(path, facts);
}

uint32_t RowStore::append(std::string_view path, const RowFacts &facts)
{
    Row row;
    // take is tried first; only when it yields no handle are the path's bytes added to m_paths.
    const std::optional<PathStore::Handle> shared = m_paths.take(path);
    row.path = shared ? *shared : m_paths.add(path.data(), path.size());
    row.pathSize = uint32_t(path.size());
    row.facts = facts;
    m_rows.push_back(row);
    const uint32_t id = uint32_t(m_rows.size() - 1);
    // The new id goes at the end of m_order, which is the top of the list.
    m_order.push_back(id);
    return id;
}

void RowStore::reserve(int more)
{
    const size_t wanted = m_rows.size() + size_t(std::max(more, 0));
    if (wanted <= m_rows.capacity())
        return;
    m_rows.reserve(wanted);
    m_order.reserve(wanted);
    // The index for the final size, made once rather than grown step by
    // step; for an empty list, by the first test that needs it.
    if (!m_indexStale && !m_rows.empty() && m_slots.size() < wanted * 2 + 2)
        rebuildIndex(wanted);
}

void RowStore::clear()
{
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_order.clear();
    m_order.shrink_to_fit();
    m_paths.clear();
    m_slots.clear();
    m_slots.shrink_to_fit();
    // With an empty table and stale false, find returns nullopt until addAtTop builds a table for
    // the first row.
    m_indexStale = false;
}

void RowStore::reorder(const std::vector<uint32_t> &from)
{
    const size_t n = m_order.size();
    std::vector<uint32_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[n - 1 - i] = idAt(int(from[i]));
    m_order = std::move(order);
}

void RowStore::removeAt(const std::vector<bool> &flags)
{
    const size_t n = m_order.size();
    std::vector<bool> gone(n, false);
    for (size_t position = 0; position < n; ++position) {
        // flags is indexed by list position and gone by id; flags needs an entry for every row.
        if (flags[position])
            gone[idAt(int(position))] = true;
    }
    // Keep the rows that stay in the order they were stored, with their
    // paths packed anew in that order, so each folder stays together.
    std::vector<uint32_t> newId(n, UINT32_MAX);
    std::vector<Row> rows;
    rows.reserve(n);
    PathStore kept;
    for (uint32_t id = 0; id < n; ++id) {
        if (gone[id])
            continue;
        Row row = m_rows[id];
        row.path = kept.add(m_paths.data(row.path), row.pathSize);
        // newId maps each kept old id to its new dense id; removed ids keep UINT32_MAX.
        newId[id] = uint32_t(rows.size());
        rows.push_back(row);
    }
    std::vector<uint32_t> order;
    order.reserve(rows.size());
    // Walking the old order and skipping removed ids keeps the list order of the rows that stay.
    for (const uint32_t id : m_order) {
        if (newId[id] != UINT32_MAX)
            order.push_back(newId[id]);
    }
    m_rows = std::move(rows);
    m_order = std::move(order);
    m_paths = std::move(kept);
    dropIndex(); // made again when a test needs it
}
