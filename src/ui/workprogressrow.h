#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The row under a window's figures while workers still compute some of
// them: how far they are in words and as a bar, and a button that stops
// the work or lets it go on. Hidden once the work is done.
class WorkProgressRow : public QWidget
{
    Q_OBJECT

public:
    explicit WorkProgressRow(QWidget *parent);

    QLabel *label() const { return m_text; }
    QProgressBar *bar() const { return m_bar; }
    QPushButton *stopButton() const { return m_stop; }
    // What the button offers: true when it says "Fortsetzen".
    bool stopped() const { return m_stopped; }

    // `done` of `total` files, in words `text`; the button offers to go on
    // when the work `stopped`.
    void showWork(const QString &text, int done, int total, bool stopped);
    // The work is done: the row goes, and the focus, if the button had it,
    // moves to `next` first so that it does not fall out of the window.
    void hideWork(QWidget *next);

private:
    QLabel *m_text = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_stop = nullptr;
    bool m_stopped = false;
};
