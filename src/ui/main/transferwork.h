#pragma once

#include <QObject>
#include <memory>
#include <vector>

#include "model/wire/transfersizecache.h"

class TransferSizeQueue;

// The transfer sizes of the main window's files: one cache for the
// window's life and the background workers that fill it, owned by the
// main window and handed to the comparison and the transfer dialog. The
// workers are started when a compressed size is first wanted, so a window
// that never asks for one runs as it always did.
class TransferWork : public QObject
{
    Q_OBJECT

public:
    TransferWork();
    // Stops the workers and waits for them at most kQuitGraceMs: quitting
    // never waits for a compression. One that does not reach its next
    // buffer in time is left to end with the process, with what it uses.
    ~TransferWork() override;
    static constexpr int kQuitGraceMs = 50;
    TransferWork(const TransferWork &) = delete;
    TransferWork &operator=(const TransferWork &) = delete;

    TransferSizeCache &cache() { return *m_cache; }
    // Starts the workers on first use.
    TransferSizeQueue &queue();
    bool started() const { return m_queue != nullptr; }
    // Nothing waits and nothing is in hand (also before the start).
    bool isIdle() const;

    // The user stopped the work (in the comparison or the transfer
    // dialog): nothing is queued until the user continues it.
    bool stopped() const { return m_stopped; }
    void stop();
    // Takes work again; whoever continues queues what it misses.
    void allowWork();

    // A window that shows the figures (the comparison, the transfer
    // dialog) waits for them until it is destroyed. When the last one
    // goes, the work is dropped, as by stop() but not as the user's stop:
    // the next window that wants figures queues what it misses.
    void addWaiter(QObject *window);
    int waiters() const { return int(m_waiters.size()); }

    // Holds the workers while it lives, for the main window's pass: the
    // pass stats every file and must not share the disk and the processors
    // with them. Costs the pass nothing: the workers stop at their next
    // buffer.
    class [[nodiscard]] PassPause
    {
    public:
        ~PassPause();
        PassPause(const PassPause &) = delete;
        PassPause &operator=(const PassPause &) = delete;

    private:
        friend class TransferWork;
        explicit PassPause(TransferSizeQueue *queue);

        TransferSizeQueue *m_queue = nullptr; // the one it paused, if any
    };
    PassPause pauseForPass();

Q_SIGNALS:
    // Figures were added (at most every 50 ms), the workers ran out of
    // work, or the work was stopped.
    void progressed();
    void idle();

private:
    void waiterGone(QObject *window);

    // Both outlive the window when a worker does not end in time.
    std::unique_ptr<TransferSizeCache> m_cache;
    std::unique_ptr<TransferSizeQueue> m_queue;
    bool m_stopped = false;
    std::vector<QObject *> m_waiters;
};
