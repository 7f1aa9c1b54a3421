/*
 * Draws the two-line focus frame inside save() and restore(), so the caller's pen and brush
 * survive.
 */
#include "ui/focusframe.h"

#include <QPainter>
#include <QPalette>

void DrawFocusFrame(QPainter &painter, const QRect &area, const QPalette &palette)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette.color(QPalette::Highlight), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // The 2-pixel pen is centred 1 pixel in, covering the outer two pixels of area; the 1-pixel
    // line centred at 2.5 fills the third.
    painter.drawRect(QRectF(area).adjusted(1, 1, -1, -1));
    painter.setPen(
        QPen(palette.color(QPalette::HighlightedText), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(QRectF(area).adjusted(2.5, 2.5, -2.5, -2.5));
    painter.restore();
}
