#pragma once

// Window measures are given in twips (1/1440 inch), so that they mean the
// same on every screen; the primary screen's logical dots per inch turn
// them into pixels, each axis with its own.

double TwipsPerPixelX();
double TwipsPerPixelY();
int TwipsToPixelsX(double twips);
int TwipsToPixelsY(double twips);
double ScreenWidthTwips();
double ScreenHeightTwips();

class QWidget;
// Puts `widget` at a place and size given in twips within its parent.
void PlaceInTwips(QWidget *widget, double left, double top, double width, double height);
