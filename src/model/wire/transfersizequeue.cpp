/*
 * Runs a pool of worker threads that work out each queued file's length in each requested
 * compression slot, one unit per file and slot. enqueue stores each path once in m_files and
 * appends its index to one pending deque per slot. Workers take units under m_mutex, measure
 * outside it, and count a unit only if the generation is unchanged. stop and quit bump
 * m_generation, so any unit in hand is dropped at its next checkpoint. Claims per device, inode
 * and slot keep two names of one file from compressing the same slot at once. Every result goes
 * into the shared TransferSizeCache, where callers read it.
 */
#include "model/wire/transfersizequeue.h"

#include <algorithm>
#include <chrono>

#include <QDeadlineTimer>

#include "model/files/filesystem.h"
#include "model/wire/contentkind.h"
#include "model/wire/workerpriority.h"

namespace {

// Progress is signalled at most once per 50 ms, except when the queue turns idle.
constexpr int64_t kSignalIntervalMs = 50;

int64_t nowMs()
{
    // The steady clock is used so that changes to the wall clock cannot stall or burst the
    // throttle.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

size_t staticSlot(ContentEncoding encoding)
{
    // The highest-level encodings come first among the slots, so an encoding's index is also its
    // slot.
    return size_t(EncodingIndex(encoding));
}

} // namespace

TransferSizeQueue::TransferSizeQueue(TransferSizeCache &cache, int workers, Priority priority,
                                     QObject *parent)
    : QObject(parent)
    , m_cache(cache)
{
    const bool background = priority == Priority::Background;
    // At least one worker is started, even when `workers` is 0 or negative.
    for (int i = 0; i < std::max(1, workers); ++i) {
        // The threads capture `this`, so the destructor must join them, through quit(-1), before
        // any member goes.
        m_workers.emplace_back(QThread::create([this, background] {
            // Not the idle class: on a busy machine that gives nothing.
            if (background)
                LowerToBackgroundPriority();
            work();
        }));
        m_workers.back()->setObjectName(QStringLiteral("Übertragung %1").arg(i + 1));
        m_workers.back()->start();
    }
}

TransferSizeQueue::~TransferSizeQueue()
{
    // A negative grace waits without limit for every worker to end.
    quit(-1);
}

bool TransferSizeQueue::quit(int graceMs)
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
        ++m_generation;
        // Pending units are dropped, and the generation bump makes units in hand stop at their
        // next checkpoint.
        for (std::deque<uint32_t> &pending : m_pending)
            pending.clear();
    }
    // Workers may be blocked in takeUnit or checkpoint on m_wake, or in claim on m_released, so
    // both are woken.
    m_wake.notify_all();
    m_released.notify_all();
    // All the waits share one deadline, so graceMs bounds the whole shutdown, not each thread.
    const QDeadlineTimer deadline = graceMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                : QDeadlineTimer(std::chrono::milliseconds(graceMs));
    bool ended = true;
    for (const std::unique_ptr<QThread> &worker : m_workers)
        ended = worker->wait(deadline) && ended;
    return ended;
}

void TransferSizeQueue::setFirstEncoding(ContentEncoding encoding)
{
    const std::lock_guard lock(m_mutex);
    m_first = encoding;
}

ContentEncoding TransferSizeQueue::firstEncoding() const
{
    const std::lock_guard lock(m_mutex);
    return m_first;
}

void TransferSizeQueue::setSampleRule(const SampleRule &rule)
{
    const std::lock_guard lock(m_mutex);
    m_rule = rule;
}

void TransferSizeQueue::setTrace(std::function<void(const std::string &, ContentEncoding)> trace)
{
    const std::lock_guard lock(m_mutex);
    m_trace = std::move(trace);
}

void TransferSizeQueue::enqueue(const std::vector<std::string_view> &paths, CompressionSet compressions)
{
    bool added = false;
    {
        const std::lock_guard lock(m_mutex);
        // m_files and m_units may be cleared only when idle, because then no pending or in-hand
        // unit still holds an index into them.
        if (idleLocked()) {
            // A new round: its progress counts from zero.
            m_files.clear();
            m_units.clear();
            m_waiting.clear();
            m_total.fill(0);
            m_done.fill(0);
        }
        for (std::string_view path : paths) {
            if (path.empty())
                continue;
            // A path that is still waiting reuses its index, so queueing it again adds only slots
            // that are not yet queued.
            auto waiting = m_waiting.find(path);
            if (waiting == m_waiting.end()) {
                const auto file = uint32_t(m_files.size());
                const std::string &stored = m_files.emplace_back(path);
                m_units.emplace_back();
                waiting = m_waiting.emplace(std::string_view(stored), file).first;
            }
            const uint32_t file = waiting->second;
            FileUnits &units = m_units[file];
            // Slot 0, raw, is never queued because raw is always known.
            for (int s = 1; s < kCompressionSlotCount; ++s) {
                if (!compressions.containsSlot(s) || units.queued.containsSlot(s))
                    continue;
                units.queued.add(SlotCompression(s));
                // outstanding counts the file's units that are not done; at 0 the file leaves
                // m_waiting.
                ++units.outstanding;
                m_pending[size_t(s)].push_back(file);
                ++m_total[size_t(s)];
                added = true;
            }
        }
    }
    if (added)
        m_wake.notify_all();
}

