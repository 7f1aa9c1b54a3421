#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/files/filesystem.h"
#include "model/wire/compressedlength.h"
#include "model/wire/compressionlevel.h"
#include "model/wire/contentencoding.h"
#include "model/wire/contentkind.h"

// What a file costs over the wire in each encoding, as far as it is known.
struct TransferSizes {
    static constexpr int64_t kUnknown = -1;

    int64_t length = 0;          // the raw length the figures belong to
    int64_t modifiedSeconds = 0; // and the file's modification time
    // Bytes sent per compression (indexed by CompressionSlot: the encodings
    // at the highest level, then the levels of servers that compress on the
    // fly): the compressed length where compressing saves something, else
    // the raw length; kUnknown while not worked out. Raw is always known.
    // The five levels on the fly add 40 bytes to every file's figures.
    std::array<int64_t, kCompressionSlotCount> bytes{0,        kUnknown, kUnknown, kUnknown, kUnknown,
                                                     kUnknown, kUnknown, kUnknown, kUnknown};
    ContentKind kind = ContentKind::Binary;
    bool estimated = false;  // the compressed figures come from samples (show "≈")
    bool unreadable = false; // the file could not be read: nothing more will be known
    bool folder = false;     // a folder: no request, nothing sent (every figure 0)
    // The file changed under every reading: its figures are the raw length,
    // an upper bound, and not exact.
    bool unsettled = false;
    // From before the window's last pass: shown, but worth a look by a
    // worker (a rewrite may have kept the length and the modification time).
    bool unconfirmed = false;

    bool has(ContentEncoding encoding) const { return bytes[size_t(EncodingIndex(encoding))] != kUnknown; }
    int64_t of(ContentEncoding encoding) const { return bytes[size_t(EncodingIndex(encoding))]; }
    bool has(Compression compression) const { return of(compression) != kUnknown; }
    int64_t of(Compression compression) const
    {
        const int slot = CompressionSlot(compression);
        return slot < 0 ? kUnknown : bytes[size_t(slot)];
    }
    // Every encoding at the highest level is known (or never will be).
    bool complete() const;
};

// The figures worked out so far, kept per file by device and inode, and
// valid while the file keeps its identity (length, modification and change
// times, see FileIdentity): an unchanged file is never compressed twice, a
// changed one is compressed again. Hard links share their figures.
//
// The window asks by path and the facts its last pass found (length,
// modification seconds), answered from memory without a system call; the
// workers, which open the file anyway, ask by its full identity. A file
// changed within the same second to the same length, or rewritten with its
// old modification time, still shows its old figures until a worker has
// looked at it again: each pass of the window marks every figure
// unconfirmed (unconfirmAll), and the workers look at each file again.
//
// Safe to use from several threads: readers share a lock, writers hold it
// briefly.
class TransferSizeCache
{
public:
    struct Query {
        std::string_view path;
        int64_t length = 0;
        int64_t modifiedSeconds = 0;
    };

    // What is known for the file at `path` in the state the window saw;
    // empty when nothing is (not yet worked out, or the file changed since).
    std::optional<TransferSizes> lookup(std::string_view path, int64_t length, int64_t modifiedSeconds) const;
    // The same for many files under one lock; `results` gets one entry a query.
    void lookup(std::span<const Query> queries, std::vector<std::optional<TransferSizes>> &results) const;
    // The last figures for `path`, whatever state of the file they belong to.
    std::optional<TransferSizes> latest(std::string_view path) const;

    // For the workers. What is known for this state of the file, and
    // whether its kind was judged yet.
    struct Known {
        TransferSizes sizes;
        bool judged = false;
    };
    Known known(const FileIdentity &identity) const;
    // Notes the file's kind; a kind that is not compressed fills in every
    // encoding with the raw length.
    void storeKind(std::string_view path, const FileIdentity &identity, ContentKind kind);
    // Notes one encoding's figure: the compressed length, or the raw one
    // where compressing saves nothing.
    void store(std::string_view path, const FileIdentity &identity, Compression compression,
               const CompressedLength &compressed);
    void store(std::string_view path, const FileIdentity &identity, ContentEncoding encoding,
               const CompressedLength &compressed)
    {
        store(path, identity, Compression{encoding, 0}, compressed);
    }
    // Notes that `path` could not be opened as a file; `facts` is what a
    // stat found (not found: the note holds whatever the window saw). A
    // folder is noted as one: the list shows folders as rows, and a page
    // requests none of them.
    void storeUnreadable(std::string_view path, const FileFacts &facts);
    // Notes that the file changed under every reading: every encoding
    // counts its raw length, marked as unsettled.
    void storeUnsettled(std::string_view path, const FileIdentity &identity);
    // A new pass of the window: every path's figures stay but want a look.
    void unconfirmAll();

    void clear();
    size_t files() const;

private:
    struct Key {
        uint64_t device = 0;
        uint64_t inode = 0;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key &key) const;
    };
    struct Record {
        FileIdentity identity;
        TransferSizes sizes;
        bool judged = false;
    };
    struct PathHash {
        using is_transparent = void;
        size_t operator()(std::string_view path) const;
    };
    struct PathEntry {
        // The file's record: map nodes keep their place when the map grows,
        // so a lookup needs no second search.
        const Record *record = nullptr;
        bool unreadable = false;
        bool found = false;  // for an unreadable path: a stat found it
        bool folder = false; // for an unreadable path: it is a folder
        bool unconfirmed = false;
        int64_t length = 0;
        int64_t modifiedSeconds = 0;
    };

    // Under the write lock: the record for this identity, emptied if it
    // held another state of the file; and the path pointed at it.
    Record &recordFor(std::string_view path, const FileIdentity &identity);
    std::optional<TransferSizes> lookupLocked(std::string_view path, int64_t length,
                                              int64_t modifiedSeconds) const;

    mutable std::shared_mutex m_lock;
    std::unordered_map<Key, Record, KeyHash> m_records;
    std::unordered_map<std::string, PathEntry, PathHash, std::equal_to<>> m_paths;
};
