#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

// Redraws a view of work that goes on in the background as the work goes
// on: a few times a second, and never more than a fifth of the time, however
// long the list (the next redraw waits four times as long as the last one
// took, 0.1 to 1 s); at once when the work runs out.
class PacedRefresh : public QObject
{
    Q_OBJECT

public:
    // `redraw` draws the view; each call through this one is timed.
    explicit PacedRefresh(std::function<void()> redraw, QObject *parent = nullptr);

    // Follows `work`'s signals progressed() (a redraw soon) and idle() (a
    // redraw now, then `afterIdle`, such as asking for what is still missing).
    template <typename Work> void follow(Work *work, std::function<void()> afterIdle = {})
    {
        connect(work, &Work::progressed, this, &PacedRefresh::soon);
        connect(work, &Work::idle, this, [this, afterIdle = std::move(afterIdle)]() {
            m_timer.stop();
            now();
            if (afterIdle)
                afterIdle();
        });
    }

    // Redraws now.
    void now();
    // Redraws at the pace, unless a redraw is due already.
    void soon();
    // Runs `drawn`, which draws the same view some other way, timed: the
    // pace follows what the view costs.
    void timed(const std::function<void()> &drawn);

private:
    std::function<void()> m_redraw;
    QTimer m_timer;
    qint64 m_lastMs = 0;
};