int TransferSizeQueue::enqueueMissing(std::span<const TransferSizeCache::Query> files,
                                      CompressionSet compressions)
{
    std::vector<std::optional<TransferSizes>> known;
    // All the files are looked up in one batch under one shared lock of the cache.
    m_cache.lookup(files, known);
    std::vector<std::string_view> missing;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::optional<TransferSizes> &sizes = known[i];
        // Unconfirmed figures are queued again even when every slot is known. An unreadable file
        // counts as complete once it is confirmed.
        bool complete = sizes && !sizes->unconfirmed;
        for (int s = 1; complete && !sizes->unreadable && s < kCompressionSlotCount; ++s)
            complete = !compressions.containsSlot(s) || sizes->bytes[size_t(s)] != TransferSizes::kUnknown;
        if (!complete)
            missing.push_back(files[i].path);
    }
    if (!missing.empty())
        enqueue(missing, compressions);
    return int(missing.size());
}

void TransferSizeQueue::pause()
{
    // Pausing needs no wake-up: workers see the flag at their next takeUnit or checkpoint.
    m_paused = true;
}

void TransferSizeQueue::resume()
{
    {
        const std::lock_guard lock(m_mutex);
        // The flag is cleared under the mutex so that a worker between its predicate check and its
        // wait cannot miss the notify.
        m_paused = false;
    }
    m_wake.notify_all();
}

bool TransferSizeQueue::isPaused() const
{
    return m_paused;
}

void TransferSizeQueue::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        // m_files and m_units are kept because workers in hand still index them. Their results are
        // dropped when they see the new generation.
        ++m_generation;
        for (std::deque<uint32_t> &pending : m_pending)
            pending.clear();
        m_waiting.clear();
        m_total.fill(0);
        m_done.fill(0);
    }
    m_wake.notify_all();
    // waitUntilIdle wakes, but units still in hand keep idleLocked false until they return.
    m_idle.notify_all();
    signalProgress(false);
}

TransferSizeQueue::Progress TransferSizeQueue::progress(ContentEncoding encoding) const
{
    const std::lock_guard lock(m_mutex);
    // This counts only the encoding's highest-level slot, not its on-the-fly levels.
    return Progress{m_done[staticSlot(encoding)], m_total[staticSlot(encoding)]};
}

TransferSizeQueue::Progress TransferSizeQueue::progress() const
{
    const std::lock_guard lock(m_mutex);
    Progress p;
    for (size_t s = 0; s < m_total.size(); ++s) {
        p.done += m_done[s];
        p.total += m_total[s];
    }
    return p;
}

bool TransferSizeQueue::idleLocked() const
{
    return m_inHand == 0
           && std::all_of(m_pending.begin(), m_pending.end(),
                          [](const std::deque<uint32_t> &p) { return p.empty(); });
}

bool TransferSizeQueue::isIdle() const
{
    const std::lock_guard lock(m_mutex);
    return idleLocked();
}

void TransferSizeQueue::waitUntilIdle(const std::function<void(Progress)> &report, int intervalMs)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // The wait times out after intervalMs so that progress is reported even while nothing
        // finishes.
        const bool done
            = m_idle.wait_for(lock, std::chrono::milliseconds(intervalMs), [this] { return idleLocked(); });
        if (report) {
            // progress() locks m_mutex itself, so the lock must be released first or this thread
            // would deadlock.
            lock.unlock();
            report(progress());
            lock.lock();
        }
        // Idleness is checked again after relocking, because work may have been queued during the
        // report.
        if (done && idleLocked())
            return;
    }
}

