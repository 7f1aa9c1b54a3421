#include "ui/main/transferwork.h"

#include "model/wire/transfersizequeue.h"

TransferWork::TransferWork() = default;

TransferWork::~TransferWork() = default;

TransferSizeQueue &TransferWork::queue()
{
    if (!m_queue) {
        // Two workers: the machines this runs on have few cores, and the
        // window and its passes keep the rest. They take the idle class.
        m_queue = std::make_unique<TransferSizeQueue>(m_cache, 2, TransferSizeQueue::Priority::Idle);
        connect(m_queue.get(), &TransferSizeQueue::progressed, this, &TransferWork::progressed);
        connect(m_queue.get(), &TransferSizeQueue::idle, this, &TransferWork::idle);
    }
    return *m_queue;
}

TransferWork::PassPause TransferWork::pauseForPass()
{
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
