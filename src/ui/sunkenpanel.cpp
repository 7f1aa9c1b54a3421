/*
 * Draws the style's sunken styled-panel frame, one pixel wide, around an otherwise plain widget;
 * when not sunken, the widget paints nothing of its own.
 */
#include "ui/sunkenpanel.h"

#include <QFrame>
#include <QPainter>
#include <QStyleOptionFrame>

SunkenPanel::SunkenPanel(QWidget *parent, bool sunken)
    : QWidget(parent)
    , m_sunken(sunken)
{}

void SunkenPanel::paintEvent(QPaintEvent *)
{
    if (!m_sunken)
        return;
    QPainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    option.frameShape = QFrame::StyledPanel;
    option.state |= QStyle::State_Sunken;
    option.lineWidth = 1;
    option.midLineWidth = 0;
    style()->drawPrimitive(QStyle::PE_Frame, &option, &painter, this);
}
