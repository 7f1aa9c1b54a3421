/*
 * A status bar with two sunken plain-text labels, placed by hand on every resize and every new
 * count text. The count panel comes first, as wide as its text but kept between its minimum width
 * and half the bar. The hint panel takes the rest after a 2-pixel gap.
 */
#include "ui/main/statuspanels.h"

#include <QLabel>

#include <algorithm>

StatusPanels::StatusPanels(QWidget *parent, int countMinWidth)
    : QStatusBar(parent)
    , m_countMinWidth(countMinWidth)
{
    setSizeGripEnabled(false);
    for (size_t i = 0; i < m_panels.size(); ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_panels[i] = label;
    }
}

void StatusPanels::setCountText(const QString &text)
{
    m_panels[0]->setText(text);
    placePanels();
}

int StatusPanels::neededHeight() const
{
    const QLabel *label = m_panels[0];
    // Text height plus both frames plus two pixels of slack.
    return label->fontMetrics().height() + 2 * label->frameWidth() + 2;
}

void StatusPanels::resizeEvent(QResizeEvent *event)
{
    QStatusBar::resizeEvent(event);
    placePanels();
}

void StatusPanels::placePanels()
{
    const int gap = 2;
    // Example: with a bar 600 wide and a minimum of 120, text wanting 400 gets 300 and text
    // wanting 80 gets 120. The max keeps the upper bound from falling below the minimum on a
    // narrow bar.
    const int countWidth = std::clamp(m_panels[0]->sizeHint().width(), m_countMinWidth,
                                      std::max(m_countMinWidth, width() / 2));
    m_panels[0]->setGeometry(0, 0, countWidth, height());
    // Never narrower than 1, even when the count panel fills the bar.
    m_panels[1]->setGeometry(countWidth + gap, 0, std::max(1, width() - countWidth - gap), height());
}
