#pragma once

class QWidget;

// Where a window of `windowTwips` starts when centred on `screenTwips`:
// the difference rounded (halves to even), then halved toward zero.
int CenterOffset(double screenTwips, double windowTwips);

// Moves a top-level window to the middle of the primary screen (not clamped).
void CenterForm(QWidget *window);
// Stores the window's top and left edge in twips under "_Top" and "_Left".
void SaveFormPos(QWidget *window);
// Puts the window where SaveFormPos found it, if that corner is on the
// screen; otherwise centres it.
void RestoreFormPos(QWidget *window);