bool TransferSizeQueue::takeUnit(std::unique_lock<std::mutex> &lock, Unit &unit)
{
    m_wake.wait(lock, [this] {
        return m_quit
               || (!m_paused
                   && std::any_of(m_pending.begin(), m_pending.end(),
                                  [](const std::deque<uint32_t> &p) { return !p.empty(); }));
    });
    // Quitting wins over pending work.
    if (m_quit)
        return false;
    // The first encoding at each of its levels, then the rest in slot order.
    std::array<int, kCompressionSlotCount> order{};
    size_t n = 0;
    // For example, with m_first gzip, every gzip slot (the highest level and each on-the-fly
    // level) comes before any Brotli or zstd slot.
    for (int s = 1; s < kCompressionSlotCount; ++s) {
        if (SlotCompression(s).encoding == m_first)
            order[n++] = s;
    }
    for (int s = 1; s < kCompressionSlotCount; ++s) {
        if (SlotCompression(s).encoding != m_first)
            order[n++] = s;
    }
    for (size_t i = 0; i < n; ++i) {
        std::deque<uint32_t> &pending = m_pending[size_t(order[i])];
        if (!pending.empty()) {
            unit.file = pending.front();
            unit.slot = order[i];
            pending.pop_front();
            return true;
        }
    }
    return false;
}

void TransferSizeQueue::work()
{
    // Each worker keeps one compressor and reuses it for every unit.
    StreamCompressor compressor;
    std::unique_lock lock(m_mutex);
    for (;;) {
        Unit unit;
        // Returning false without quit sends the worker back to wait.
        if (!takeUnit(lock, unit)) {
            if (m_quit)
                return;
            continue;
        }
        // m_inHand keeps the queue non-idle while the unit is measured unlocked.
        ++m_inHand;
        const std::string path = m_files[unit.file];
        const uint64_t generation = m_generation;
        // The path, generation and trace are copied under the lock; a setTrace call meanwhile does
        // not touch this copy.
        const auto trace = m_trace;
        lock.unlock();

        const Compression compression = SlotCompression(unit.slot);
        if (trace)
            trace(path, compression.encoding);
        measure(path, compression, generation, compressor);

        lock.lock();
        --m_inHand;
        // A unit finished after a stop is not counted, so the counters that stop reset stay
        // consistent.
        if (generation == m_generation) {
            ++m_done[size_t(unit.slot)];
            if (--m_units[unit.file].outstanding == 0)
                m_waiting.erase(std::string_view(m_files[unit.file]));
        }
        const bool nowIdle = idleLocked();
        // After quit, nothing is signalled from a queue that is being destroyed.
        if (m_quit)
            return; // nothing more is signalled
        lock.unlock();
        if (nowIdle)
            m_idle.notify_all();
        signalProgress(nowIdle);
        lock.lock();
    }
}

bool TransferSizeQueue::checkpoint(uint64_t generation)
{
    // Fast path: while the queue is running and in the same generation, no lock is taken.
    if (!m_paused && m_generation == generation)
        return true;
    std::unique_lock lock(m_mutex);
    // Waits while paused; it returns false on quit or a new generation, so the caller abandons the
    // unit.
    m_wake.wait(lock, [&] { return !m_paused || m_quit || m_generation != generation; });
    return !m_quit && m_generation == generation;
}

bool TransferSizeQueue::claim(const FileIdentity &identity, int slot, uint64_t generation)
{
    // Hard links share device and inode, so two names of one file in the same slot are serialised.
    // The second then finds the figure through known().
    const Claim mine{identity.device, identity.inode, slot};
    std::unique_lock lock(m_mutex);
    m_released.wait(lock, [&] {
        return m_quit || m_generation != generation
               || std::find(m_claims.begin(), m_claims.end(), mine) == m_claims.end();
    });
    // Quitting or stopping while waiting for the claim abandons the unit.
    if (m_quit || m_generation != generation)
        return false;
    m_claims.push_back(mine);
    return true;
}

void TransferSizeQueue::release(const FileIdentity &identity, int slot)
{
    {
        const std::lock_guard lock(m_mutex);
        const auto found
            = std::find(m_claims.begin(), m_claims.end(), Claim{identity.device, identity.inode, slot});
        if (found != m_claims.end())
            m_claims.erase(found);
    }
    m_released.notify_all();
}

