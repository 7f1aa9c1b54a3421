/*
 * Times each redraw and uses that time to space the next one, through one single-shot timer.
 */
#include "ui/pacedrefresh.h"

#include <QElapsedTimer>

#include <algorithm>

PacedRefresh::PacedRefresh(std::function<void()> redraw, QObject *parent)
    : QObject(parent)
    , m_redraw(std::move(redraw))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PacedRefresh::now);
}

void PacedRefresh::now()
{
    timed(m_redraw);
}

void PacedRefresh::soon()
{
    if (m_timer.isActive())
        return;
    // A 50 ms redraw waits 200 ms; a 10 ms one waits 100 ms; a 400 ms one is capped at 1000 ms.
    m_timer.start(int(std::clamp<qint64>(4 * m_lastMs, 100, 1000)));
}

void PacedRefresh::timed(const std::function<void()> &drawn)
{
    QElapsedTimer clock;
    clock.start();
    drawn();
    m_lastMs = clock.elapsed();
}
