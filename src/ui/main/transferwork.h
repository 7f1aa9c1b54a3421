#pragma once

#include <QObject>
#include <memory>

#include "model/wire/transfersizecache.h"

class TransferSizeQueue;

// The transfer sizes of the main window's files: one cache for the
// window's life and the background workers that fill it, shared by the
// comparison and the transfer dialog. The workers are started when a
// compressed size is first wanted, so a window that never asks for one
// runs as it always did.
class TransferWork : public QObject
{
    Q_OBJECT

public:
    // The main window's, made on first use.
    static TransferWork *of(QObject *window);
    // The main window's if there is one yet.
    static TransferWork *existing(QObject *window);

    ~TransferWork() override; // stops and waits for the workers

    TransferSizeCache &cache() { return m_cache; }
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

    // Holds the workers while the main window's pass runs: the pass stats
    // every file and must not share the disk and the processors with them.
    // Costs the pass nothing: the workers stop at their next buffer.
    class PassPause
    {
    public:
        explicit PassPause(QObject *window);
        ~PassPause();
        PassPause(const PassPause &) = delete;
        PassPause &operator=(const PassPause &) = delete;

    private:
        TransferSizeQueue *m_queue = nullptr;
    };

Q_SIGNALS:
    // Figures were added (at most every 50 ms), the workers ran out of
    // work, or the work was stopped.
    void progressed();
    void idle();

private:
    explicit TransferWork(QObject *window);

    TransferSizeCache m_cache;
    std::unique_ptr<TransferSizeQueue> m_queue;
    bool m_stopped = false;
};
