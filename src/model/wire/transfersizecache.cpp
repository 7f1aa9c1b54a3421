/*
 * Keeps figures in two maps. m_records holds figures per device and inode together with the
 * identity they belong to. m_paths points each path at its record, or holds a note for a path that
 * could not be read. Writers take the unique lock and go through recordFor, which empties a record
 * whose identity changed and points the path at it. Readers take the shared lock and go through
 * lookupLocked, which accepts figures only if they match the length and modification time the
 * window saw. unconfirmAll flags every path, and each lookup copies that flag onto the figures it
 * returns.
 */
#include "model/wire/transfersizecache.h"

#include <algorithm>
#include <mutex>

bool TransferSizes::complete() const
{
    // Only the first kEncodingCount slots count, so missing on-the-fly levels never make a file
    // incomplete.
    return unreadable || folder || std::none_of(bytes.begin(), bytes.begin() + kEncodingCount, [](int64_t b) {
               return b == kUnknown;
           });
}

size_t TransferSizeCache::KeyHash::operator()(const Key &key) const
{
    // Multiplying by an odd 64-bit constant spreads the inode's bits before the XOR, so equal
    // inode numbers on different devices tend to hash apart.
    return std::hash<uint64_t>()(key.inode * 0x9e3779b97f4a7c15ULL ^ key.device);
}

size_t TransferSizeCache::PathHash::operator()(std::string_view path) const
{
    return std::hash<std::string_view>()(path);
}

std::optional<TransferSizes> TransferSizeCache::lookupLocked(std::string_view path, int64_t length,
                                                             int64_t modifiedSeconds) const
{
    // PathHash is transparent and the map compares with equal_to<>, so this lookup by string_view
    // builds no std::string.
    const auto entry = m_paths.find(path);
    if (entry == m_paths.end())
        return std::nullopt;
    const PathEntry &p = entry->second;
    if (p.unreadable) {
        // If a stat found the file and it has changed since, nullopt sends the path back to the
        // workers. A path that was not found keeps being answered from its note.
        if (p.found && (p.length != length || p.modifiedSeconds != modifiedSeconds))
            return std::nullopt; // changed since: worth another try
        TransferSizes sizes;
        sizes.unconfirmed = p.unconfirmed;
        sizes.length = length;
        sizes.modifiedSeconds = modifiedSeconds;
        if (p.folder) {
            // A folder costs 0 in every slot and counts as complete.
            sizes.bytes.fill(0);
            sizes.folder = true;
        } else {
            // An unreadable file knows only its raw length; complete() is still true through
            // `unreadable`.
            sizes.bytes[size_t(EncodingIndex(ContentEncoding::Raw))] = length;
            sizes.unreadable = true;
        }
        return sizes;
    }
    if (!p.record)
        return std::nullopt;
    TransferSizes sizes = p.record->sizes;
    // The figures belong to another state of the file than the one the window saw, so they are not
    // shown.
    if (sizes.length != length || sizes.modifiedSeconds != modifiedSeconds)
        return std::nullopt;
    // The unconfirmed flag is per path, while the record may be shared by hard links, so it is
    // copied onto the figures here.
    sizes.unconfirmed = p.unconfirmed;
    return sizes;
}

std::optional<TransferSizes> TransferSizeCache::lookup(std::string_view path, int64_t length,
                                                       int64_t modifiedSeconds) const
{
    const std::shared_lock lock(m_lock);
    return lookupLocked(path, length, modifiedSeconds);
}

void TransferSizeCache::lookup(std::span<const Query> queries,
                               std::vector<std::optional<TransferSizes>> &results) const
{
    results.resize(queries.size());
    const std::shared_lock lock(m_lock);
    for (size_t i = 0; i < queries.size(); ++i)
        results[i] = lookupLocked(queries[i].path, queries[i].length, queries[i].modifiedSeconds);
}

std::optional<TransferSizes> TransferSizeCache::latest(std::string_view path) const
{
    const std::shared_lock lock(m_lock);
    const auto entry = m_paths.find(path);
    if (entry == m_paths.end())
        return std::nullopt;
    const PathEntry &p = entry->second;
    if (p.unreadable)
        return lookupLocked(path, p.length, p.modifiedSeconds);
    if (!p.record)
        return std::nullopt;
    // No state check is made here: these may be figures of an older state of the file.
    return p.record->sizes;
}

