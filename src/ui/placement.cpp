#include "ui/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "services/formposition.h"
#include "services/settings.h"
#include "ui/twips.h"

namespace {

QPoint screenOrigin()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().topLeft() : QPoint();
}

// Moves the window's frame to `topLeft`, but never above or left of the
// screen's available area: a window taller or wider than the screen would
// otherwise have its title bar out of reach, and could not be moved.
// Where the corner lies within the area, it is used as it is.
void moveWithinReach(QWidget *window, QPoint topLeft)
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        topLeft.setX(std::max(topLeft.x(), available.left()));
        topLeft.setY(std::max(topLeft.y(), available.top()));
    }
    window->move(topLeft);
}

} // namespace

void CenterForm(QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const int left = CenterOffset(ScreenWidthTwips(), frame.width() * TwipsPerPixelX());
    const int top = CenterOffset(ScreenHeightTwips(), frame.height() * TwipsPerPixelY());
    moveWithinReach(window, screenOrigin() + QPoint(TwipsToPixelsX(left), TwipsToPixelsY(top)));
}

void SaveFormPos(QWidget *window)
{
    const QPoint pos = window->frameGeometry().topLeft() - screenOrigin();
    SaveProgSetting(QStringLiteral("_Top"), static_cast<float>(pos.y() * TwipsPerPixelY()));
    SaveProgSetting(QStringLiteral("_Left"), static_cast<float>(pos.x() * TwipsPerPixelX()));
}

void RestoreFormPos(QWidget *window)
{
    const std::optional<FormCorner> corner = StoredFormCorner(GetProgSetting(QStringLiteral("_Top"), -1),
                                                              GetProgSetting(QStringLiteral("_Left"), -1),
                                                              ScreenWidthTwips(), ScreenHeightTwips());
    if (corner) {
        moveWithinReach(window,
                        screenOrigin() + QPoint(TwipsToPixelsX(corner->left), TwipsToPixelsY(corner->top)));
        return;
    }
    CenterForm(window);
}
