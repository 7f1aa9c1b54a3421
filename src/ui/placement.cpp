#include "ui/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "model/format.h"
#include "services/settings.h"
#include "ui/twips.h"

namespace {

QPoint screenOrigin()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().topLeft() : QPoint();
}

} // namespace

int CenterOffset(double screenTwips, double windowTwips)
{
    return static_cast<int>(RoundHalfEven(screenTwips - windowTwips) / 2);
}

void CenterForm(QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const int left = CenterOffset(ScreenWidthTwips(), frame.width() * TwipsPerPixelX());
    const int top = CenterOffset(ScreenHeightTwips(), frame.height() * TwipsPerPixelY());
    window->move(screenOrigin() + QPoint(TwipsToPixelsX(left), TwipsToPixelsY(top)));
}

void SaveFormPos(QWidget *window)
{
    const QPoint pos = window->frameGeometry().topLeft() - screenOrigin();
    SaveProgSetting(QStringLiteral("_Top"), static_cast<float>(pos.y() * TwipsPerPixelY()));
    SaveProgSetting(QStringLiteral("_Left"), static_cast<float>(pos.x() * TwipsPerPixelX()));
}

void RestoreFormPos(QWidget *window)
{
    const std::optional<int32_t> top = WholeNumberFromText(GetProgSetting(QStringLiteral("_Top"), -1));
    const std::optional<int32_t> left = WholeNumberFromText(GetProgSetting(QStringLiteral("_Left"), -1));
    if (top && left && ScreenHeightTwips() > *top && ScreenWidthTwips() > *left && *top >= 0 && *left >= 0) {
        window->move(screenOrigin() + QPoint(TwipsToPixelsX(*left), TwipsToPixelsY(*top)));
        return;
    }
    CenterForm(window);
}