TransferSizeCache::Known TransferSizeCache::known(const FileIdentity &identity) const
{
    const std::shared_lock lock(m_lock);
    Known result;
    const auto record = m_records.find(Key{identity.device, identity.inode});
    // A matching key alone is not enough, because a reused inode with another identity gets fresh
    // figures that are only raw and not judged.
    if (record != m_records.end() && record->second.identity == identity) {
        result.sizes = record->second.sizes;
        result.judged = record->second.judged;
    } else {
        result.sizes.length = identity.length;
        result.sizes.modifiedSeconds = identity.modifiedSeconds();
        result.sizes.bytes[size_t(EncodingIndex(ContentEncoding::Raw))] = identity.length;
    }
    return result;
}

TransferSizeCache::Record &TransferSizeCache::recordFor(std::string_view path, const FileIdentity &identity)
{
    const Key key{identity.device, identity.inode};
    Record &record = m_records[key];
    // When the identity differs, everything is reset: the compressed slots go back to kUnknown,
    // judged and the flags are cleared, and raw is the new length.
    if (!(record.identity == identity)) {
        record = Record();
        record.identity = identity;
        record.sizes.length = identity.length;
        record.sizes.modifiedSeconds = identity.modifiedSeconds();
        record.sizes.bytes[size_t(EncodingIndex(ContentEncoding::Raw))] = identity.length;
    }
    auto entry = m_paths.find(path);
    if (entry == m_paths.end())
        entry = m_paths.emplace(std::string(path), PathEntry()).first;
    // Assigning a fresh PathEntry drops any unreadable note and the unconfirmed flag, so a write
    // confirms the path. The pointer stays valid because map nodes do not move, and clear()
    // empties both maps together.
    entry->second = PathEntry{&record};
    return record;
}

void TransferSizeCache::storeKind(std::string_view path, const FileIdentity &identity, ContentKind kind)
{
    const std::unique_lock lock(m_lock);
    Record &record = recordFor(path, identity);
    record.judged = true;
    record.sizes.kind = kind;
    // Sent as it is: every encoding costs the raw length; so does an empty file.
    if (!ServerCompresses(kind) || identity.length == 0)
        record.sizes.bytes.fill(identity.length);
}

void TransferSizeCache::store(std::string_view path, const FileIdentity &identity, Compression compression,
                              const CompressedLength &compressed)
{
    const int slot = CompressionSlot(compression);
    // A compression without a slot is ignored.
    if (slot < 0)
        return;
    const std::unique_lock lock(m_lock);
    Record &record = recordFor(path, identity);
    // A figure never exceeds the raw length: a 1000-byte file that gzips to 1020 bytes is noted as
    // 1000.
    record.sizes.bytes[size_t(slot)] = std::min(compressed.bytes, identity.length);
    // The estimated flag is sticky: one sampled slot marks the whole record until a new identity
    // resets it.
    record.sizes.estimated = record.sizes.estimated || compressed.estimated;
}

void TransferSizeCache::storeUnreadable(std::string_view path, const FileFacts &facts)
{
    const std::unique_lock lock(m_lock);
    auto entry = m_paths.find(path);
    if (entry == m_paths.end())
        entry = m_paths.emplace(std::string(path), PathEntry()).first;
    PathEntry &p = entry->second;
    // The record pointer is dropped, but the record itself stays in m_records for other names and
    // for later reuse.
    p = PathEntry();
    p.unreadable = true;
    p.found = facts.found;
    // Only a path that a stat found can be noted as a folder.
    p.folder = facts.found && facts.isFolder;
    p.length = facts.length;
    p.modifiedSeconds = facts.modified;
}

void TransferSizeCache::storeUnsettled(std::string_view path, const FileIdentity &identity)
{
    const std::unique_lock lock(m_lock);
    Record &record = recordFor(path, identity);
    record.judged = true;
    record.sizes.bytes.fill(identity.length);
    record.sizes.unsettled = true;
}

void TransferSizeCache::unconfirmAll()
{
    const std::unique_lock lock(m_lock);
    // Only path entries are flagged; the records' figures stay as they are.
    for (auto &entry : m_paths)
        entry.second.unconfirmed = true;
}

void TransferSizeCache::clear()
{
    const std::unique_lock lock(m_lock);
    m_records.clear();
    m_paths.clear();
}

size_t TransferSizeCache::files() const
{
    const std::shared_lock lock(m_lock);
    // Paths are counted, not records, so hard links count once per name.
    return m_paths.size();
}
