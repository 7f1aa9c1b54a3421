/*
 * Converts between twips and pixels with the primary screen's logical dots per inch, each axis on
 * its own, and falls back to 15 twips per pixel (1440 / 96) when there is no screen; the screen's
 * size is given in twips the same way, and is 0 without a screen.
 */
#include "ui/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "model/figures/format.h"

namespace {

QScreen *primaryScreen()
{
    return QGuiApplication::primaryScreen();
}

} // namespace

double TwipsPerPixelX()
{
    QScreen *screen = primaryScreen();
    return screen ? 1440.0 / screen->logicalDotsPerInchX() : 15.0;
}

double TwipsPerPixelY()
{
    QScreen *screen = primaryScreen();
    return screen ? 1440.0 / screen->logicalDotsPerInchY() : 15.0;
}

int TwipsToPixelsX(double twips)
{
    // At 96 dpi, 300 twips give 300 / 15 = 20 pixels.
    return static_cast<int>(RoundHalfEven(twips / TwipsPerPixelX()));
}

int TwipsToPixelsY(double twips)
{
    return static_cast<int>(RoundHalfEven(twips / TwipsPerPixelY()));
}

double ScreenWidthTwips()
{
    QScreen *screen = primaryScreen();
    return screen ? screen->geometry().width() * TwipsPerPixelX() : 0.0;
}

double ScreenHeightTwips()
{
    QScreen *screen = primaryScreen();
    return screen ? screen->geometry().height() * TwipsPerPixelY() : 0.0;
}

void PlaceInTwips(QWidget *widget, double left, double top, double width, double height)
{
    widget->setGeometry(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width),
                        TwipsToPixelsY(height));
}
