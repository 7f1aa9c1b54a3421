/*
 * Lays out a status label, a progress bar without text and a stop-or-continue button in one row
 * without margins, which starts hidden. showWork fills the row and shows it; hideWork hides it
 * after moving the focus off the button.
 */
#include "ui/workprogressrow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

WorkProgressRow::WorkProgressRow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ProgressRow"));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("ProgressText"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("SizeProgress"));
    m_bar->setAccessibleName(QStringLiteral("Fortschritt der komprimierten Größen"));
    m_bar->setTextVisible(false);
    m_stop = new QPushButton(QStringLiteral("&Anhalten"), this);
    m_stop->setObjectName(QStringLiteral("BtnStop"));
    // Not a default button, so Enter in the window neither stops nor resumes the work.
    m_stop->setAutoDefault(false);
    m_stop->setDefault(false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_text, 1);
    row->addWidget(m_bar);
    row->addWidget(m_stop);
    hide();
}

void WorkProgressRow::showWork(const QString &text, int done, int total, bool stopped)
{
    m_text->setText(text);
    // At least 1: a total of 0 gives the range 0 to 1, not the empty range 0 to 0, which
    // QProgressBar shows as a busy indicator.
    m_bar->setRange(0, std::max(1, total));
    m_bar->setValue(done);
    m_stopped = stopped;
    m_stop->setText(stopped ? QStringLiteral("&Fortsetzen") : QStringLiteral("&Anhalten"));
    m_stop->setToolTip(stopped ? QStringLiteral("Rechnet die fehlenden Größen weiter aus")
                               : QStringLiteral("Hält das Ausrechnen der Größen an"));
    setVisible(true);
}

void WorkProgressRow::hideWork(QWidget *next)
{
    if (isVisible() && m_stop->hasFocus() && next)
        next->setFocus();
    setVisible(false);
}
