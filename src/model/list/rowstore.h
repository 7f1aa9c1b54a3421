#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "model/files/nativepath.h"
#include "model/files/pathstore.h"
#include "model/files/rowfacts.h"

// The rows of the file list: each row's path, in the file system's own
// spelling, and what the last pass found for it.
//
// Rows are stored in the order they were added, which is also the order
// their paths lie in memory and keeps each folder's rows together; the
// list's order is a separate permutation, so sorting moves four bytes a
// row and a pass can stat the rows folder by folder whatever the list
// shows. A row is addressed in two ways: its id (where it is stored,
// stable until rows are removed) and its position in the list (0 = top).
class RowStore
{
public:
    explicit RowStore(PathIdentity identity = PlatformPathIdentity());

    int size() const { return int(m_rows.size()); }
    PathIdentity identity() const { return m_identity; }

    bool contains(std::string_view path) const;
    // The id of the row with this path, if one has it.
    std::optional<uint32_t> find(std::string_view path) const;
    // Adds a row at the top of the list; a path already listed is ignored.
    // Returns whether a row was added. `facts`: what is known of the file
    // already (nothing, by default).
    bool addAtTop(std::string_view path, const RowFacts &facts = {});
    // Adds a row at the top whose path no row has, as the caller knows (the
    // finds of one walk, added to an empty list): no duplicate test, and
    // the index for that test is made only when a test next needs it.
    void addNewAtTop(std::string_view path, const RowFacts &facts = {});
    void clear();
    // Room for `more` rows, so that adding them moves nothing.
    void reserve(int more);
    // Paths found by a walk: rows added from them keep them where they are.
    // What an earlier walk shared and no row took is let go.
    void share(const PathList &files, const PathList &folders)
    {
        m_paths.releaseUntaken();
        m_paths.share(files.store());
        m_paths.share(folders.store());
    }

    // The id of the row at a list position.
    uint32_t idAt(int position) const { return m_order[m_order.size() - 1 - size_t(position)]; }
    std::string_view path(uint32_t id) const
    {
        return std::string_view(m_paths.data(m_rows[id].path), m_rows[id].pathSize);
    }
    // NUL-terminated, as the file system wants it.
    const char *pathData(uint32_t id) const { return m_paths.data(m_rows[id].path); }
    const RowFacts &facts(uint32_t id) const { return m_rows[id].facts; }
    RowFacts &facts(uint32_t id) { return m_rows[id].facts; }

    // Reorders the list: the row now at position `from[i]` moves to position i.
    void reorder(const std::vector<uint32_t> &from);
    // Removes the rows at the positions whose flag is set (flags[position]).
    void removeAt(const std::vector<bool> &flags);

private:
    // 32 bytes a row; the index's hashes are not kept but made again when
    // the index is rebuilt.
    struct Row {
        PathStore::Handle path = 0;
        RowFacts facts;
        uint32_t pathSize = 0;
    };
    bool contains(std::string_view path, uint32_t hash) const;
    std::optional<uint32_t> find(std::string_view path, uint32_t hash) const;
    void rebuildIndex(size_t rows) const; // sized for `rows` rows
    void indexRow(uint32_t id, uint32_t hash) const;
    void dropIndex();
    uint32_t append(std::string_view path, const RowFacts &facts); // the new row's id

    PathIdentity m_identity;
    PathStore m_paths;
    std::vector<Row> m_rows;       // by id
    std::vector<uint32_t> m_order; // ids from the bottom of the list to the top
    // The duplicate test's index, made again when a test needs it after
    // rows were added without one (addNewAtTop) or removed.
    mutable std::vector<uint32_t> m_slots; // open addressing: id + 1, 0 = empty
    mutable bool m_indexStale = false;
};
