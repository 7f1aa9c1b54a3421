#pragma once

#include <QObject>
#include <QThread>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/wire/compressedlength.h"
#include "model/wire/compressionlevel.h"
#include "model/wire/contentencoding.h"
#include "model/wire/transfersizecache.h"

// Works out the transfer sizes of queued files in the background, on
// worker threads of a low but fair priority (see
// LowerToBackgroundPriority: they go on while other processes run, only
// slower), and keeps them in a TransferSizeCache.
//
// Every queued file is compressed in each of the compressions asked (the
// three encodings at the highest level unless told otherwise); the
// encoding the user is looking at goes first for all queued files, then
// the others. No call waits for a compression: each takes the queue's lock
// for a moment at most. pause() holds the workers between two buffers
// (the window does so during its pass), stop() drops the queue and
// abandons the files in hand.
class TransferSizeQueue : public QObject
{
    Q_OBJECT

public:
    struct Progress {
        int done = 0;
        int total = 0;
        bool finished() const { return done >= total; }
    };

    // Background for work beside a window, Normal for a run the user
    // waits for alone (the report).
    enum class Priority { Background, Normal };

    explicit TransferSizeQueue(TransferSizeCache &cache, int workers = 2,
                               Priority priority = Priority::Background, QObject *parent = nullptr);
    ~TransferSizeQueue() override; // stops and waits for the workers

    // Stops for good and waits for the workers at most `graceMs`: true
    // when they ended. A worker inside one call of a compressor (a Brotli
    // block takes up to a second of processor time, more on a busy
    // machine) may not reach its next buffer in time; then the queue and
    // the cache it fills must outlive it (the caller leaves them to the
    // end of the process), and nothing more is stored or signalled.
    bool quit(int graceMs);

    // The encoding worked out first, for every file queued (now and later).
    void setFirstEncoding(ContentEncoding encoding);
    ContentEncoding firstEncoding() const;
    // When long files are estimated (set before queueing).
    void setSampleRule(const SampleRule &rule);
    // Called on a worker thread as it begins a file in an encoding (for
    // tests and the benchmark; set it while the queue is idle).
    void setTrace(std::function<void(const std::string &path, ContentEncoding encoding)> trace);
    // How many times a file (or a sample of it) went through a compressor.
    int64_t compressions() const { return m_compressions; }

    // Queues files by path (in the file system's spelling) for the given
    // compressions; a file still waiting or in hand for one is not queued
    // twice for it.
    void enqueue(const std::vector<std::string_view> &paths,
                 CompressionSet compressions = EncodingSet::compressions());

    // What the window calls for its selected rows each time it shows their
    // figures: queues the files whose figures the cache does not hold for
    // the facts given (the last pass's length and modification seconds)
    // and these encodings. Returns how many it queued.
    int enqueueMissing(std::span<const TransferSizeCache::Query> files,
                       CompressionSet compressions = EncodingSet::compressions());

    void pause();
    void resume();
    bool isPaused() const;
    // Drops what waits and abandons what is in hand (nothing of it is
    // kept); the queue takes new files afterwards.
    void stop();

    // Since the queue was last idle: files done and queued in one encoding
    // at the highest level (nothing for Raw, which needs no work) ...
    Progress progress(ContentEncoding encoding) const;
    // ... and (file, compression) pairs of all compressions together.
    Progress progress() const;
    // Nothing waits and nothing is in hand.
    bool isIdle() const;
    // Blocks until the queue is idle, calling `report` with the progress
    // of all encodings every `intervalMs` and at the end, on this thread.
    // Needs no event loop.
    void waitUntilIdle(const std::function<void(Progress)> &report = {}, int intervalMs = 100);

Q_SIGNALS:
    // Emitted from a worker thread, at most every 50 ms and when the
    // queue runs empty; receivers in other threads get it queued.
    void progressed();
    // The queue ran empty.
    void idle();

private:
    struct Unit {
        uint32_t file = 0;
        int slot = 0; // CompressionSlot
    };
    bool idleLocked() const;
    void work();
    bool takeUnit(std::unique_lock<std::mutex> &lock, Unit &unit);
    void measure(const std::string &path, Compression compression, uint64_t generation,
                 StreamCompressor &compressor);
    // Hard links: one (device, inode, encoding) is compressed by one worker
    // at a time; another waits for it and then finds its figure. False
    // when stopped meanwhile.
    bool claim(const FileIdentity &identity, int slot, uint64_t generation);
    void release(const FileIdentity &identity, int slot);
    // Between two buffers: waits while paused; false when the work in hand
    // was stopped.
    bool checkpoint(uint64_t generation);
    void signalProgress(bool nowIdle);

    TransferSizeCache &m_cache;
    std::vector<std::unique_ptr<QThread>> m_workers;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;  // workers: work, resume, stop, quit
    std::condition_variable m_idle;  // waitUntilIdle
    std::deque<std::string> m_files; // this round's files (stable addresses)
    struct FileUnits {
        CompressionSet queued;   // this round
        uint8_t outstanding = 0; // queued, not yet done
    };
    std::vector<FileUnits> m_units;                           // per file
    std::unordered_map<std::string_view, uint32_t> m_waiting; // path -> file, while units are outstanding
    std::array<std::deque<uint32_t>, kCompressionSlotCount> m_pending; // by CompressionSlot
    std::array<int, kCompressionSlotCount> m_total{};
    std::array<int, kCompressionSlotCount> m_done{};
    int m_inHand = 0;
    struct Claim {
        uint64_t device = 0;
        uint64_t inode = 0;
        int slot = 0;
        bool operator==(const Claim &) const = default;
    };
    std::vector<Claim> m_claims; // one per worker at most
    std::condition_variable m_released;
    ContentEncoding m_first = ContentEncoding::Brotli;
    SampleRule m_rule;
    std::function<void(const std::string &, ContentEncoding)> m_trace;
    bool m_quit = false;

    std::atomic<bool> m_paused{false};
    std::atomic<uint64_t> m_generation{0};
    std::atomic<int64_t> m_lastSignalMs{0};
    std::atomic<int64_t> m_compressions{0};
};

// For a run without a window (the report): works out the `compressions` of
// `paths` with `workers` threads of normal priority and returns what the cache then knows
// for each path, in order. `progress(done, total)` counts (file,
// encoding) pairs and is called on the calling thread.
std::vector<TransferSizes> WorkOutTransferSizes(const std::vector<std::string_view> &paths,
                                                TransferSizeCache &cache,
                                                CompressionSet compressions = EncodingSet::compressions(),
                                                int workers = 2,
                                                const std::function<void(int, int)> &progress = {});
