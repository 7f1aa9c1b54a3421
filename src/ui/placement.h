#pragma once

class QWidget;

// Moves a top-level window to the middle of the primary screen; a window
// larger than the screen starts at the available area's top or left edge.
void CenterForm(QWidget *window);
// Stores the window's top and left edge in twips under "_Top" and "_Left".
void SaveFormPos(QWidget *window);
// Puts the window where SaveFormPos found it, if that corner is on the
// screen; otherwise centres it. Either way its corner stays within the
// screen's available area.
void RestoreFormPos(QWidget *window);