void TransferSizeQueue::measure(const std::string &path, Compression compression, uint64_t generation,
                                StreamCompressor &compressor)
{
    const int slot = CompressionSlot(compression);
    SampleRule rule;
    {
        const std::lock_guard lock(m_mutex);
        // The rule is copied once, so a change during the measurement applies only to later units.
        rule = m_rule;
    }
    // The compressor calls this check and stops once it returns false.
    const StreamCompressor::Checkpoint check = [this, generation] { return checkpoint(generation); };
    // A file that changes while it is read is read again, a few times.
    constexpr int kAttempts = 3;
    FileIdentity last;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const ReadOnlyFile file(path);
        if (!file.isOpen()) {
            // The stat facts let the cache note a folder or a missing path.
            m_cache.storeUnreadable(path, StatPath(path));
            return;
        }
        const FileIdentity &identity = file.identity();
        last = identity;
        // Another name of this file may be in hand in this compression: its
        // figure is then this one's.
        if (!claim(identity, slot, generation))
            return;
        struct Release {
            TransferSizeQueue *queue;
            const FileIdentity &identity;
            int slot;
            // claimed is declared after `file`, so it is destroyed first and releases the claim on
            // every return and at the end of each attempt, while the identity is still valid.
            ~Release() { queue->release(identity, slot); }
        } const claimed{this, identity, slot};
        const TransferSizeCache::Known known = m_cache.known(identity);
        // Both the figure and the judged kind are needed; otherwise the file is read.
        if (known.sizes.has(compression) && known.judged) {
            // Figures of this very state (perhaps under another name): the
            // path only needs to point at them.
            m_cache.storeKind(path, identity, known.sizes.kind);
            return;
        }
        ContentKind kind = known.sizes.kind;
        if (!known.judged) {
            std::array<char, kContentHeadBytes> head{};
            // A short file returns fewer bytes than the buffer holds; the kind is judged on what
            // was read.
            const int64_t got = file.readAt(0, head.data(), head.size());
            // A negative count is a read failure.
            if (got < 0) {
                m_cache.storeUnreadable(path, StatPath(path));
                return;
            }
            kind = ServedContentKind(path, std::string_view(head.data(), size_t(got)));
            m_cache.storeKind(path, identity, kind);
        }
        // These cases need no compression, because every slot is already the raw length.
        if (!ServerCompresses(kind) || identity.length == 0)
            return; // storeKind filled in the raw length
        ++m_compressions;
        const std::optional<CompressedLength> result
            = compressor.measure(file, identity.length, compression, check, rule);
        // After a stop or quit during compression, the result is dropped.
        if (!checkpoint(generation))
            return; // stopped: nothing of it is kept
        // The file changed while it was read: the claim is released and the next attempt opens it
        // again.
        if (!(file.currentIdentity() == identity))
            continue;
        if (!result) {
            m_cache.storeUnreadable(path, StatPath(path));
            return;
        }
        m_cache.store(path, identity, compression, *result);
        return;
    }
    // It changed under every reading: its raw length is all that can be
    // said, and the figure says that it is not exact.
    m_cache.storeUnsettled(path, last);
}

void TransferSizeQueue::signalProgress(bool nowIdle)
{
    const int64_t now = nowMs();
    int64_t last = m_lastSignalMs;
    // Idle always emits. Otherwise, only the worker whose compare-and-swap moves the timestamp
    // emits: with the last signal at 1000 ms, 1030 ms is skipped and 1060 ms emits.
    if (nowIdle || (now - last >= kSignalIntervalMs && m_lastSignalMs.compare_exchange_strong(last, now))) {
        // An idle emission restarts the interval, even if another worker signalled just before.
        if (nowIdle)
            m_lastSignalMs = now;
        Q_EMIT progressed();
        if (nowIdle)
            Q_EMIT idle();
    }
}

std::vector<TransferSizes> WorkOutTransferSizes(const std::vector<std::string_view> &paths,
                                                TransferSizeCache &cache, CompressionSet compressions,
                                                int workers, const std::function<void(int, int)> &progress)
{
    // The queue is local, so its destructor joins the workers before the results are read.
    TransferSizeQueue queue(cache, workers, TransferSizeQueue::Priority::Normal);
    queue.enqueue(paths, compressions);
    queue.waitUntilIdle([&progress](TransferSizeQueue::Progress p) {
        if (progress)
            progress(p.done, p.total);
    });
    std::vector<TransferSizes> results;
    results.reserve(paths.size());
    for (std::string_view path : paths) {
        // latest returns whatever the workers left, even figures of a changed state of the file.
        const std::optional<TransferSizes> sizes = cache.latest(path);
        if (sizes) {
            results.push_back(*sizes);
        } else {
            // A path with no entry at all comes back unreadable with length 0.
            TransferSizes none;
            none.unreadable = true;
            results.push_back(none);
        }
    }
    return results;
}
