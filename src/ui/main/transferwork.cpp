#include "ui/main/transferwork.h"

#include "model/wire/transfersizequeue.h"

#include <algorithm>

namespace {

// What a worker that did not end in time still uses: kept to the end of
// the process, reachable, so that leak checkers do not count it.
struct Leftovers {
    std::vector<std::unique_ptr<TransferSizeQueue>> queues;
    std::vector<std::unique_ptr<TransferSizeCache>> caches;
};
Leftovers *const kLeftovers = new Leftovers; // never destroyed: its workers may still run

} // namespace

TransferWork::TransferWork()
    : m_cache(std::make_unique<TransferSizeCache>())
{}

TransferWork::~TransferWork()
{
    if (m_queue && !m_queue->quit(kQuitGraceMs)) {
        // A worker is inside a compressor call: it ends with the process.
        kLeftovers->queues.push_back(std::move(m_queue));
        kLeftovers->caches.push_back(std::move(m_cache));
    }
}

TransferSizeQueue &TransferWork::queue()
{
    if (!m_queue) {
        // Two workers: the machines this runs on have few cores, and the
        // window and its passes keep the rest. They run at a low but fair
        // priority: a user waits for their figures.
        m_queue = std::make_unique<TransferSizeQueue>(*m_cache, 2, TransferSizeQueue::Priority::Background);
        connect(m_queue.get(), &TransferSizeQueue::progressed, this, &TransferWork::progressed);
        connect(m_queue.get(), &TransferSizeQueue::idle, this, &TransferWork::idle);
    }
    return *m_queue;
}

TransferWork::PassPause TransferWork::pauseForPass()
{
    // The pass finds lengths and modification times; what they cannot
    // tell (a rewrite that kept both) the workers see when they look again.
    m_cache->unconfirmAll();
    return PassPause(m_queue && !m_queue->isPaused() ? m_queue.get() : nullptr);
}

TransferWork::PassPause::PassPause(TransferSizeQueue *queue)
    : m_queue(queue)
{
    if (m_queue)
        m_queue->pause();
}

TransferWork::PassPause::~PassPause()
{
    if (m_queue)
        m_queue->resume();
}

bool TransferWork::isIdle() const
{
    return !m_queue || m_queue->isIdle();
}

void TransferWork::stop()
{
    m_stopped = true;
    if (m_queue)
        m_queue->stop();
    Q_EMIT progressed();
}

void TransferWork::allowWork()
{
    m_stopped = false;
}

void TransferWork::addWaiter(QObject *window)
{
    if (!window || std::find(m_waiters.begin(), m_waiters.end(), window) != m_waiters.end())
        return;
    m_waiters.push_back(window);
    connect(window, &QObject::destroyed, this, &TransferWork::waiterGone);
}

void TransferWork::waiterGone(QObject *window)
{
    const auto found = std::find(m_waiters.begin(), m_waiters.end(), window);
    if (found == m_waiters.end())
        return;
    m_waiters.erase(found);
    // Nobody waits for the figures: the workers drop what they have.
    if (m_waiters.empty() && m_queue)
        m_queue->stop();
}
