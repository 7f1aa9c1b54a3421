#pragma once

#include <QRect>

class QPainter;
class QPalette;

// A focus frame just inside `area` that shows on any background: a line in
// the highlight colour with a thin one in the highlighted-text colour
// inside it. For controls whose own focus mark is lost on what they show
// (a picture, a list whose rows are all selected).
void DrawFocusFrame(QPainter &painter, const QRect &area, const QPalette &palette);
